#include "mailreceiver.h"
#include "accountsecurity.h"
#include "database.h"
#include "datamodule.h"
#include "error.h"
#include "logging.h"
#include "longtasks.h"
#include "mailstore.h"
#include "programfolder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>

namespace qm {

QString MailReceiver::busyText() { return tr("Mail is being received. Please wait."); }

namespace {

constexpr qint64 kRefreshMillis = 1000; // the list is re-read no more often than this
constexpr auto kRefreshWait = std::chrono::milliseconds(250); // a write waits no longer for the list's reading

} // namespace

// What the steps report, handed to the window's thread as signals. Its tally is the
// network thread's until the run's thread has finished.
class MailReceiver::Report : public ReceiveReport {
public:
    explicit Report(MailReceiver *owner) : owner_(owner) { sinceRefresh_.start(); }

    void accountStarted(int account, int count) override
    {
        post([this, account, count] {
            tally.lastAccount = account;
            Q_EMIT owner_->accountStarted(account, count);
        });
    }
    void advanced(int position) override
    {
        post([this, position] { Q_EMIT owner_->advanced(position); });
    }
    void passedOver(const QByteArray &reason) override
    {
        ++tally.passedOver;
        const QString why = QString::fromUtf8(reason).trimmed();
        if (!why.isEmpty() && !tally.reasons.contains(why) && tally.reasons.size() < 5)
            tally.reasons << why;
    }
    // The window reads the list on its own connection; a commit then would make it wait
    // on the disk, so the write waits for that reading instead (or for a stop).
    void aboutToStore() override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        listRead_.wait_for(lock, kRefreshWait, [this] { return !refreshPending_ || owner_->stop_; });
    }
    void stored(int mails) override
    {
        stored_ += mails;
        // Showing the new rows costs the window a page of rows: once a second at most.
        if (sinceRefresh_.elapsed() < kRefreshMillis)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (refreshPending_)
                return;
            refreshPending_ = true;
        }
        sinceRefresh_.restart();
        post([this] {
            Q_EMIT owner_->mailStored();
            listShown();
        });
    }
    void accountFinished(int account) override
    {
        post([this, account] {
            Q_EMIT owner_->mailStored();
            Q_EMIT owner_->accountFinished(account);
        });
    }
    void failed(const ReceiveFailure &failure) override
    {
        post([this, failure] { owner_->end(failure); });
    }

    // The list has been read: a write held for it goes on.
    void listShown()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            refreshPending_ = false;
        }
        listRead_.notify_all();
    }
    // A stop came: a write held for the list goes on.
    void wake()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
        } // the waiter sees the stop or is woken
        listRead_.notify_all();
    }
    int storedCount() const { return stored_; }

    ReceiveSummary tally; // passedOver and reasons: the network's; lastAccount: the window's

private:
    // Runs f on the window's thread; what comes after the run has ended (on a failure) is dropped.
    template <typename F> void post(F &&f)
    {
        QMetaObject::invokeMethod(
            owner_,
            [owner = owner_, f = std::forward<F>(f)]() mutable {
                if (owner->thread_ && !owner->ending_)
                    f();
            },
            Qt::QueuedConnection);
    }

    MailReceiver *owner_;
    std::atomic_int stored_{0}; // counted by the store's thread
    QElapsedTimer sinceRefresh_; // the store's thread
    std::mutex mutex_;
    std::condition_variable listRead_;
    bool refreshPending_ = false; // a reading of the list is under way
};

MailReceiver::MailReceiver(DataModule *data, QObject *parent) : QObject(parent), data_(data) { }

MailReceiver::~MailReceiver()
{
    stop_ = true;
    if (report_)
        report_->wake();
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

QList<MailAccount> MailReceiver::readAccounts() const
{
    // The accounts as saved: a row the user is typing into is neither used nor stored here.
    QList<MailAccount> accounts;
    Database &db = data_->database;
    struct Row {
        qint64 rowid;
        MailAccount account;
    };
    QList<Row> rows;
    sqlite3_stmt *st
        = db.prepare(QStringLiteral("select rowid, \"user\", pop, \"password\" from account order by rowid"), {});
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Row r{sqlite3_column_int64(st, 0), {}};
        r.account.user = columnValue(st, 1).toString();
        r.account.pop = columnValue(st, 2).toString();
        // A password still in the table is the newest: not moved to the store yet, or kept
        // there because the store holds it in memory only.
        r.account.password = columnValue(st, 3).toString();
        rows << r;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        db.fail();
    for (Row &r : rows) {
        if (r.account.password.isEmpty())
            r.account.password = accountPassword(r.account.user, r.account.pop);
        r.account.security = accountSecurity(db, r.rowid);
        accounts << r.account;
    }
    return accounts;
}

MailReceiver::Start MailReceiver::start()
{
    if (running() || !LongTasks::current().isEmpty())
        return Start::Busy;
    const QList<MailAccount> accounts = readAccounts();
    if (accounts.isEmpty())
        return Start::NoAccount;
    task_ = std::make_unique<LongTasks>(busyText());
    stop_ = false;
    ending_ = false;
    failure_.reset();
    summary_ = ReceiveSummary();
    report_ = std::make_unique<Report>(this);
    const ReceiveSettings settings{mailboxDir(), QFileInfo(data_->database.path()).absoluteFilePath(), batchSize};
    thread_ = QThread::create([this, accounts, settings] { work(accounts, settings); });
    connect(thread_, &QThread::finished, this, &MailReceiver::threadFinished);
    thread_->start();
    return Start::Started;
}

void MailReceiver::cancel()
{
    if (!thread_ || ending_)
        return;
    cancelled_ = true;
    stop_ = true;
    report_->wake();
}

void MailReceiver::work(const QList<MailAccount> &accounts, const ReceiveSettings &settings)
{
    try {
        receiveMail(accounts, settings, *report_, stop_);
    } catch (const std::bad_alloc &) {
        // A server's announcement or a message too large for memory ends the run, not the program.
        report_->failed(ReceiveFailure::memory());
    }
}

void MailReceiver::end(const Failure &failure)
{
    // The worker stops at its next step; the run ends when its thread has finished, so
    // the window never waits on a server here.
    if (!thread_ || ending_)
        return;
    ending_ = true;
    stop_ = true;
    failure_ = failure;
    report_->wake();
}

void MailReceiver::threadFinished()
{
    if (!thread_)
        return;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    task_.reset();
    const std::optional<Failure> failure = std::exchange(failure_, std::nullopt);
    ending_ = false;
    summary_ = report_->tally; // the worker has finished: its tally is ours to read
    summary_.stored = report_->storedCount();
    summary_.cancelled = cancelled_;
    summary_.failed = failure.has_value();
    cancelled_ = false;
    if (summary_.stored > 0)
        Q_EMIT data_->mailReceived();
    if (failure) {
        qCInfo(lcMail, "Receiving ended: %s", qPrintable(failure->message()));
        Q_EMIT failed(*failure);
    }
    Q_EMIT finished();
}

} // namespace qm
