#include "mailreceiver.h"
#include "accountsecurity.h"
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
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace qm {

const QString MailReceiver::kBusy = QStringLiteral("Mail is being received. Please wait.");
const QString MailReceiver::kConnectFailed = QStringLiteral("Connect server failed!");

namespace {

constexpr qint64 kBatchMillis = 250; // a batch waits no longer than this to be stored
constexpr qint64 kProgressMillis = 30; // the bar is told no more often than this
constexpr qint64 kBatchBytes = 16 << 20;
constexpr qint64 kRefreshMillis = 1000; // the list is re-read no more often than this
constexpr int kRefreshWaitMillis = 250; // a commit waits no longer for the window's reading
constexpr int kWindow = 1024; // messages whose headers are asked for at once
constexpr qint64 kFetchBytes = 4 << 20; // whole messages asked for at once, by their sizes

// An account as its messages' own ids and their unique ids are recorded under.
QString accountName(const MailAccount &a) { return a.user + QLatin1Char('@') + a.pop; }

// The id a message is known by: its Message-ID, or for one without, the account with the
// server's unique id for it, or with a digest of its headers.
QString messageId(const QByteArray &headerBlock, const MailAccount &a, const QString &uid)
{
    const QString id = readHeaders(headerBlock).messageId;
    if (!id.isEmpty())
        return id;
    const QString account = accountName(a);
    if (!uid.isEmpty())
        return QStringLiteral("uidl:%1:%2").arg(account, uid);
    int end = headerBlock.indexOf("\r\n\r\n");
    if (end < 0)
        end = headerBlock.indexOf("\n\n");
    const QByteArray head = end < 0 ? headerBlock : headerBlock.left(end);
    return QStringLiteral("digest:%1:%2")
        .arg(account, QString::fromLatin1(QCryptographicHash::hash(head, QCryptographicHash::Sha256).toHex()));
}

// Jobs run one after another on a thread of its own, in the order they were given: a
// message is read and its parts saved while the next one comes over the network, and
// batches are written while the network goes on.
class JobQueue {
public:
    JobQueue()
        : thread_([this] {
              std::unique_lock<std::mutex> lock(mutex_);
              for (;;) {
                  wake_.wait(lock, [this] { return !jobs_.empty() || quit_; });
                  if (jobs_.empty())
                      return;
                  std::function<void()> job = std::move(jobs_.front());
                  lock.unlock();
                  job();
                  job = nullptr;
                  lock.lock();
                  jobs_.pop_front();
                  wake_.notify_all();
              }
          })
    {
    }
    ~JobQueue()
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
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        wake_.notify_all();
    }
    // Until fewer than n jobs are queued or running.
    void waitBelow(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this, n] { return jobs_.size() < n; });
    }
    void wait() { waitBelow(1); }

    // Waits for the queue when it goes: declared after what the jobs write into, it keeps
    // that alive until they are done, on every way out.
    struct Drain {
        JobQueue &queue;
        ~Drain() { queue.wait(); }
    };

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_; // the front one runs
    bool quit_ = false;
    std::thread thread_; // last: started when the rest is ready
};

} // namespace

MailReceiver::MailReceiver(DataModule *data, QObject *parent) : QObject(parent), data_(data) { }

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
        // A password still in the table is the newest: not moved to the store yet, or kept
        // there because the store holds it in memory only.
        a.password = q->valueAt(row, q->fieldIndex(QStringLiteral("password"))).toString();
        if (a.password.isEmpty())
            a.password = accountPassword(a.user, a.pop);
        a.security = accountSecurity(data_->ADOConnection1, q->rowidAt(row));
        accounts << a;
    }
    QSet<QString> known = knownMailIds(data_->ADOConnection1);
    task_ = std::make_unique<LongTasks>(kBusy);
    stop_ = false;
    refreshPending_ = false; // a reading the last run posted may have been dropped with its end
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
    std::atomic_bool storeFailed{false};
    QElapsedTimer sinceRefresh;
    sinceRefresh.start();
    // Ids and rows are written together, a batch per transaction, on the worker's own
    // connection and off the network's way: the window only re-reads the list afterwards.
    JobQueue store; // after what its jobs use: it ends first
    JobQueue parser;
    for (int i = 0; i < accounts.size() && !stop_; ++i) {
        const MailAccount &a = accounts[i];
        Pop3Client pop(a.pop, a.user, a.password);
        pop.setSecurity(a.security);
        pop.setStopFlag(&stop_);
        const int count = pop.connect();
        if (count < 0) {
            const bool clear = pop.errorKind() == Pop3Client::ErrorKind::NoEncryption;
            post([this, m = clear ? pop.lastError() : kConnectFailed] { end(m); });
            return; // the accounts after this one are not tried
        }
        post([this, i, count] {
            if (data_->accountQuery->recordCount() > i)
                guarded([&] { data_->accountQuery->moveTo(i); });
            Q_EMIT accountStarted(i, count);
        });
        const QStringList uids = count > 0 ? pop.uniqueIds() : QStringList();
        const QString account = accountName(a);
        // A message decided in an earlier run is passed by without a command: only the ones
        // left are asked for.
        QList<int> todo;
        int position = 0;
        try {
            const QSet<QString> decided = uids.isEmpty() ? QSet<QString>() : decidedUids(db, account);
            for (int n = 1; n <= count; ++n) {
                if (decided.contains(uids.value(n - 1)))
                    ++position;
                else
                    todo << n;
            }
        } catch (const Error &e) {
            post([this, m = e.message()] { end(m); });
            return;
        }

        QList<ReceivedMail> batch;
        QStringList knownUids; // of the messages found known since the last batch
        qint64 batchBytes = 0;
        QElapsedTimer sinceStore, sinceProgress;
        sinceStore.start();
        sinceProgress.start();
        auto flush = [&] {
            if (!batch.isEmpty() || !knownUids.isEmpty()) {
                store.waitBelow(2); // one batch is written while the next is gathered
                store.run([this, &db, &storeFailed, &sinceRefresh, account, mails = std::move(batch),
                              seen = std::move(knownUids)] {
                    if (storeFailed)
                        return;
                    // The window reads the list on its own connection; a commit then would make
                    // it wait on the disk, so the next one waits for that reading instead.
                    for (int waited = 0; refreshPending_ && !stop_ && waited < kRefreshWaitMillis; ++waited)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    try {
                        storeReceivedMail(db, mails, account, seen);
                        // Showing the new rows costs the window a page of rows: once a second at most.
                        if (sinceRefresh.elapsed() >= kRefreshMillis && !refreshPending_.exchange(true)) {
                            sinceRefresh.restart();
                            post([this] {
                                refreshMailList();
                                refreshPending_ = false;
                            });
                        }
                    } catch (const Error &e) {
                        post([this, m = e.message()] { end(m); });
                        storeFailed = true;
                    }
                });
            }
            batch.clear();
            knownUids.clear();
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
        // A known message: its unique id goes with the batch, after what made it known.
        auto passKnown = [&](int n) {
            const QString &uid = uids.value(n - 1);
            if (!uid.isEmpty())
                knownUids << uid;
            return counted(n);
        };
        // A new message read whole: batched, and known from now on.
        auto keep = [&](int n, const QString &id, ReceivedMail &mail) {
            mail.msgid = id;
            mail.uidl = uids.value(n - 1);
            batchBytes += mail.content.size() * 2;
            batch << std::move(mail);
            mail = ReceivedMail();
            known.insert(id);
            return counted(n);
        };
        auto parse = [&mailboxDir](const QByteArray &message, ReceivedMail *mail) {
            try {
                *mail = parseMessage(message, mailboxDir);
                return true;
            } catch (const Error &) {
                return false; // a part could not be saved: passed over like a failed retrieval
            }
        };

        if (pop.pipelining()) {
            // The headers of a window of messages at once, then the new ones whole, a few
            // megabytes at once; what each turns out to be is decided in order, as if they
            // had come one by one.
            struct Slot {
                int n = 0;
                QString id;
                bool fetch = false, fetched = false, parsed = false;
                QByteArray held; // fetched, but an earlier one in the window decides
                ReceivedMail mail;
            };
            int window = kWindow;
            for (qsizetype first = 0; first < todo.size() && !stop_;) {
                const QList<int> numbers = todo.mid(first, window);
                std::vector<Slot> slots;
                slots.reserve(size_t(numbers.size())); // the parser writes into them: never moved
                JobQueue::Drain parsed{parser};
                QHash<QString, int> claimed; // an id and the slot that fetches it
                QList<int> toFetch; // slots
                bool cut = false;
                pop.pipelineTop(numbers, [&](int index, Pop3Answer &answer) {
                    if (cut)
                        return;
                    Slot &s = slots.emplace_back();
                    s.n = numbers[index];
                    if (!answer.ok) {
                        // Without its headers the whole message decides; the window ends
                        // here, so that what it turns out to be counts for the ones after it.
                        cut = true;
                        s.fetch = true;
                        toFetch << int(slots.size()) - 1;
                        return;
                    }
                    s.id = messageId(answer.body, a, uids.value(s.n - 1));
                    if (known.contains(s.id) || claimed.contains(s.id))
                        return; // a known message is never fetched whole
                    claimed.insert(s.id, int(slots.size()) - 1);
                    s.fetch = true;
                    toFetch << int(slots.size()) - 1;
                });
                if (slots.empty())
                    break; // nothing answered: the rest waits for the next run
                first += qsizetype(slots.size());
                // A server that refuses TOP is asked for few headers at a time.
                window = cut ? int(slots.size()) : qMin(kWindow, window * 2);

                // Counts or keeps the slots before end, in order; false when the run must end.
                size_t decided = 0;
                auto decide = [&](size_t end) {
                    for (; decided < end && !stop_; ++decided) {
                        Slot &s = slots[decided];
                        if (!s.fetch && !known.contains(s.id)) {
                            // The one fetched for this id was passed over: this one comes now.
                            pop.pipelineRetrieve({s.n}, [&](int, Pop3Answer &answer) {
                                if (!answer.ok)
                                    return;
                                s.fetched = true;
                                s.id = messageId(answer.body, a, uids.value(s.n - 1));
                                s.held = std::move(answer.body);
                            });
                            if (!s.fetched)
                                continue;
                        } else if (s.fetch && !s.fetched) {
                            continue; // passed over; the next run tries it again
                        }
                        if (known.contains(s.id)) {
                            if (!passKnown(s.n))
                                return false;
                            continue;
                        }
                        if (!s.parsed && !s.held.isEmpty())
                            s.parsed = parse(std::exchange(s.held, QByteArray()), &s.mail);
                        if (s.parsed && !keep(s.n, s.id, s.mail))
                            return false;
                    }
                    return true;
                };
                for (qsizetype next = 0; next < toFetch.size() && !stop_;) {
                    QList<int> chunk, chunkSlots;
                    qint64 bytes = 0;
                    while (next < toFetch.size()) {
                        const int n = slots[size_t(toFetch[next])].n;
                        if (!chunk.isEmpty() && bytes + pop.size(n) > kFetchBytes)
                            break;
                        bytes += pop.size(n);
                        chunk << n;
                        chunkSlots << toFetch[next++];
                    }
                    size_t jobs = 0;
                    pop.pipelineRetrieve(chunk, [&](int index, Pop3Answer &answer) {
                        if (!answer.ok)
                            return; // passed over
                        const int at = chunkSlots[index];
                        Slot &s = slots[size_t(at)];
                        s.fetched = true;
                        s.id = messageId(answer.body, a, uids.value(s.n - 1)); // the whole message has the last word
                        if (known.contains(s.id))
                            return;
                        const auto claim = claimed.constFind(s.id);
                        if (claim != claimed.cend() && *claim != at) {
                            s.held = std::move(answer.body);
                            return;
                        }
                        claimed.insert(s.id, at);
                        ++jobs;
                        parser.run(
                            [&s, &parse, message = std::move(answer.body)] { s.parsed = parse(message, &s.mail); });
                    });
                    // The slots before this chunk are decided while the parser reads it.
                    parser.waitBelow(jobs + 1);
                    if (!decide(size_t(chunkSlots.first())))
                        return;
                }
                parser.wait();
                if (!decide(slots.size()))
                    return;
            }
        } else {
            // The message read on the parser while the next one comes; it is counted, batched
            // and marked known in order, before anything that depends on it.
            struct Pending {
                bool active = false, parsed = false;
                int n = 0;
                QString id;
                ReceivedMail mail;
            } pending;
            JobQueue::Drain parsed{parser};
            auto settle = [&] {
                if (!pending.active)
                    return true;
                parser.wait();
                pending.active = false;
                return !pending.parsed || keep(pending.n, pending.id, pending.mail);
            };
            for (const int n : std::as_const(todo)) {
                if (stop_)
                    break;
                // The headers first: a known message is never fetched whole.
                QByteArray head, message;
                const bool haveHead = pop.top(n, &head);
                if (!haveHead && !pop.retrieve(n, &message))
                    continue; // passed over; the next run tries it again
                QString id = messageId(haveHead ? head : message, a, uids.value(n - 1));
                // Whether the message read on the parser counts decides whether this one is known.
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
                    if (!passKnown(n))
                        return;
                    continue;
                }
                pending.active = true;
                pending.n = n;
                pending.id = id;
                parser.run([&pending, &parse, message = std::move(message)] {
                    pending.parsed = parse(message, &pending.mail);
                });
            }
            if (!settle())
                return;
        }
        flush();
        store.wait();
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
