/*
 * Routes the program's messages, questions, status notices and file choosers through one
 * replaceable Ui object. The free functions call Ui::instance(), which is the installed Ui if
 * there is one and otherwise a static DialogUi. DialogUi shows modal Qt boxes parented to the
 * active window. When the environment selects stderr, it logs the text instead and gives the
 * cancel answer. Status notices go to one registered status bar and stay for five seconds.
 */
#include "ui.h"
#include "error.h"
#include "logging.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

namespace qm {

namespace {
DialogUi g_dialogs;
Ui *g_ui = nullptr;

QWidget *parentWindow() { return QApplication::activeWindow(); }
} // namespace

// Installing nullptr makes instance() fall back to the DialogUi. The installed object is not owned
// here, so it must outlive every call made while it is installed.
Ui &Ui::instance() { return g_ui ? *g_ui : g_dialogs; }
void Ui::install(Ui *ui) { g_ui = ui; }

namespace {
// A QPointer becomes null when the bar is destroyed, so notices sent after the main window is gone
// are dropped instead of reaching a deleted widget.
QPointer<QStatusBar> g_statusBar;
constexpr int kStatusMillis = 5000;
} // namespace

void Ui::setStatusBar(QStatusBar *bar) { g_statusBar = bar; }

void Ui::status(const QString &text)
{
    if (g_statusBar)
        g_statusBar->showMessage(text, kStatusMillis);
}

// The environment is read on every call, so the setting applies whenever it is made.
bool DialogUi::toStderr() { return qEnvironmentVariable("QUILLMATE_MESSAGES") == QLatin1String("stderr"); }

void DialogUi::message(const QString &text)
{
    if (toStderr()) {
        qCInfo(lcUi).noquote() << "message:" << text;
        return;
    }
    // parentWindow() is null when no window is active, and the box is then shown without a parent.
    QMessageBox box(QMessageBox::NoIcon, kAppTitle, text, QMessageBox::Ok, parentWindow());
    box.exec();
}

void DialogUi::error(const QString &text)
{
    if (toStderr()) {
        qCInfo(lcUi).noquote() << "error:" << text;
        return;
    }
    QMessageBox box(QMessageBox::Critical, kAppTitle, text, QMessageBox::Ok, parentWindow());
    box.exec();
}

bool DialogUi::confirm(const QString &caption, const QString &text)
{
    if (toStderr()) {
        qCInfo(lcUi).noquote() << "question:" << text;
        // In stderr mode every confirmation answers No, so nothing is deleted without a person
        // there to approve it.
        return false;
    }
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parentWindow());
    QPushButton *yes = box.addButton(QCoreApplication::translate("qm", "&Yes"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QCoreApplication::translate("qm", "&No"), QMessageBox::NoRole);
    // No is both the default and the Escape button, so Enter, Escape and closing the box all give
    // false.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

int DialogUi::choose(const QString &caption, const QString &text, const QStringList &buttons)
{
    if (toStderr()) {
        qCInfo(lcUi).noquote() << "question:" << text;
        // In stderr mode the answer is the last button, the same one Escape stands for in the
        // dialog.
        return int(buttons.size()) - 1;
    }
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parentWindow());
    QList<QAbstractButton *> made;
    for (const QString &b : buttons)
        made << box.addButton(b, made.size() + 1 == buttons.size() ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    box.setDefaultButton(qobject_cast<QPushButton *>(made.constFirst()));
    box.setEscapeButton(made.constLast());
    box.exec();
    const int chosen = int(made.indexOf(box.clickedButton()));
    // A click that does not match a made button also answers like Escape: index 2 in that example.
    return chosen < 0 ? int(buttons.size()) - 1 : chosen;
}

QString DialogUi::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    // An empty name is the cancel result, which is what every chooser returns in stderr mode.
    return toStderr() ? QString() : QFileDialog::getOpenFileName(parentWindow(), caption, dir, filter);
}

QString DialogUi::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return toStderr() ? QString() : QFileDialog::getSaveFileName(parentWindow(), caption, dir, filter);
}

QString DialogUi::saveFileNameAs(const QString &caption, const QString &dir, const QString &filter,
    const QString &defaultSuffix)
{
    if (toStderr())
        return QString();
    QFileDialog dialog(parentWindow(), caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // A rejected dialog or an empty selection gives the same empty cancel result as the other
    // choosers.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString DialogUi::existingDirectory(const QString &caption, const QString &dir)
{
    return toStderr() ? QString() : QFileDialog::getExistingDirectory(parentWindow(), caption, dir);
}

// These go through Ui::instance() on every call, so a Ui that a test installs catches them too.
void showMessage(const QString &text) { Ui::instance().message(text); }
void showStatus(const QString &text) { Ui::instance().status(text); }
bool confirmDelete(const QString &text)
{
    return Ui::instance().confirm(QCoreApplication::translate("qm", "Warning"), text);
}
void showError(const QString &text) { Ui::instance().error(text); }

} // namespace qm
