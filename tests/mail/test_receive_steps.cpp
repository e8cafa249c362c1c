// The receive run's steps, each alone, against the scripted POP3 server on loopback: the
// login, the listing, what is new, one account from start to end, and a batch the
// database refuses. What they report is recorded through ReceiveReport.
#include "database.h"
#include "datamodule.h"
#include "mailconnection.h"
#include "mailstore.h"
#include "pop3client.h"
#include "receivesteps.h"
#include "scriptedpop3.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <memory>
#include <mutex>
#include <optional>

using namespace qm;
using namespace qmtest;

namespace {

// Builds a minimal message with LF line ends, subject "s<i>" and Message-ID "<i@x>". The later
// "s1,s3" database checks read these subjects back.
QByteArray plainMessage(int i)
{
    return "From: s@example.org\nSubject: s" + QByteArray::number(i) + "\nMessage-ID: <" + QByteArray::number(i)
        + "@x>\n\nhello\n";
}

// Everything a step reports, in order, as short lines.
class RecordedReport : public ReceiveReport {
public:
    // Produces lines such as "started 0 3" for account index 0 with three messages, which
    // anAccountFromStartToEnd expects as the first event.
    void accountStarted(int account, int count) override
    {
        add(QStringLiteral("started %1 %2").arg(account).arg(count));
    }
    void advanced(int position) override { add(QStringLiteral("advanced %1").arg(position)); }
    void passedOver(const QByteArray &reason) override { add("passed " + QString::fromUtf8(reason)); }
    void stored(int mails) override { add(QStringLiteral("stored %1").arg(mails)); }
    void accountFinished(int account) override { add(QStringLiteral("finished %1").arg(account)); }
    // Keeps the failure in full for the checks, and records only the bare word in the event list.
    // A later failure replaces an earlier one.
    void failed(const ReceiveFailure &f) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        failure = f;
        events << QStringLiteral("failed");
    }
    QStringList all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    // Events that start with word.
    QStringList starting(const QString &word) { return all().filter(QRegularExpression(QLatin1Char('^') + word)); }

    // Stays empty until failed is called, so the tests use it to tell whether any step failed.
    std::optional<ReceiveFailure> failure;

private:
    // Steps report from the thread that onWorker starts, while the test thread reads through all,
    // so every change to events goes under the mutex.
    void add(const QString &event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events << event;
    }
    std::mutex mutex;
    QStringList events;
};

// Runs f on a thread of its own while this one serves the scripted server.
template <typename F> bool onWorker(F f)
{
    // The unique_ptr deletes the thread object when onWorker returns, on every path.
    std::unique_ptr<QThread> t(QThread::create(std::move(f)));
    t->start();
    QElapsedTimer waited;
    waited.start();
    // Polls with qWait rather than blocking, so this thread's event loop keeps running for the
    // scripted server. It gives up polling after 30000 ms.
    while (!t->isFinished() && waited.elapsed() < 30000)
        QTest::qWait(5);
    // Returns true only when the thread has finished. A worker still running after the polling
    // gets one more second before false is returned.
    return t->wait(1000);
}

} // namespace

class ReceiveStepsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void logInSaysWhy_data();
    void logInSaysWhy();
    void listAndDecideByUniqueIds();
    void anAccountFromStartToEnd();
    void aServerThatGivesUpIsAFailureOfItsOwn();
    void aRefusedBatchIsAStorageFailure();

private:
    // The steps of one account over the scripted server, with what they need around them.
    bool runAccount(ScriptedPop3 &script, RecordedReport &report, int batchSize = 100);
    QString server(const ScriptedPop3 &s) { return QStringLiteral("127.0.0.1:%1").arg(s.serverPort()); }

    // Each test gets a fresh folder from init, removed again in cleanup.
    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<DataModule> data; // made the database with our own tables
};

void ReceiveStepsTest::init()
{
    // Each test starts with this silence limit, and cleanup puts the defaults back. A limit one
    // test changes, such as maxLineBytes, therefore never reaches the next test.
    receiveLimits().silenceMillis = 5000;
    folder = std::make_unique<TempProgramFolder>();
    data = std::make_unique<DataModule>(folder->databasePath());
    QDir().mkpath(folder->file(QStringLiteral("mailbox")));
}

void ReceiveStepsTest::cleanup()
{
    receiveLimits() = ReceiveLimits();
    // The data module goes first, while the folder holding its database file still exists.
    data.reset();
    folder.reset();
}

bool ReceiveStepsTest::runAccount(ScriptedPop3 &script, RecordedReport &report, int batchSize)
{
    // Stays false unless the worker runs AccountRun to its end and the run itself succeeds.
    bool result = false;
    const MailAccount account{QStringLiteral("ann"), QStringLiteral("pw"), server(script), MailSecurity::None};
    const QString file = folder->databasePath(), dir = folder->file(QStringLiteral("mailbox"));
    const bool ended = onWorker([&] {
        // The worker opens a connection of its own on the same file, since Qt SQL connections
        // belong to the thread that made them.
        Database db;
        db.open(file);
        SeenMessages known = seenMessages(db);
        StoreQueue store(db, report);
        JobQueue parser;
        // Nothing ever sets stop, so the run goes until the account is done or fails.
        const std::atomic_bool stop{false};
        // Account index 0 is why the events read "started 0 ..." and "finished 0".
        RunContext run{db, known, parser, store, report, stop, {dir, file, batchSize}};
        result = AccountRun(run, 0, account).run();
    });
    return ended && result;
}

// A count of -1 marks a failed login; only those rows check kind and start. An empty start means
// the whole noEncryptionMessage text for that address.
void ReceiveStepsTest::logInSaysWhy_data()
{
    QTest::addColumn<bool>("refusePass");
    QTest::addColumn<int>("security");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("kind"); // ReceiveFailure::Kind when count is -1
    QTest::addColumn<QString>("start"); // of the message
    const int connect = int(ReceiveFailure::Kind::Connect);
    // Both scripted messages are counted after a good login.
    QTest::newRow("logged in") << false << int(MailSecurity::None) << true << 2 << 0 << QString();
    QTest::newRow("wrong password") << true << int(MailSecurity::None) << true << -1 << connect
                                    << QStringLiteral("Connect server failed!\n-ERR [AUTH] Authentication failed.");
    // The account asks for STARTTLS, which the scripted server does not offer, so logIn must
    // refuse to go on unencrypted.
    QTest::newRow("no STLS offered") << false << int(MailSecurity::StartTls) << true << -1
                                     << int(ReceiveFailure::Kind::NoEncryption) << QString();
    // No start row gives only the bare prefix; logIn must append a reason, which the size check
    // below requires.
    QTest::newRow("nobody listening") << false << int(MailSecurity::None) << false << -1 << connect
                                      << QStringLiteral("Connect server failed!\n");
}

void ReceiveStepsTest::logInSaysWhy()
{
    QFETCH(bool, refusePass);
    QFETCH(int, security);
    QFETCH(bool, listening);
    QFETCH(int, count);
    ScriptedPop3 script;
    script.refusePass = refusePass;
    script.messages << plainMessage(1) << plainMessage(2);
    const QString at = server(script);
    // Closing after reading the address keeps a real port in the address while nothing answers on
    // it.
    if (!listening)
        script.close();
    int got = 0;
    ReceiveFailure failure;
    failure.kind = ReceiveFailure::Kind::Memory; // a step that sets nothing shows
    QVERIFY(onWorker([&] {
        Pop3Client pop(at, QStringLiteral("ann"), QStringLiteral("pw"));
        pop.setSecurity(MailSecurity(security));
        got = logIn(pop, &failure);
    }));
    QCOMPARE(got, count);
    // Rows that logged in stop here; their failure is never filled in.
    if (count >= 0)
        return;
    QTEST(int(failure.kind), "kind");
    QVERIFY(failure.byServer());
    QFETCH(QString, start);
    if (start.isEmpty())
        start = noEncryptionMessage(at); // the choice's own words, whole
    QVERIFY2(failure.message().startsWith(start), qPrintable(failure.message()));
    // A message that is just "Connect server failed!\n" fails here, so every failure must say why.
    QVERIFY2(failure.message().size() > QStringLiteral("Connect server failed!\n").size(), "a reason is given");
}

void ReceiveStepsTest::listAndDecideByUniqueIds()
{
    // The same mailbox is listed once with UIDL answered and once without it.
    for (const bool uidl : {true, false}) {
        ScriptedPop3 script;
        script.uidl = uidl;
        for (int i = 1; i <= 4; ++i)
            script.messages << plainMessage(i);
        Mailbox box;
        QVERIFY(onWorker([&] {
            Pop3Client pop(server(script), QStringLiteral("ann"), QStringLiteral("pw"));
            pop.setSecurity(MailSecurity::None);
            ReceiveFailure failure;
            // The count that logIn returns tells listMailbox how many messages to list.
            box = listMailbox(pop, logIn(pop, &failure));
        }));
        QCOMPARE(box.numbers, (QList<int>{1, 2, 3, 4}));
        // Without UIDL no unique ids are known, so none can be matched below.
        QCOMPARE(box.uids.size(), uidl ? 4 : 0);
        int passed = 0;
        // With ids, u2 and u4 are already known, leaving messages 1 and 3 and counting 2 passed
        // over. Without ids every message stays undecided and none is passed over.
        const QList<int> todo = undecided(box, {QStringLiteral("u2"), QStringLiteral("u4")}, &passed);
        QCOMPARE(todo, uidl ? (QList<int>{1, 3}) : (QList<int>{1, 2, 3, 4}));
        QCOMPARE(passed, uidl ? 2 : 0);
    }
}

void ReceiveStepsTest::anAccountFromStartToEnd()
{
    // Pipelined, message 2 refused: two stored in batches of one, one passed over with the
    // server's reason, the account started first and finished last.
    ScriptedPop3 script;
    // Pipelined commands, no dropped first RETR, and RETR of message 2 answered with an error.
    script.pipelining = true;
    script.dropFirstRetr = false;
    script.refuseRetr = 2;
    for (int i = 1; i <= 3; ++i)
        script.messages << plainMessage(i);
    RecordedReport report;
    // A batch size of 1 makes each stored message its own batch, hence two "stored 1" events.
    QVERIFY(runAccount(script, report, 1));
    const QStringList events = report.all();
    QCOMPARE(events.first(), QStringLiteral("started 0 3"));
    QCOMPARE(events.last(), QStringLiteral("finished 0"));
    QCOMPARE(report.starting(QStringLiteral("stored")), (QStringList{"stored 1", "stored 1"}));
    QCOMPARE(report.starting(QStringLiteral("passed")), QStringList{"passed -ERR this message is locked"});
    QCOMPARE(report.starting(QStringLiteral("advanced")).last(), QStringLiteral("advanced 2"));
    QVERIFY(!report.failure);
    // Message 2 never reaches the table, so only s1 and s3 are joined.
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject) from mail")).toString(),
        QStringLiteral("s1,s3"));
}

void ReceiveStepsTest::aServerThatGivesUpIsAFailureOfItsOwn()
{
    // The 64 KB limit shows up in the failure's reason text below; cleanup restores the default.
    receiveLimits().maxLineBytes = 64 * 1024;
    ScriptedPop3 script;
    script.dropFirstRetr = false;
    script.garbageRetr = 2;
    for (int i = 1; i <= 3; ++i)
        script.messages << plainMessage(i);
    RecordedReport report;
    // The run reports failure as a whole, not just through the report.
    QVERIFY(!runAccount(script, report));
    QVERIFY(report.failure);
    QCOMPARE(report.failure->kind, ReceiveFailure::Kind::ServerGaveUp);
    QCOMPARE(report.failure->advice, QStringLiteral("The mail received so far is kept."));
    QVERIFY2(report.failure->reason.startsWith(QStringLiteral("The server sent a line longer than 64 KB")),
        qPrintable(report.failure->reason));
    QCOMPARE(report.failure->message(),
        QStringLiteral("Receiving stopped: %1\nThe mail received so far is kept.").arg(report.failure->reason));
    // An account that fails is never reported as finished.
    QVERIFY(report.starting(QStringLiteral("finished")).isEmpty());
    // Message 1 was stored before message 2 went wrong, and it stays.
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject) from mail")).toString(),
        QStringLiteral("s1")); // what came before is kept
}

void ReceiveStepsTest::aRefusedBatchIsAStorageFailure()
{
    // The trigger aborts every insert into mail with this text, which must reach the failure
    // message.
    data->database.exec(QStringLiteral(
        "create trigger refuse before insert on mail begin select raise(abort, 'the disk is full'); end"));
    const QString part = folder->file(QStringLiteral("mailbox/a.txt")),
                  later = folder->file(QStringLiteral("mailbox/b.txt"));
    // Empty files stand for the batches' part files, so the checks below can see whether they are
    // deleted.
    for (const QString &f : {part, later}) {
        QFile file(f);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    RecordedReport report;
    bool failed = false;
    QVERIFY(onWorker([&] {
        Database db;
        db.open(folder->databasePath());
        StoreQueue store(db, report);
        ReceivedMail first, second;
        first.msgid = QStringLiteral("<a@x>");
        first.partFiles << part;
        second.msgid = QStringLiteral("<b@x>");
        second.partFiles << later;
        {
            // Room for 100 mails, so only flush hands each one-mail batch to the store.
            Batch batch(store, QStringLiteral("ann@here"), 100);
            batch.add(first);
            batch.flush();
            store.wait();
            batch.add(second); // the run would end here; a batch handed over still cleans up
            batch.flush();
            store.wait();
        }
        // Read on the worker, while the store still exists.
        failed = store.failed();
    }));
    QVERIFY(failed);
    QVERIFY(report.failure);
    QCOMPARE(report.failure->kind, ReceiveFailure::Kind::Storage);
    QVERIFY(!report.failure->byServer());
    QVERIFY2(report.failure->message().contains(QStringLiteral("the disk is full")),
        qPrintable(report.failure->message()));
    // Both batches failed: nothing is reported stored, both part files are gone, and no message id
    // is recorded.
    QVERIFY(report.starting(QStringLiteral("stored")).isEmpty());
    QVERIFY(!QFile::exists(part));
    QVERIFY(!QFile::exists(later));
    QCOMPARE(data->database.scalar(QStringLiteral("select count(*) from mailid")).toInt(), 0);
}

// The test uses no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(ReceiveStepsTest)
#include "test_receive_steps.moc"
