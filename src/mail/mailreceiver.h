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

class MailReceiver : public QObject {
    Q_OBJECT
public:
    static const QString kBusy; // "Mail is being received. Please wait."
    static const QString kConnectFailed; // "Connect server failed!"

    explicit MailReceiver(DataModule *data, QObject *parent = nullptr);
    // A run under way is stopped; what it stored stays.
    ~MailReceiver() override;

    enum class Start { NoAccount, Busy, Started };
    // Settles the account list, reads every account (passwords from the secret store,
    // security choices from their table) and starts the run. Busy while this or another
    // long run is under way. Throws qm::Error when the account list cannot be settled or
    // read, or the secret store does not answer.
    Start start();
    bool running() const { return thread_ != nullptr; }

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
    // The run ends with a message for the user ("Connect server failed!", a database error).
    void failed(const QString &message);
    void finished();

private:
    void work(QList<MailAccount> accounts, QSet<QString> known, QString mailboxDir, QString databaseFile);
    template <typename F> void post(F &&f);
    void end(const QString &message);
    void threadFinished();
    void refreshMailList();

    DataModule *data_;
    QThread *thread_ = nullptr;
    std::atomic_bool stop_{false};
    std::atomic_bool refreshPending_{false};
    bool ending_ = false; // a failure has ended the run; the worker is stopping
    QString endMessage_;
    std::unique_ptr<LongTasks> task_;
};

} // namespace qm
