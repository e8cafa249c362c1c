#pragma once
// The receive run: every account in order, over POP3, off the user-interface thread.
// The network work runs on a worker thread, message parsing and the batched writes (on a
// connection of their own) on two threads beside it, so the network waits on neither; the
// thread that owns the receiver re-reads the mail list and shows the progress, so the
// window never waits on a server or a disk.
#include "mailconnection.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class QThread;

namespace qm {

class LongTasks;
class DataModule;
struct ReceivedMail;

struct MailAccount {
    QString user, password, pop;
    MailSecurity security = MailSecurity::StartTls;
};

// What a run did, for the words the user reads at its end.
struct ReceiveSummary {
    int stored = 0; // new mails stored
    int passedOver = 0; // messages that could not be taken; the next run tries them again
    QStringList reasons; // why, a few distinct ones
    bool cancelled = false;
    bool failed = false; // ended by a failure (failed() told it)
};

class MailReceiver : public QObject {
    Q_OBJECT
public:
    static const QString kBusy; // "Mail is being received. Please wait."
    static const QString kConnectFailed; // "Connect server failed!"

    explicit MailReceiver(DataModule *data, QObject *parent = nullptr);
    // A run under way is stopped; what it stored stays.
    ~MailReceiver() override;

    enum class Start { NoAccount, Busy, Started };
    enum class Failure { Server, Storage };
    // Reads every account as saved (passwords from the secret store, security choices
    // from their table) and starts the run; a row being edited is neither used nor stored.
    // Busy while this or another long run is under way. Throws qm::Error when the account
    // list cannot be read or the secret store does not answer.
    Start start();
    bool running() const { return thread_ != nullptr; }
    // Ends the run within a second; what it stored stays.
    void cancel();
    // What the last run did (valid once finished() was emitted).
    const ReceiveSummary &summary() const { return summary_; }

    // Messages stored in one transaction at most; the run stores fewer when it has waited
    // long enough (tests and benchmarks may change it).
    int batchSize = 100;

Q_SIGNALS:
    // An account is connected and holds count messages: the progress window appears.
    void accountStarted(int account, int count);
    // Messages handled so far for the current account (stored or known).
    void advanced(int position);
    // The account is done: the progress window goes.
    void accountFinished(int account);
    // The run ends with a message for the user: the server's fault ("Connect server
    // failed!" with its reason) in a plain box, the database's refusal in an error box.
    void failed(const QString &message, MailReceiver::Failure kind);
    void finished();

private:
    QList<MailAccount> readAccounts() const;
    void work(QList<MailAccount> accounts, QString mailboxDir, QString databaseFile);
    void receiveAll(const QList<MailAccount> &accounts, const QString &mailboxDir, const QString &databaseFile);
    void passOver(const QByteArray &reason); // worker thread
    void showLastAccount();
    template <typename F> void post(F &&f);
    void end(const QString &message, Failure kind = Failure::Storage);
    void threadFinished();
    void refreshMailList();

    DataModule *data_;
    QThread *thread_ = nullptr;
    std::atomic_bool stop_{false};
    std::atomic_bool refreshPending_{false};
    bool ending_ = false; // a failure has ended the run; the worker is stopping
    QString endMessage_;
    Failure endKind_ = Failure::Storage;
    std::unique_ptr<LongTasks> task_;
    int lastAccount_ = -1; // the account started last (window thread)
    bool cancelled_ = false;
    ReceiveSummary summary_; // window thread
    ReceiveSummary tally_; // the worker's, read once its thread has finished
    std::atomic_int stored_{0}; // counted by the store's thread
};

} // namespace qm
