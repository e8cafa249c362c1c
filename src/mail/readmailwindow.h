#pragma once
// The reading window "readMailWindow": a received mail, read-only. From (with the display
// name), To, CC, Date and Subject; the body as text or, for HTML, in the safe browser
// view; the attachments as a row of items under it (double-click opens one with the
// desktop's program, warning first for a program; the context menu saves a copy, adds a
// calendar or contacts to ours, or reads an attached message in a window of its own).
// Reply, Reply all and Forward hand a draft to the opener; "Edit as new" asks the opener
// for the old way (the mail in the "Send mail" window).
#include "mailreplies.h"
#include "readmail.h"

#include <QDialog>
#include <QTemporaryDir>
#include <functional>
#include <memory>

template <typename T> class QFutureWatcher;

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace qm {

class DataModule;
class MailView;
struct LoadedMail;

class ReadMailWindow : public QDialog {
    Q_OBJECT
public:
    // The stored mail of rowid.
    ReadMailWindow(DataModule *data, qint64 rowid, QWidget *parent = nullptr);
    // A message file (an attached message); its parts go into a temporary folder.
    ReadMailWindow(DataModule *data, const QString &messageFile, QWidget *parent = nullptr);
    ~ReadMailWindow() override;

    // What the opener does with a reply or a forward, and with "Edit as new".
    void setDraftHandler(std::function<void(const MailDraft &)> handler) { draftHandler_ = std::move(handler); }
    void setEditAsNewHandler(std::function<void(qint64 rowid)> handler) { editAsNew_ = std::move(handler); }

    bool isLoading() const { return loading_; }
    bool pageInFront() const;
    bool pageLoaded() const { return pageLoaded_; }
    const ReadMail &mail() const { return mail_; }
    // The attachments shown in the row, in its order.
    QList<MailAttachment> shownAttachments() const { return shown_; }

    void reply();
    void replyAll();
    void forward();
    void editAsNew();
    // The attachment at index of the row: opened, saved as a copy, added to our calendar
    // or address book, or read as a mail.
    void openAttachment(int index);
    void saveAttachment(int index);
    void importAttachment(int index);
    void readAttachedMail(int index);
    // The actions the context menu offers for the attachment at index, by object name.
    QStringList attachmentActions(int index) const;
    // The reading window of an attached message while one is open, else null.
    ReadMailWindow *attachedMailWindow() const { return attached_; }

Q_SIGNALS:
    void pageFinished(bool ok);

protected:
    void showEvent(QShowEvent *event) override;

private:
    ReadMailWindow(DataModule *data, QWidget *parent);
    void build();
    void load(std::function<ReadMail()> read);
    void loaded();
    void showMail();
    void showAttachments();
    void showPage(const QString &file);
    void attachmentMenu(const QPoint &at);
    void linkClicked(const QUrl &url);
    QString bodyText() const; // the text as read, for quoting
    void handDraft(const MailDraft &draft);

    DataModule *data_;
    ReadMail mail_;
    QString shownText_; // the text shown (empty for a page)
    QString pageFile_; // the page shown (empty for text)
    QList<MailAttachment> shown_;
    bool loading_ = false;
    bool pageLoaded_ = false;
    std::unique_ptr<QTemporaryDir> parts_; // an attached message's parts
    QFutureWatcher<LoadedMail> *loader_ = nullptr;
    std::function<void(const MailDraft &)> draftHandler_;
    std::function<void(qint64)> editAsNew_;
    ReadMailWindow *attached_ = nullptr;
    MailView *view_ = nullptr;
    QLineEdit *fromField = nullptr, *toField = nullptr, *ccField = nullptr, *dateField = nullptr,
              *subjectField = nullptr;
    QPushButton *replyButton = nullptr, *replyAllButton = nullptr, *forwardButton = nullptr, *editAsNewButton = nullptr,
                *closeButton = nullptr;
    QStackedWidget *contentArea = nullptr;
    QPlainTextEdit *contentMemo = nullptr;
    QListWidget *attachmentList = nullptr;
};

} // namespace qm
