#pragma once
// The seam between the program and the user's dialogs. Windows call the free functions;
// tests install their own Ui to answer questions and record messages.
#include "error.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

class QStatusBar;
class QWidget;

namespace qm {

inline const QString kAppTitle = QStringLiteral("Quillmate");

class Ui {
public:
    virtual ~Ui() = default;
    // Plain box titled "Quillmate" with "OK".
    virtual void message(const QString &text) = 0;
    // Error box with the error's own text.
    virtual void error(const QString &text) = 0;
    // Warning box with "&Yes" and "&No"; true for Yes.
    virtual bool confirm(const QString &caption, const QString &text) = 0;
    // Question box with buttons of the given texts, the first the default, the last the
    // one Escape and the window's close button stand for. Returns the index of the chosen one.
    virtual int choose(const QString &caption, const QString &text, const QStringList &buttons) = 0;
    // File and folder choosers; an empty result means the user cancelled.
    virtual QString openFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString existingDirectory(const QString &caption, const QString &dir) = 0;
    // The save chooser with a default extension: a name typed without one gets it inside
    // the dialog, so the dialog's overwrite question sees the real file.
    virtual QString saveFileNameAs(const QString &caption, const QString &dir, const QString &filter,
        const QString &defaultSuffix)
    {
        Q_UNUSED(defaultSuffix);
        return saveFileName(caption, dir, filter);
    }

    // A passing notice in the main window's status bar ("No new mail."), gone by itself.
    virtual void status(const QString &text);

    static Ui &instance();
    // The status bar notices go to (the main window's); null drops them.
    static void setStatusBar(QStatusBar *bar);
    // Replaces the current Ui (nullptr restores the real dialogs). Not owned.
    static void install(Ui *ui);
};

// The real dialogs. With QUILLMATE_MESSAGES=stderr in the environment (test and
// benchmark mode of the whole program) messages go to stderr and questions answer No.
class DialogUi : public Ui {
public:
    void message(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &caption, const QString &text) override;
    int choose(const QString &caption, const QString &text, const QStringList &buttons) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString existingDirectory(const QString &caption, const QString &dir) override;
    QString saveFileNameAs(const QString &caption, const QString &dir, const QString &filter,
        const QString &defaultSuffix) override;

private:
    static bool toStderr();
};

// A Ui for tests: records what was shown and answers from queues.
class RecordingUi : public Ui {
public:
    QStringList messages, errors, questions;
    bool answer = true; // answer to confirm()
    int choice = 0; // answer to choose()
    QStringList fileAnswers; // answers to the file and folder choosers, in order

    QStringList statuses;
    void message(const QString &text) override { messages << text; }
    void status(const QString &text) override { statuses << text; }
    void error(const QString &text) override { errors << text; }
    bool confirm(const QString &, const QString &text) override
    {
        questions << text;
        return answer;
    }
    int choose(const QString &, const QString &text, const QStringList &buttons) override
    {
        questions << text;
        return qBound(0, choice, int(buttons.size()) - 1);
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return nextFile(); }
    QString saveFileName(const QString &, const QString &, const QString &) override { return nextFile(); }
    QString existingDirectory(const QString &, const QString &) override { return nextFile(); }
    // As the real dialog: the default extension is added to a name without one, and an
    // existing file is replaced only when the overwrite question is answered Yes.
    QString saveFileNameAs(const QString &, const QString &, const QString &, const QString &suffix) override
    {
        QString name = nextFile();
        if (name.isEmpty())
            return name;
        if (!suffix.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += QLatin1Char('.') + suffix;
        if (QFileInfo::exists(name)) {
            questions
                << QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(name).fileName());
            if (!answer)
                return QString();
        }
        return name;
    }
    void clear() { messages.clear(), errors.clear(), questions.clear(), statuses.clear(); }

private:
    QString nextFile() { return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst(); }
};

void showMessage(const QString &text);
void showStatus(const QString &text);
bool confirmDelete(const QString &text); // caption "Warning"
void showError(const QString &text); // error box with the error's own text

// Runs f; an Error or std::exception it throws is shown in an error box.
// Returns false when f threw.
template <typename F> bool guarded(F &&f)
{
    try {
        f();
        return true;
    } catch (const Error &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace qm
