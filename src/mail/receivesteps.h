#pragma once
// The steps of a receive run (receiverun.h), each with one job, in the order they run for
// an account:
//   1. logIn             connect and log in (libcurl), read CAPA and LIST
//   2. listMailbox       the unique ids beside LIST's numbers and sizes
//   3. undecided         messages decided by an earlier run are passed by without a command;
//      MessageWindow::askHeaders: TOP for a window of the rest says which are new
//   4. MessageWindow::fetch     RETR of the new ones, a few MB at once, pipelined where the
//                               server announces PIPELINING
//   5. parseReceived     a whole message read, its parts saved (on the parser's thread)
//   6. Batch, StoreQueue batches written in one transaction each (on the store's thread)
//   7. AccountRun::finish       the last batch, QUIT and the account's end
// Each reports through ReceiveReport; none touches the window.
#include "jobqueue.h"
#include "mimemessage.h"
#include "pop3answers.h"
#include "receiverun.h"
#include "seenmessages.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <vector>

namespace qm {

class Database;
class Pop3Client;

// Step 1: connects, logs in and lists; the number of messages, or -1 with *failure set
// (a run that was stopped reports none).
int logIn(Pop3Client &pop, ReceiveFailure *failure);

// Step 2: what the server listed: numbers in LIST's order, unique ids where it keeps them.
struct Mailbox {
    QList<int> numbers;
    QHash<int, QString> uids; // by number; empty when the server keeps none
};
Mailbox listMailbox(Pop3Client &pop, int count);

// Step 3a: the numbers whose unique id is not among decided, in order; *passed counts the others.
QList<int> undecided(const Mailbox &box, const QSet<QString> &decided, int *passed);

// Step 5: parses a whole message into *mail, saving its parts in mailboxDir; false with
// *failure set when a part could not be saved (the message is passed over).
bool parseReceived(const QByteArray &message, const QString &mailboxDir, ReceivedMail *mail, QByteArray *failure);

// Step 6, the store's side: batches written one after another on a thread of their own,
// each in one transaction on the run's connection. After a refused write the run ends
// (reported as a Storage failure) and later batches only remove their saved parts.
class StoreQueue {
public:
    StoreQueue(Database &db, ReceiveReport &report) : db_(db), report_(report) { }
    // Queues a batch; waits while another one is queued, so one is written while the next gathers.
    void store(QList<ReceivedMail> mails, QStringList knownUids, const QString &account);
    void wait() { queue_.wait(); }
    bool failed() const { return failed_; }

private:
    void write(const QList<ReceivedMail> &mails, const QStringList &knownUids, const QString &account);

    Database &db_;
    ReceiveReport &report_;
    std::atomic_bool failed_{false};
    JobQueue queue_; // last: it ends first, when what its jobs use is still there
};

// Step 6, the network's side: one account's messages gathered into batches, handed over
// when full, large or old enough. Saved parts of mails never handed over go with it.
class Batch {
public:
    Batch(StoreQueue &store, const QString &account, int maxMails);
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    void add(ReceivedMail mail);
    // A message found known: its unique id goes with the batch, after what made it known.
    void addKnown(const QString &uid);
    // Hands the batch over when it is full, large or has waited long enough.
    void flushIfDue();
    void flush();

private:
    StoreQueue &store_;
    QString account_;
    int maxMails_;
    QList<ReceivedMail> mails_;
    QStringList knownUids_;
    qint64 bytes_ = 0;
    QElapsedTimer since_;
};

// What every account of a run shares.
struct RunContext {
    Database &db;
    SeenMessages &known;
    JobQueue &parser;
    StoreQueue &store;
    ReceiveReport &report;
    const std::atomic_bool &stop;
    ReceiveSettings settings;
};

class MessageWindow;

// One account, from the login to its end (steps 1 to 7); run() is false when the run must
// end (a failure was reported, or stop was set).
class AccountRun {
public:
    AccountRun(RunContext &run, int index, const MailAccount &account);
    bool run();

private:
    friend class MessageWindow;
    bool receiveNew(const QList<int> &todo, Pop3Client &pop);
    bool finish(Pop3Client &pop);
    // Counts a message as handled (stored or known); false when the run must end.
    bool counted();
    bool passKnown(int n);
    bool keep(int n, const QString &id, ReceivedMail &mail);
    QString messageId(const QByteArray &headerBlock, int n) const;

    RunContext &run_;
    int index_;
    const MailAccount &account_;
    QString name_; // user@server, as ids and unique ids are recorded under
    Mailbox box_;
    int count_ = 0;
    int position_ = 0;
    Batch batch_;
    QElapsedTimer sinceProgress_;
};

// Steps 3b to 5 for a window of messages: TOP for each says which are new; those come
// whole a few megabytes at once and are parsed while the next ones come; then each is
// decided in order, as if they had come one by one.
class MessageWindow {
public:
    MessageWindow(AccountRun &account, Pop3Client &pop, QList<int> numbers);
    // Messages read but not kept (a stop, a refused write) leave no saved parts behind.
    ~MessageWindow();
    MessageWindow(const MessageWindow &) = delete;
    MessageWindow &operator=(const MessageWindow &) = delete;

    // Step 3b: false when nothing answered (the rest waits for the next run).
    bool askHeaders();
    // Messages whose headers were asked for; with cut() the window ended at a refused TOP.
    qsizetype size() const { return qsizetype(slots_.size()); }
    bool cut() const { return cut_; }
    // Steps 4 and 5, then each decided; false when the run must end.
    bool fetch();

private:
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
    enum class Verdict { Next, Wait, End };

    void takeHeaders(int index, Pop3Answer &answer);
    QList<int> nextChunk(qsizetype *next, QList<int> *chunkSlots) const;
    void takeWhole(int at, Pop3Answer &answer, size_t *jobs);
    void identify(Slot &s, const QByteArray &message);
    void fetchAlone(Slot &s);
    bool decideUpTo(size_t end);
    Verdict decide(Slot &s);

    AccountRun &account_;
    Pop3Client &pop_;
    const QList<int> numbers_;
    std::vector<Slot> slots_; // the parser writes into them: reserved, never moved
    QHash<QString, int> claimed_; // an id and the slot that fetches it
    QList<int> toFetch_; // slots
    size_t decided_ = 0;
    bool cut_ = false;
};

} // namespace qm
