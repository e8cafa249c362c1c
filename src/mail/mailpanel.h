#pragma once
// The e-mail panel "Emails" (Panel6): "Config" opens the account dialog, "Receive" runs
// the receive run with a progress window per account; the "Receive Box" and "Send Box"
// pages list mailQuery, which the page switch re-queries. New rows show as they are stored.
// "New", "Edit" and a double-click open the mail window on mailQuery's current row;
// "Delete" removes the selected rows of the active page.
#include "mailreceiver.h"
#include "mailseam.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <memory>

class QPushButton;
class QTabWidget;

namespace qm {

class DBGrid;
class MailAccountDialog;
class MailReceiver;
class MailWindow;
class ReadMailWindow;
struct MailDraft;
class ProgressWindow;
class DataModule;
class RecordQuery;

// What the mail lists show beside the rows: each mail's own date (UTC) and the unread marks,
// by the mail's rowid.
struct MailListMarks {
    QHash<qint64, QDateTime> sent;
    QSet<qint64> unread;
};

class MailPanel : public MailSeam {
    Q_OBJECT
public:
    static QString receivingText(); // the progress window's text while receiving

    explicit MailPanel(DataModule *data, QWidget *parent = nullptr);
    ~MailPanel() override;

    // The account dialog "TsetAccountFrm", made on first use.
    MailAccountDialog *accountDialog();
    MailReceiver *receiver() const { return receiver_; }
    // The progress window of the account being received, if any.
    ProgressWindow *progressWindow() const;

    void config();
    void receive();
    void prior();
    void next();
    // A new mail in the Send Box (the account dialog when there is no account yet).
    void newMail();
    // Opens the current mail: the Send Box's as stored text, the Receive Box's as its page,
    // its HTML or its decoded text.
    void openMail();
    // Opens the mail of that rowid from its box, as a double-click there does.
    void openMailRow(qint64 rowid) override;
    // A double-click: the Receive Box's current mail in the reading window (and marked
    // read), the Send Box's in the mail window.
    void readMail();
    // A new mail in the Send Box, filled from a reply or a forward.
    void composeDraft(const MailDraft &draft);
    // "Print": the selected mails (the current one when none is selected) in the mail
    // report's preview.
    void print();
    // The selected mails of the active page as the report prints them (each with its own
    // date, in the list's order); null when the box is empty.
    std::unique_ptr<RecordQuery> selectedMails();
    // What the active page's grid shows for a row: the Date column's text, and whether the
    // row is bold (unread).
    QString listedDate(int row) const;
    bool listedBold(int row) const;
    // The reading window while one is open, else null.
    ReadMailWindow *readWindow() const;
    void deleteMail();
    // The mail window while one is open, else null.
    MailWindow *mailWindow() const;
    // Lists the mailbox of the active page: "Receive Box" kind '0', "Send Box" kind '1'.
    void pageChanged(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMailWindow(MailWindow &window);
    // Appends a new mail to the Send Box (the account dialog when there is no account yet);
    // false when none was started.
    bool startNewMail();
    void markRead(qint64 rowid);
    // Reads the dates and unread marks the lists show.
    void reloadMarks();
    void accountStarted(int account, int count);
    void advanced(int position);
    void accountFinished();
    void runFailed(const MailReceiver::Failure &failure);
    void runFinished();

    DataModule *data_;
    MailAccountDialog *accountDialog_ = nullptr;
    MailReceiver *receiver_ = nullptr;
    QPointer<ProgressWindow> progress_;
    QPointer<MailWindow> mailWindow_;
    QPointer<ReadMailWindow> readWindow_;
    QPushButton *configButton = nullptr, *receiveButton = nullptr, *priorButton = nullptr, *nextButton = nullptr,
                *newButton = nullptr, *editButton = nullptr, *deleteButton = nullptr, *printButton = nullptr;
    QTabWidget *pages = nullptr; // PageControl1
    DBGrid *receiveGrid = nullptr, *sendGrid = nullptr; // object names "DBGrid10", "DBGrid11"
    MailListMarks marks_;
};

} // namespace qm
