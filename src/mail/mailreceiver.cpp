#include "mailreceiver.h"
#include "database.h"
#include "datamodule.h"
#include "error.h"
#include "longtasks.h"
#include "mailstore.h"
#include "mimemessage.h"
#include "pop3client.h"
#include "programfolder.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qm {

const QString MailReceiver::kBusy = QStringLiteral("Mail is being received. Please wait.");
const QString MailReceiver::kConnectFailed = QStringLiteral("Connect server failed!");

namespace {

constexpr qint64 kBatchMillis = 250; // a batch waits no longer than this to be stored
constexpr qint64 kProgressMillis = 30; // the bar is told no more often than this
constexpr qint64 kBatchBytes = 16 << 20;
constexpr qint64 kRefreshMillis = 1000; // the list is re-read no more often than this

// The id a message is known by: its Message-ID, or for one without, the account with the
// server's unique id for it, or with a digest of its headers.
QString messageId(const QByteArray &headerBlock, const MailAccount &a, const QString &uid)
{
    const QString id = readHeaders(headerBlock).messageId;
    if (!id.isEmpty())
        return id;
    const QString account = a.user + QLatin1Char('@') + a.pop;
    if (!uid.isEmpty())
        return QStringLiteral("uidl:%1:%2").arg(account, uid);
    int end = headerBlock.indexOf("\r\n\r\n");
    if (end < 0)
        end = headerBlock.indexOf("\n\n");
    const QByteArray head = end < 0 ? headerBlock : headerBlock.left(end);
    return QStringLiteral("digest:%1:%2")
        .arg(account, QString::fromLatin1(QCryptographicHash::hash(head, QCryptographicHash::Sha256).toHex()));
}

// One job at a time on a thread of its own: a message is read and its parts saved while
// the next one comes over the network. Jobs run in the order they were given.
class Lane {
public:
    Lane()
        : thread_([this] {
              std::unique_lock<std::mutex> lock(mutex_);
              for (;;) {
                  wake_.wait(lock, [this] { return job_ || quit_; });
                  if (!job_)
                      return;
                  lock.unlock();
                  job_();
                  lock.lock();
                  job_ = nullptr;
                  wake_.notify_all();
              }
          })
    {
    }
    ~Lane()
    {
        wait();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void run(std::function<void()> job)
    {
        wait();
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = std::move(job);
        wake_.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return !job_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> job_;
    bool quit_ = false;
    std::thread thread_; // last: started when the rest is ready
};

} // namespace

MailReceiver::MailReceiver(TDataM *data, QObject *parent) : QObject(parent), data_(data) { }

MailReceiver::~MailReceiver()
{
    stop_ = true;
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

template <typename F> void MailReceiver::post(F &&f)
{
    // Whatever the worker reports after the run has ended (stopped on a failure) is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, f = std::forward<F>(f)]() mutable {
            if (thread_ && !ending_)
                f();
        },
        Qt::QueuedConnection);
}

MailReceiver::Start MailReceiver::start()
{
    if (running() || !LongTasks::current().isEmpty())
        return Start::Busy;
    RecordQuery *q = data_->accountQuery;
    q->first(); // settles a row left in editing
    if (q->isEmpty())
        return Start::NoAccount;
    QList<MailAccount> accounts;
    for (int row = 0; row < q->recordCount(); ++row) {
        MailAccount a;
        a.user = q->valueAt(row, q->fieldIndex(QStringLiteral("user"))).toString();
        a.pop = q->valueAt(row, q->fieldIndex(QStringLiteral("pop"))).toString();
        a.password = accountPassword(a.user, a.pop);
        if (a.password.isEmpty()) // not moved to the store: an older row kept in memory only
            a.password = q->valueAt(row, q->fieldIndex(QStringLiteral("password"))).toString();
        accounts << a;
    }
    QSet<QString> known = knownMailIds(data_->ADOConnection1);
    task_ = std::make_unique<LongTasks>(kBusy);
    stop_ = false;
    ending_ = false;
    endMessage_.clear();
    const QString file = QFileInfo(data_->ADOConnection1.path()).absoluteFilePath();
    thread_ = QThread::create([this, accounts, known, dir = mailboxDir(), file] { work(accounts, known, dir, file); });
    connect(thread_, &QThread::finished, this, &MailReceiver::threadFinished);
    thread_->start();
    return Start::Started;
}

void MailReceiver::work(QList<MailAccount> accounts, QSet<QString> known, QString mailboxDir, QString databaseFile)
{
    Database db;
    try {
        db.open(databaseFile);
    } catch (const Error &e) {
        post([this, m = e.message()] { end(m); });
        return;
    }
    for (int i = 0; i < accounts.size() && !stop_; ++i) {
        const MailAccount &a = accounts[i];
        Pop3Client pop(a.pop, a.user, a.password);
        pop.setStopFlag(&stop_);
        const int count = pop.connect();
        if (count < 0) {
            post([this] { end(kConnectFailed); });
            return; // the accounts after this one are not tried
        }
        post([this, i, count] {
            if (data_->accountQuery->recordCount() > i)
                guarded([&] { data_->accountQuery->moveTo(i); });
            Q_EMIT accountStarted(i, count);
        });
        const QStringList uids = count > 0 ? pop.uniqueIds() : QStringList();

        QList<ReceivedMail> batch;
        qint64 batchBytes = 0;
        QElapsedTimer sinceStore, sinceProgress, sinceRefresh;
        sinceStore.start();
        sinceRefresh.start();
        sinceProgress.start();
        int position = 0;
        // Ids and rows are written together, a batch per transaction, on the worker's own
        // connection: the window only re-reads the list afterwards.
        bool storeFailed = false;
        auto flush = [&] {
            if (!batch.isEmpty()) {
                try {
                    storeReceivedMail(db, batch);
                    // Showing the new rows costs the window a page of rows: once a second at most.
                    if (sinceRefresh.elapsed() >= kRefreshMillis && !refreshPending_.exchange(true)) {
                        sinceRefresh.restart();
                        post([this] {
                            refreshPending_ = false;
                            refreshMailList();
                        });
                    }
                } catch (const Error &e) {
                    post([this, m = e.message()] { end(m); });
                    storeFailed = true;
                }
            }
            batch.clear();
            batchBytes = 0;
            sinceStore.restart();
        };
        // Counts message n as handled (stored or known); false when the run must end.
        auto counted = [&](int n) {
            ++position;
            if (batch.size() >= batchSize || batchBytes >= kBatchBytes || sinceStore.elapsed() >= kBatchMillis)
                flush();
            if (storeFailed)
                return false;
            if (n == count || sinceProgress.elapsed() >= kProgressMillis) {
                post([this, position] { Q_EMIT advanced(position); });
                sinceProgress.restart();
            }
            return true;
        };
        // The message read on the lane while the next one comes; it is counted, batched and
        // marked known in order, before anything that depends on it.
        struct Pending {
            bool active = false, parsed = false;
            int n = 0;
            QString id;
            ReceivedMail mail;
        } pending;
        Lane lane; // after pending: its job writes there until the lane has ended
        auto settle = [&] {
            if (!pending.active)
                return true;
            lane.wait();
            pending.active = false;
            if (!pending.parsed)
                return true; // a part could not be saved: passed over like a failed retrieval
            batchBytes += pending.mail.content.size() * 2;
            batch << std::move(pending.mail);
            pending.mail = ReceivedMail();
            known.insert(pending.id);
            return counted(pending.n);
        };
        for (int n = 1; n <= count && !stop_; ++n) {
            // The headers first: a known message is never fetched whole.
            QByteArray head, message;
            const bool haveHead = pop.top(n, &head);
            if (!haveHead && !pop.retrieve(n, &message))
                continue; // passed over; the next run tries it again
            QString id = messageId(haveHead ? head : message, a, uids.value(n - 1));
            // Whether the message read on the lane counts decides whether this one is known.
            if (pending.active && pending.id == id && !settle())
                return;
            if (!known.contains(id) && message.isEmpty()) {
                if (!pop.retrieve(n, &message))
                    continue;
                id = messageId(message, a, uids.value(n - 1)); // the whole message has the last word
                if (pending.active && pending.id == id && !settle())
                    return;
            }
            if (!settle())
                return;
            if (known.contains(id)) {
                if (!counted(n))
                    return;
                continue;
            }
            pending.active = true;
            pending.parsed = false;
            pending.n = n;
            pending.id = id;
            lane.run([&pending, message = std::move(message), &mailboxDir] {
                try {
                    pending.mail = parseMessage(message, mailboxDir);
                    pending.mail.msgid = pending.id;
                    pending.parsed = true;
                } catch (const Error &) {
                }
            });
        }
        if (!settle())
            return;
        flush();
        if (storeFailed)
            return;
        post([this, position] { Q_EMIT advanced(position); });
        pop.disconnect();
        post([this, i] {
            refreshMailList();
            Q_EMIT accountFinished(i);
        });
    }
}

void MailReceiver::refreshMailList()
{
    RecordQuery *q = data_->mailQuery;
    if (!q->isActive())
        return;
    // The run only adds rows: they are read after the ones shown, a page at most.
    if (q->takeNewRows())
        return;
    const bool browsing = q->state() == RecordQuery::Browse;
    const int row = browsing ? q->recNo() : -1;
    guarded([&] {
        q->reopenKeepingPending();
        if (browsing && row >= 0 && q->recordCount() > 0)
            q->moveTo(qMin(row, q->recordCount() - 1));
    });
}

void MailReceiver::end(const QString &message)
{
    // The worker stops at its next step; the run ends when its thread has finished, so
    // the window never waits on a server here.
    if (!thread_ || ending_)
        return;
    ending_ = true;
    stop_ = true;
    endMessage_ = message;
}

void MailReceiver::threadFinished()
{
    if (!thread_)
        return;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    task_.reset();
    const QString message = endMessage_;
    endMessage_.clear();
    ending_ = false;
    if (!message.isEmpty())
        Q_EMIT failed(message);
    Q_EMIT finished();
}

} // namespace qm
