#include "receivesteps.h"
#include "database.h"
#include "error.h"
#include "mailstore.h"
#include "partfiles.h"
#include "pop3client.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <utility>

namespace qm {

namespace {

constexpr qint64 kBatchMillis = 250; // a batch waits no longer than this to be stored
constexpr qint64 kBatchBytes = 16 << 20;
constexpr qint64 kProgressMillis = 30; // the bar is told no more often than this
constexpr int kWindow = 1024; // messages whose headers are asked for at once
constexpr qint64 kFetchBytes = 4 << 20; // whole messages asked for at once, by their sizes

} // namespace

ReceiveFailure ReceiveFailure::serverGaveUp(const QString &reason)
{
    return {Kind::ServerGaveUp, reason, QCoreApplication::translate("qm", "The mail received so far is kept.")};
}

ReceiveFailure ReceiveFailure::memory()
{
    return {Kind::Memory, QCoreApplication::translate("qm", "a message from the server did not fit into memory."), {}};
}

QString ReceiveFailure::message() const
{
    QString text;
    switch (kind) {
    case Kind::Connect:
        text
            = QCoreApplication::translate("qm", "Connect server failed!\n") + reason; // the first line as it always was
        break;
    case Kind::ServerGaveUp:
    case Kind::Memory:
        text = QCoreApplication::translate("qm", "Receiving stopped: %1").arg(reason);
        break;
    case Kind::NoEncryption:
    case Kind::Storage:
        text = reason;
        break;
    }
    return advice.isEmpty() ? text : text + QLatin1Char('\n') + advice;
}

// --- Step 1: connect and log in ---

int logIn(Pop3Client &pop, ReceiveFailure *failure)
{
    const int count = pop.connect();
    if (count >= 0)
        return count;
    // A server that offers no encryption the account requires is told in words of its own.
    *failure = pop.errorKind() == Pop3Client::ErrorKind::NoEncryption ? ReceiveFailure::noEncryption(pop.lastError())
                                                                      : ReceiveFailure::connect(pop.lastError());
    return -1;
}

// --- Step 2: list ids and sizes ---

Mailbox listMailbox(Pop3Client &pop, int count)
{
    Mailbox box;
    box.numbers = pop.messageNumbers();
    if (count > 0)
        box.uids = pop.uniqueIds();
    return box;
}

// --- Step 3a: what earlier runs decided ---

QList<int> undecided(const Mailbox &box, const QSet<QString> &decided, int *passed)
{
    QList<int> todo;
    for (const int n : box.numbers) {
        if (decided.contains(box.uids.value(n)))
            ++*passed;
        else
            todo << n;
    }
    return todo;
}

// --- Step 5: parse ---

bool parseReceived(const QByteArray &message, const QString &mailboxDir, ReceivedMail *mail, QByteArray *failure)
{
    try {
        *mail = parseMessage(message, mailboxDir);
        return true;
    } catch (const Error &e) {
        *failure = e.message().toUtf8(); // a part could not be saved: passed over
        return false;
    }
}

// --- Step 6: store a batch ---

void StoreQueue::store(QList<ReceivedMail> mails, QStringList knownUids, const QString &account)
{
    queue_.waitBelow(2); // one batch is written while the next is gathered
    queue_.run([this, account, mails = std::move(mails), seen = std::move(knownUids)] { write(mails, seen, account); });
}

void StoreQueue::write(const QList<ReceivedMail> &mails, const QStringList &knownUids, const QString &account)
{
    if (failed_) {
        for (const ReceivedMail &m : mails)
            removePartFiles(m.partFiles); // never stored: its files go too
        return;
    }
    report_.aboutToStore();
    try {
        storeReceivedMail(db_, mails, account, knownUids);
        report_.stored(int(mails.size()));
    } catch (const Error &e) {
        report_.failed(ReceiveFailure::storage(e.message()));
        failed_ = true;
    }
}

Batch::Batch(StoreQueue &store, const QString &account, int maxMails)
    : store_(store), account_(account), maxMails_(maxMails)
{
    since_.start();
}

Batch::~Batch()
{
    for (const ReceivedMail &m : mails_)
        removePartFiles(m.partFiles);
}

void Batch::add(ReceivedMail mail)
{
    bytes_ += mail.content.size() * 2;
    mails_ << std::move(mail);
}

void Batch::addKnown(const QString &uid)
{
    if (!uid.isEmpty())
        knownUids_ << uid;
}

void Batch::flushIfDue()
{
    if (mails_.size() >= maxMails_ || bytes_ >= kBatchBytes || since_.elapsed() >= kBatchMillis)
        flush();
}

void Batch::flush()
{
    if (!mails_.isEmpty() || !knownUids_.isEmpty())
        store_.store(std::exchange(mails_, {}), std::exchange(knownUids_, {}), account_);
    bytes_ = 0;
    since_.restart();
}

// --- One account: steps 1 to 7 ---

AccountRun::AccountRun(RunContext &run, int index, const MailAccount &account)
    : run_(run), index_(index), account_(account), name_(account.user + QLatin1Char('@') + account.pop),
      batch_(run.store, name_, run.settings.batchSize)
{
}

bool AccountRun::run()
{
    Pop3Client pop(account_.pop, account_.user, account_.password);
    pop.setSecurity(account_.security);
    pop.setStopFlag(&run_.stop);
    ReceiveFailure failure;
    count_ = logIn(pop, &failure);
    if (count_ < 0) {
        if (!run_.stop)
            run_.report.failed(failure); // the accounts after this one are not tried
        return false;
    }
    run_.report.accountStarted(index_, count_);
    box_ = listMailbox(pop, count_);
    QList<int> todo;
    try {
        const QSet<QString> decided = box_.uids.isEmpty() ? QSet<QString>() : decidedUids(run_.db, name_);
        todo = undecided(box_, decided, &position_);
    } catch (const Error &e) {
        run_.report.failed(ReceiveFailure::storage(e.message()));
        return false;
    }
    sinceProgress_.start();
    return receiveNew(todo, pop) && finish(pop);
}

// Windows of messages, growing while the server answers every TOP.
bool AccountRun::receiveNew(const QList<int> &todo, Pop3Client &pop)
{
    int window = kWindow;
    for (qsizetype first = 0; first < todo.size() && !run_.stop && !pop.gaveUp();) {
        MessageWindow w(*this, pop, todo.mid(first, window));
        if (!w.askHeaders())
            break; // nothing answered: the rest waits for the next run
        first += w.size();
        // A server that refuses TOP is asked for few headers at a time.
        window = w.cut() ? int(w.size()) : qMin(kWindow, window * 2);
        if (!w.fetch())
            return false;
    }
    return true;
}

// --- Step 7: finish ---

bool AccountRun::finish(Pop3Client &pop)
{
    batch_.flush();
    run_.store.wait();
    if (pop.gaveUp()) {
        // What came so far is stored; the server's fault ends the run.
        run_.report.failed(ReceiveFailure::serverGaveUp(pop.lastError()));
        return false;
    }
    if (run_.store.failed())
        return false;
    run_.report.advanced(position_);
    pop.disconnect();
    run_.report.accountFinished(index_);
    return true;
}

bool AccountRun::counted()
{
    ++position_;
    batch_.flushIfDue();
    if (run_.store.failed())
        return false;
    if (position_ == count_ || sinceProgress_.elapsed() >= kProgressMillis) {
        run_.report.advanced(position_);
        sinceProgress_.restart();
    }
    return true;
}

bool AccountRun::passKnown(int n)
{
    batch_.addKnown(box_.uids.value(n));
    return counted();
}

// A new message read whole: batched, and known from now on.
bool AccountRun::keep(int n, const QString &id, ReceivedMail &mail)
{
    mail.msgid = id;
    mail.uidl = box_.uids.value(n);
    run_.known.add(id, mail.fingerprint);
    batch_.add(std::exchange(mail, ReceivedMail()));
    return counted();
}

// The id a message is known by: its Message-ID, or for one without, the account with the
// server's unique id for it, or with a digest of its headers.
QString AccountRun::messageId(const QByteArray &headerBlock, int n) const
{
    const QString id = readHeaders(headerBlock).messageId;
    if (!id.isEmpty())
        return id;
    const QString uid = box_.uids.value(n);
    if (!uid.isEmpty())
        return QStringLiteral("uidl:%1:%2").arg(name_, uid);
    int end = headerBlock.indexOf("\r\n\r\n");
    if (end < 0)
        end = headerBlock.indexOf("\n\n");
    const QByteArray head = end < 0 ? headerBlock : headerBlock.left(end);
    return QStringLiteral("digest:%1:%2")
        .arg(name_, QString::fromLatin1(QCryptographicHash::hash(head, QCryptographicHash::Sha256).toHex()));
}

// --- Steps 3b to 5 for a window of messages ---

MessageWindow::MessageWindow(AccountRun &account, Pop3Client &pop, QList<int> numbers)
    : account_(account), pop_(pop), numbers_(std::move(numbers))
{
    slots_.reserve(size_t(numbers_.size()));
}

MessageWindow::~MessageWindow()
{
    account_.run_.parser.wait(); // it lets go of the slots first
    for (const Slot &s : slots_)
        if (s.parsed && !s.kept)
            removePartFiles(s.mail.partFiles);
}

// --- Step 3b: decide what is new from the headers ---

bool MessageWindow::askHeaders()
{
    pop_.pipelineTop(numbers_, [this](int index, Pop3Answer &answer) { takeHeaders(index, answer); });
    return !slots_.empty();
}

void MessageWindow::takeHeaders(int index, Pop3Answer &answer)
{
    if (cut_)
        return;
    Slot &s = slots_.emplace_back();
    s.n = numbers_[index];
    const int at = int(slots_.size()) - 1;
    if (!answer.ok) {
        // Without its headers the whole message decides; the window ends here, so that
        // what it turns out to be counts for the ones after it.
        cut_ = true;
        s.fetch = true;
        toFetch_ << at;
        return;
    }
    s.id = account_.messageId(answer.body, s.n);
    s.headerDigest = fingerprintOf(answer.body).headerDigest;
    // A known message is never fetched whole.
    if (account_.run_.known.knownByHeaders(s.id, s.headerDigest) || claimed_.contains(s.id))
        return;
    claimed_.insert(s.id, at);
    s.fetch = true;
    toFetch_ << at;
}

// --- Step 4: fetch ---

bool MessageWindow::fetch()
{
    JobQueue &parser = account_.run_.parser;
    for (qsizetype next = 0; next < toFetch_.size() && !account_.run_.stop;) {
        QList<int> chunkSlots;
        const QList<int> chunk = nextChunk(&next, &chunkSlots);
        size_t jobs = 0;
        pop_.pipelineRetrieve(chunk,
            [&](int index, Pop3Answer &answer) { takeWhole(chunkSlots[index], answer, &jobs); });
        // The slots before this chunk are decided while the parser reads it.
        parser.waitBelow(jobs + 1);
        if (!decideUpTo(size_t(chunkSlots.first())))
            return false;
    }
    parser.wait();
    return decideUpTo(slots_.size());
}

// The next messages to fetch, a few megabytes by LIST's sizes (hints, never trusted).
QList<int> MessageWindow::nextChunk(qsizetype *next, QList<int> *chunkSlots) const
{
    QList<int> chunk;
    qint64 bytes = 0;
    while (*next < toFetch_.size()) {
        const int n = slots_[size_t(toFetch_[*next])].n;
        const qint64 size = qMin<qint64>(pop_.size(n), kFetchBytes);
        if (!chunk.isEmpty() && bytes + size > kFetchBytes)
            break;
        bytes += size;
        chunk << n;
        *chunkSlots << toFetch_[(*next)++];
    }
    return chunk;
}

// A whole message: parsed on the parser's thread unless known, or held while an earlier
// slot with its id decides.
void MessageWindow::takeWhole(int at, Pop3Answer &answer, size_t *jobs)
{
    Slot &s = slots_[size_t(at)];
    if (!answer.ok) {
        s.failure = answer.status;
        return; // passed over
    }
    identify(s, answer.body);
    if (account_.run_.known.isKnown(s.id, s.fingerprint))
        return;
    const auto claim = claimed_.constFind(s.id);
    if (claim != claimed_.cend() && *claim != at) {
        s.held = std::move(answer.body);
        return;
    }
    claimed_.insert(s.id, at);
    ++*jobs;
    // --- Step 5: parse, beside the network ---
    account_.run_.parser.run([&s, dir = account_.run_.settings.mailboxDir, message = std::move(answer.body)] {
        s.parsed = parseReceived(message, dir, &s.mail, &s.failure);
    });
}

// A whole message: its id and fingerprint have the last word.
void MessageWindow::identify(Slot &s, const QByteArray &message)
{
    s.fetched = true;
    s.id = account_.messageId(message, s.n);
    s.fingerprint = fingerprintOf(message);
}

// The one fetched for this id was passed over or differs: this one comes now.
void MessageWindow::fetchAlone(Slot &s)
{
    pop_.pipelineRetrieve({s.n}, [&](int, Pop3Answer &answer) {
        if (!answer.ok) {
            s.failure = answer.status;
            return;
        }
        identify(s, answer.body);
        s.held = std::move(answer.body);
    });
}

// Counts or keeps the slots before end, in order; false when the run must end.
bool MessageWindow::decideUpTo(size_t end)
{
    for (; decided_ < end; ++decided_) {
        const Verdict v = decide(slots_[decided_]);
        if (v == Verdict::Wait)
            return true;
        if (v == Verdict::End)
            return false;
    }
    return true;
}

MessageWindow::Verdict MessageWindow::decide(Slot &s)
{
    SeenMessages &known = account_.run_.known;
    const bool knownByHeaders = !s.fetch && known.knownByHeaders(s.id, s.headerDigest);
    // Once cancelled, what has come whole is still kept, in order, up to the first message
    // that would need the server.
    if (account_.run_.stop && !knownByHeaders && !s.fetched)
        return Verdict::Wait;
    if (!s.fetch && !knownByHeaders)
        fetchAlone(s);
    if (!knownByHeaders && !s.fetched) {
        account_.run_.report.passedOver(s.failure); // the next run tries it again
        return Verdict::Next;
    }
    if (knownByHeaders || known.isKnown(s.id, s.fingerprint))
        return account_.passKnown(s.n) ? Verdict::Next : Verdict::End;
    if (!s.parsed && !s.held.isEmpty())
        s.parsed = parseReceived(std::exchange(s.held, QByteArray()), account_.run_.settings.mailboxDir, &s.mail,
            &s.failure);
    if (!s.parsed) {
        account_.run_.report.passedOver(s.failure);
        return Verdict::Next;
    }
    s.mail.fingerprint = s.fingerprint;
    s.kept = true;
    return account_.keep(s.n, s.id, s.mail) ? Verdict::Next : Verdict::End;
}

// --- The run ---

void receiveMail(const QList<MailAccount> &accounts, const ReceiveSettings &settings, ReceiveReport &report,
    const std::atomic_bool &stop)
{
    Database db;
    SeenMessages known;
    try {
        db.open(settings.databaseFile);
        known = seenMessages(db);
    } catch (const Error &e) {
        report.failed(ReceiveFailure::storage(e.message()));
        return;
    }
    StoreQueue store(db, report); // before the parser: it ends after it
    JobQueue parser;
    RunContext run{db, known, parser, store, report, stop, settings};
    for (int i = 0; i < accounts.size() && !stop; ++i) {
        AccountRun account(run, i, accounts[i]);
        if (!account.run())
            return;
    }
}

} // namespace qm
