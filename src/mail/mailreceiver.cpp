#include "mailreceiver.h"
#include "accountsecurity.h"
#include "database.h"
#include "datamodule.h"
#include "error.h"
#include "longtasks.h"
#include "mailstore.h"
#include "mimemessage.h"
#include "partfiles.h"
#include "pop3client.h"
#include "programfolder.h"
#include "ui.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <sqlite3.h>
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

// Removes the saved parts of the mails a list still holds when it goes.
template <typename List> struct PartFilesOf {
    List &mails;
    ~PartFilesOf()
    {
        for (const ReceivedMail &m : mails)
            removePartFiles(m.partFiles);
    }
};

// Removes the saved parts of the slots read but never kept when they go.
template <typename Slots> struct UnkeptSlots {
    Slots &slots;
    ~UnkeptSlots()
    {
        for (const auto &s : slots)
            if (s.parsed && !s.kept)
                removePartFiles(s.mail.partFiles);
    }
};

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

QList<MailAccount> MailReceiver::readAccounts() const
{
    // The accounts as saved: a row the user is typing into is neither used nor stored here.
    QList<MailAccount> accounts;
    Database &db = data_->ADOConnection1;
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
    task_ = std::make_unique<LongTasks>(kBusy);
    stop_ = false;
    refreshPending_ = false; // a reading the last run posted may have been dropped with its end
    ending_ = false;
    endMessage_.clear();
    lastAccount_ = -1;
    summary_ = ReceiveSummary();
    tally_ = ReceiveSummary();
    stored_ = 0;
    const QString file = QFileInfo(data_->ADOConnection1.path()).absoluteFilePath();
    thread_ = QThread::create([this, accounts, dir = mailboxDir(), file] { work(accounts, dir, file); });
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
}

void MailReceiver::work(QList<MailAccount> accounts, QString mailboxDir, QString databaseFile)
{
    try {
        receiveAll(accounts, mailboxDir, databaseFile);
    } catch (const std::bad_alloc &) {
        // A server's announcement or a message too large for memory ends the run, not the program.
        post([this] {
            end(tr("Receiving stopped: a message from the server did not fit into memory."), Failure::Server);
        });
    }
}

void MailReceiver::passOver(const QByteArray &reason)
{
    ++tally_.passedOver;
    const QString why = QString::fromUtf8(reason).trimmed();
    if (!why.isEmpty() && !tally_.reasons.contains(why) && tally_.reasons.size() < 5)
        tally_.reasons << why;
}

void MailReceiver::receiveAll(const QList<MailAccount> &accounts, const QString &mailboxDir,
    const QString &databaseFile)
{
    Database db;
    SeenMessages known;
    try {
        db.open(databaseFile);
        known = seenMessages(db);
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
            if (stop_)
                break; // cancelled while connecting
            // The Part's words first, then the server's or the library's reason; a server
            // that offers no encryption the account requires is told in words of its own.
            const bool clear = pop.errorKind() == Pop3Client::ErrorKind::NoEncryption;
            post([this, m = clear ? pop.lastError() : kConnectFailed + QLatin1Char('\n') + pop.lastError()] {
                end(m, Failure::Server);
            });
            return; // the accounts after this one are not tried
        }
        post([this, i, count] {
            lastAccount_ = i;
            Q_EMIT accountStarted(i, count);
        });
        const QHash<int, QString> uids = count > 0 ? pop.uniqueIds() : QHash<int, QString>();
        const QString account = accountName(a);
        // A message decided in an earlier run is passed by without a command: only the ones
        // left are asked for.
        QList<int> todo;
        int position = 0;
        try {
            const QSet<QString> decided = uids.isEmpty() ? QSet<QString>() : decidedUids(db, account);
            for (const int n : pop.messageNumbers()) {
                if (decided.contains(uids.value(n)))
                    ++position;
                else
                    todo << n;
            }
        } catch (const Error &e) {
            post([this, m = e.message()] { end(m); });
            return;
        }

        QList<ReceivedMail> batch;
        // A batch the run ends before storing leaves no saved parts behind.
        const PartFilesOf<QList<ReceivedMail>> unstoredBatch{batch};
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
                    if (storeFailed) {
                        for (const ReceivedMail &m : mails)
                            removePartFiles(m.partFiles); // never stored: its files go too
                        return;
                    }
                    // The window reads the list on its own connection; a commit then would make
                    // it wait on the disk, so the next one waits for that reading instead.
                    for (int waited = 0; refreshPending_ && !stop_ && waited < kRefreshWaitMillis; ++waited)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    try {
                        storeReceivedMail(db, mails, account, seen);
                        stored_ += int(mails.size());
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
        auto counted = [&](int) {
            ++position;
            if (batch.size() >= batchSize || batchBytes >= kBatchBytes || sinceStore.elapsed() >= kBatchMillis)
                flush();
            if (storeFailed)
                return false;
            if (position == count || sinceProgress.elapsed() >= kProgressMillis) {
                post([this, position] { Q_EMIT advanced(position); });
                sinceProgress.restart();
            }
            return true;
        };
        // A known message: its unique id goes with the batch, after what made it known.
        auto passKnown = [&](int n) {
            const QString &uid = uids.value(n);
            if (!uid.isEmpty())
                knownUids << uid;
            return counted(n);
        };
        // A new message read whole: batched, and known from now on.
        auto keep = [&](int n, const QString &id, ReceivedMail &mail) {
            mail.msgid = id;
            mail.uidl = uids.value(n);
            batchBytes += mail.content.size() * 2;
            known.add(id, mail.fingerprint);
            batch << std::move(mail);
            mail = ReceivedMail();
            return counted(n);
        };
        auto parse = [&mailboxDir](const QByteArray &message, ReceivedMail *mail, QByteArray *failure) {
            try {
                *mail = parseMessage(message, mailboxDir);
                return true;
            } catch (const Error &e) {
                *failure = e.message().toUtf8(); // a part could not be saved: passed over
                return false;
            }
        };

        // The headers of a window of messages (all at once where the server pipelines),
        // then the new ones whole, a few megabytes at once; what each turns out to be is
        // decided in order, as if they had come one by one.
        struct Slot {
            int n = 0;
            QString id;
            QByteArray headerDigest; // from TOP
            MessageFingerprint fingerprint; // from the whole message
            bool fetch = false, fetched = false, parsed = false, kept = false;
            QByteArray held; // fetched, but an earlier one in the window decides
            QByteArray failure; // why it was passed over
            ReceivedMail mail;
        };
        // A whole message: its id and fingerprint have the last word.
        auto identify = [&](Slot &s, const QByteArray &message) {
            s.fetched = true;
            s.id = messageId(message, a, uids.value(s.n));
            s.fingerprint = fingerprintOf(message);
        };
        int window = kWindow;
        for (qsizetype first = 0; first < todo.size() && !stop_ && !pop.gaveUp();) {
            const QList<int> numbers = todo.mid(first, window);
            std::vector<Slot> slots;
            slots.reserve(size_t(numbers.size())); // the parser writes into them: never moved
            // Messages read but not kept (a stop, a refused write) leave no saved parts behind;
            // this runs once the parser has let go of the slots.
            const UnkeptSlots<std::vector<Slot>> unkept{slots};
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
                s.id = messageId(answer.body, a, uids.value(s.n));
                s.headerDigest = fingerprintOf(answer.body).headerDigest;
                // A known message is never fetched whole.
                if (known.knownByHeaders(s.id, s.headerDigest) || claimed.contains(s.id))
                    return;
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
                // Once cancelled, what has come whole is still kept, in order, up to the
                // first message that would need the server.
                for (; decided < end; ++decided) {
                    Slot &s = slots[decided];
                    const bool knownByHeaders = !s.fetch && known.knownByHeaders(s.id, s.headerDigest);
                    if (stop_ && !knownByHeaders && !s.fetched)
                        return true;
                    if (!s.fetch && !knownByHeaders) {
                        // The one fetched for this id was passed over or differs: this one comes now.
                        pop.pipelineRetrieve({s.n}, [&](int, Pop3Answer &answer) {
                            if (!answer.ok) {
                                s.failure = answer.status;
                                return;
                            }
                            identify(s, answer.body);
                            s.held = std::move(answer.body);
                        });
                    }
                    if (!knownByHeaders && !s.fetched) {
                        passOver(s.failure); // the next run tries it again
                        continue;
                    }
                    if (knownByHeaders || known.isKnown(s.id, s.fingerprint)) {
                        if (!passKnown(s.n))
                            return false;
                        continue;
                    }
                    if (!s.parsed && !s.held.isEmpty())
                        s.parsed = parse(std::exchange(s.held, QByteArray()), &s.mail, &s.failure);
                    if (!s.parsed) {
                        passOver(s.failure);
                        continue;
                    }
                    s.mail.fingerprint = s.fingerprint;
                    s.kept = true;
                    if (!keep(s.n, s.id, s.mail))
                        return false;
                }
                return true;
            };
            for (qsizetype next = 0; next < toFetch.size() && !stop_;) {
                QList<int> chunk, chunkSlots;
                qint64 bytes = 0;
                while (next < toFetch.size()) {
                    const int n = slots[size_t(toFetch[next])].n;
                    const qint64 size = qMin<qint64>(pop.size(n), kFetchBytes); // a hint, never trusted
                    if (!chunk.isEmpty() && bytes + size > kFetchBytes)
                        break;
                    bytes += size;
                    chunk << n;
                    chunkSlots << toFetch[next++];
                }
                size_t jobs = 0;
                pop.pipelineRetrieve(chunk, [&](int index, Pop3Answer &answer) {
                    const int at = chunkSlots[index];
                    Slot &s = slots[size_t(at)];
                    if (!answer.ok) {
                        s.failure = answer.status;
                        return; // passed over
                    }
                    identify(s, answer.body);
                    if (known.isKnown(s.id, s.fingerprint))
                        return;
                    const auto claim = claimed.constFind(s.id);
                    if (claim != claimed.cend() && *claim != at) {
                        s.held = std::move(answer.body);
                        return;
                    }
                    claimed.insert(s.id, at);
                    ++jobs;
                    parser.run([&s, &parse, message = std::move(answer.body)] {
                        s.parsed = parse(message, &s.mail, &s.failure);
                    });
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
        if (pop.gaveUp()) {
            // What came so far is stored; the server's fault ends the run.
            flush();
            store.wait();
            post([this, why = pop.lastError()] {
                end(tr("Receiving stopped: %1\nThe mail received so far is kept.").arg(why), Failure::Server);
            });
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

void MailReceiver::end(const QString &message, Failure kind)
{
    // The worker stops at its next step; the run ends when its thread has finished, so
    // the window never waits on a server here.
    if (!thread_ || ending_)
        return;
    ending_ = true;
    stop_ = true;
    endMessage_ = message;
    endKind_ = kind;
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
    summary_ = tally_; // the worker has finished: its tally is ours to read
    summary_.stored = stored_;
    summary_.cancelled = cancelled_;
    summary_.failed = !message.isEmpty();
    cancelled_ = false;
    showLastAccount();
    if (!message.isEmpty())
        Q_EMIT failed(message, endKind_);
    Q_EMIT finished();
}

void MailReceiver::showLastAccount()
{
    // The account received last becomes current, unless the user is editing one.
    RecordQuery *q = data_->accountQuery;
    if (lastAccount_ < 0 || !q->isActive() || q->state() != RecordQuery::Browse)
        return;
    guarded([&] {
        if (q->recordCount() > lastAccount_)
            q->moveTo(lastAccount_);
    });
}

} // namespace qm
