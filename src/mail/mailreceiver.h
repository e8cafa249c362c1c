#pragma once
// The receive run's owner on the window's side: it reads the accounts as saved, runs
// receiveMail() (receiverun.h, in named steps: receivesteps.h) on a worker thread and
// turns what the steps report into signals. The window hears of the run through those
// signals only; nothing on the worker touches the window's queries.
#include "receiverun.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>

class QThread;

namespace qm {

class LongTasks;
class DataModule;

// What a run did, for the words the user reads at its end.
struct ReceiveSummary {
    int stored = 0; // new mails stored
    int passedOver = 0; // messages that could not be taken; the next run tries them again
    QStringList reasons; // why, a few distinct ones
    bool cancelled = false;
    bool failed = false; // ended by a failure (failed() told it)
    int lastAccount = -1; // the account received last (its row), -1 when none was reached
};

class MailReceiver : public QObject {
    Q_OBJECT
public:
    static QString busyText(); // "Mail is being received. Please wait."

    explicit MailReceiver(DataModule *data, QObject *parent = nullptr);
    // A run under way is stopped; what it stored stays.
    ~MailReceiver() override;

    enum class Start { NoAccount, Busy, Started };
    // What ended a run: the server's fault (a plain box) or the database's refusal (an
    // error box), with the reason and what the user can do.
    using Failure = ReceiveFailure;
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
    // Mail was stored: the list can show it (once a second at most, and at each account's
    // end). The run's next write waits a moment while the slots read the list.
    void mailStored();
    // The account is done: the progress window goes.
    void accountFinished(int account);
    // The run ends with a message for the user (failure.message()).
    void failed(const MailReceiver::Failure &failure);
    void finished();

private:
    class Report;
    QList<MailAccount> readAccounts() const;
    void work(const QList<MailAccount> &accounts, const ReceiveSettings &settings);
    void end(const Failure &failure);
    void threadFinished();

    DataModule *data_;
    QThread *thread_ = nullptr;
    std::atomic_bool stop_{false};
    bool ending_ = false; // a failure has ended the run; the worker is stopping
    std::optional<Failure> failure_;
    std::unique_ptr<Report> report_; // what the worker reports, while a run is under way
    std::unique_ptr<LongTasks> task_;
    bool cancelled_ = false;
    ReceiveSummary summary_; // window thread
};

} // namespace qm
