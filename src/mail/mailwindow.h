#pragma once
// The mail window "TmailFrm" ("Send mail"): one mail of mailQuery's current row, which the
// opener has put into editing. To (with the address book's e-mails to pick from), From,
// CC, Subject, Attachment, and the content as text or, for a received HTML mail, as a page
// in a browser view made on first need. The content is read and prepared off the
// user-interface thread ("Loading…" meanwhile). "Save" stores the mail into the Send Box,
// "Send" sends it off the user-interface thread, "Close" drops what was typed. Closing by
// the frame settles nothing: the row stays in editing until the mail list moves.
#include "mailsender.h"

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <memory>

template <typename T> class QFutureWatcher;

class QComboBox;
class QListWidget;
class QThreadPool;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace qm {

class FieldBinder;
struct LoadedContent;
class MailSender;
class MailView;
class ProgressWindow;
class RecordQuery;
class DataModule;

// The one worker that reads mails for the windows, in the order asked: the page of a mail
// closed while loading is written before that of the next one opened, never after it.
QThreadPool &mailContentReaders();

class MailWindow : public QDialog {
    Q_OBJECT
public:
    static QString sendingText(); // the progress window's text while sending
    static QString sentText(); // "Send successful!"

    explicit MailWindow(DataModule *data, QWidget *parent = nullptr);
    ~MailWindow() override;

    // Reads the current mail's content off the user-interface thread and shows it: as
    // stored (Send Box, a new mail), or as a received mail is read (its page, its HTML, or
    // its text with encoded words decoded; the decoded text is stored only when saved).
    enum class Content { AsStored, Received };
    void loadContent(Content kind);
    // True from loadContent() until the content is shown in full.
    bool isLoading() const { return loading_; }

    // Brings the text view to the front.
    void showText();
    // Shows a local HTML file in the browser view (made on first need) and brings it to the
    // front; without the browser module the text view stays, and the reason is shown.
    void showPage(const QString &file);
    bool pageInFront() const;
    // True once the page in the browser view has been shown.
    bool pageLoaded() const { return pageLoaded_; }
    // The browser view, null until a page was shown.
    MailView *mailView() const { return view_; }
    MailSender *sender() const { return sender_; }
    // The progress window while a mail is transmitted, else null.
    ProgressWindow *progressWindow() const;

    // "Attach": adds the chosen files (several may be chosen) to the attachments.
    void attach();
    // Adds files to the attachments (also by dropping them on the window); warns once the
    // attachments come to more than kAttachmentWarnBytes.
    void addAttachments(const QStringList &files);
    // Removes the attachment at index of the list.
    void removeAttachment(int index);
    // Every attachment, the first one (the row's ATTACH) first.
    QStringList attachments();
    // Before the first save of a mail: further attachments to keep with it (a forward).
    void setMoreAttachments(const QStringList &files);
    static constexpr qint64 kAttachmentWarnBytes = 25 * 1024 * 1024;
    void save();
    void send();
    // Drops the row's changes (a new mail disappears) and closes.
    void cancelAndClose();

    // Escape and the frame's close button: nothing is settled. Refused while sending.
    void reject() override;

Q_SIGNALS:
    // The browser view finished loading its page (ok false when it could not be shown).
    void pageFinished(bool ok);

protected:
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void transmitting(qint64 total);
    void progressed(qint64 done);
    void sent();
    void partlySent(const QStringList &refused);
    void sendFailed(const QString &reason);
    void setEditable(bool editable);
    void sendingEnded();
    void storeSnapshot();
    void storeInSendBox();
    void storeMoreAttachments();
    void buildAttachmentList();
    void showAttachments();
    void linkClicked(const QUrl &url);
    void contentLoaded();
    void fillText(const QString &text);
    void fillNextChunk();
    void loadingEnded();
    void memoTyped();

    DataModule *data_;
    RecordQuery *query_;
    FieldBinder *binder_;
    MailSender *sender_;
    bool sending_ = false;
    OutgoingMail outgoing_; // what is being sent, as it was when Send was pressed
    bool pageLoaded_ = false;
    bool loading_ = false;
    QFutureWatcher<LoadedContent> *loader_ = nullptr;
    std::shared_ptr<std::atomic_bool> loadCancelled_; // tells a reading left behind to stop
    QString filling_; // the text still to be put into the content box
    qsizetype filled_ = 0;
    QPointer<ProgressWindow> progress_;
    MailView *view_ = nullptr;
    QComboBox *toBox = nullptr;
    QLineEdit *fromEdit = nullptr, *ccEdit = nullptr, *subjectEdit = nullptr, *attachEdit = nullptr;
    QPushButton *attachButton = nullptr, *sendButton = nullptr, *saveButton = nullptr, *closeButton = nullptr;
    QStackedWidget *contentArea = nullptr;
    QPlainTextEdit *contentMemo = nullptr;
    QListWidget *attachmentList = nullptr;
    QPushButton *removeAttachmentButton = nullptr;
    QStringList more_; // the attachments after the first, kept in mailattach
};

} // namespace qm
