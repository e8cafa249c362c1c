// The receive run, the e-mail panel and the account dialog against a real Dovecot server
// started on loopback, and a scripted server that drops a connection mid-message.
#include "accountsecurity.h"
#include "database.h"
#include "datamodule.h"
#include "dbgrid.h"
#include "dovecotserver.h"
#include "freshdata.h"
#include "mailaccountdialog.h"
#include "mailpanel.h"
#include "mailreceiver.h"
#include "mailstore.h"
#include "pop3client.h"
#include "progresswindow.h"
#include "readmail.h"
#include "scriptedpop3.h"
#include "secretstore.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

using namespace qm;
using namespace qmtest;

namespace {

QByteArray plainMessage(const QString &id, const QString &subject, const QString &body = QStringLiteral("hello"))
{
    QByteArray m = "From: Sender <s@example.org>\nSubject: " + subject.toUtf8() + "\n";
    if (!id.isEmpty())
        m += "Message-ID: " + id.toUtf8() + "\n";
    return m + "\n" + body.toUtf8() + "\n";
}

// A multipart/mixed message with boundary "b1": a plain text part that becomes the body, then
// three attachments, named by a Content-Type name, by a Content-Disposition filename and by
// nothing. attachmentsReceivedTwice expects the unnamed one stored as "text.tmp".
QByteArray multipartMessage(const QString &id)
{
    return "From: s@example.org\nSubject: parts\nMessage-ID: " + id.toUtf8()
        + "\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b1\n\n"
          "--b1\nContent-Type: text/plain\n\nsee attached\n"
          "--b1\nContent-Type: text/plain; name=\"a.txt\"\nContent-Transfer-Encoding: base64\n\nYWxwaGE=\n"
          "--b1\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"b.bin\"\n\nbeta\n"
          "--b1\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\nZ2FtbWE=\n"
          "--b1--\n";
}

} // namespace

// Each private slot is a test function run between init and cleanup; the ones with a _data
// companion run once per data row.
class MailReceiveTest : public QObject, qmtest::FreshData {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fiveMessagesTwoKnown();
    void sameIdTwiceAndMissingIds();
    void decidedMessagesAreNotAskedForAgain();
    void emptyMailboxThenNextAccount();
    void wrongPasswordOnSecondOfThree();
    void attachmentsReceivedTwice();
    void attachmentNamesStayInTheMailbox();
    void encodedBodies();
    void refusedTopInAPipeline_data();
    void refusedTopInAPipeline();
    void refusedWriteEndsTheRun_data();
    void refusedWriteEndsTheRun();
    void droppedRetrIsFetchedNextRun_data();
    void droppedRetrIsFetchedNextRun();
    void tlsWithCheckedCertificates();
    void receiveRefusedWhileRunning();
    void noAccountOpensTheDialog();
    void accountDialogKeepsPasswordsOutOfTheDatabase();
    void olderPasswordsMoveToTheStore();
    void lyingListIsOnlyAHint_data();
    void lyingListIsOnlyAHint();
    void slowOrEndlessServerEndsTheRun_data();
    void slowOrEndlessServerEndsTheRun();
    void cancelKeepsWhatCameWhole();
    void dotStuffingAndAnswersSplitAcrossReads_data();
    void dotStuffingAndAnswersSplitAcrossReads();
    void theRunSaysWhatItDid();
    void refusedRetrInThePipeline();
    void anAccountBeingEditedIsNeitherStoredNorMoved();

private:
    // Security None by default: the test servers offer no encryption unless made with TLS.
    void addAccount(const QString &user, const QString &password, const QString &pop,
        MailSecurity security = MailSecurity::None);
    // Clicks Receive and waits for the run to end.
    void receive();
    // The first column of the first row of a query, as an int, for the count queries.
    int count(const QString &sql) { return data->database.scalar(sql).toInt(); }

    std::unique_ptr<MemorySecretStore> secrets;
    std::unique_ptr<MailPanel> panel;
    std::unique_ptr<DovecotServer> server;
    QList<int> started, positions; // per account: its message count, the bar's last position
    // The last position seen in the current account. It is -1 until the first advanced signal, so
    // an account that never advances records -1.
    int lastPosition = -1;
};

void MailReceiveTest::init()
{
    // A fault shows in seconds, not after the half minute a real server is given.
    receiveLimits().silenceMillis = 5000;
    openFreshData();
    secrets = std::make_unique<MemorySecretStore>(true);
    SecretStore::install(secrets.get());
    panel = std::make_unique<MailPanel>(data.get());
    panel->show();
    started.clear();
    positions.clear();
    lastPosition = -1;
    // Recorded per account: the second argument is the account's message count, e.g. 5 in
    // fiveMessagesTwoKnown.
    connect(panel->receiver(), &MailReceiver::accountStarted, this, [this](int, int n) {
        started << n;
        // The progress window is up with its text while the account is received.
        QVERIFY(panel->progressWindow());
        QCOMPARE(panel->progressWindow()->objectName(), QStringLiteral("TprogressFrm"));
        QCOMPARE(panel->progressWindow()->findChild<QLabel *>(QStringLiteral("Label4"))->text(),
            QString::fromUtf8("It's receiving mails\xEF\xBC\x8CPlease wait...."));
    });
    // Every advance must already show in the progress window's position.
    connect(panel->receiver(), &MailReceiver::advanced, this, [this](int p) {
        QVERIFY(panel->progressWindow());
        QCOMPARE(panel->progressWindow()->position(), p);
        lastPosition = p;
    });
    connect(panel->receiver(), &MailReceiver::accountFinished, this, [this] {
        QVERIFY(!panel->progressWindow()); // gone with its account
        // The last position is kept per account, then reset for the next one.
        positions << lastPosition;
        lastPosition = -1;
    });
    // A fresh Dovecot that is not yet started. Each test adds its users and mail and then starts
    // it; tlsWithCheckedCertificates replaces it with one made with TLS.
    server = std::make_unique<DovecotServer>();
}

void MailReceiveTest::cleanup()
{
    // The limits are shared by every run, and some tests change slowWindowMillis and maxLineBytes.
    // They go back to the defaults, plus the short silence that init sets, before the next test.
    receiveLimits() = ReceiveLimits();
    receiveLimits().silenceMillis = 5000;
    // The panel, and the receiver with it, goes before the server it may still be talking to.
    panel.reset();
    server.reset();
    SecretStore::install(nullptr);
    closeFreshData();
    qunsetenv("QUILLMATE_EXTRA_CA");
}

void MailReceiveTest::addAccount(const QString &user, const QString &password, const QString &pop,
    MailSecurity security)
{
    // Every account gets an explicit security row, None unless given, so the plain test servers
    // are not refused for lacking STARTTLS.
    data->database.exec(QStringLiteral("insert into account (\"user\", pop, smtp) values (?, ?, '127.0.0.1')"),
        {user, pop});
    setAccountSecurity(data->database, data->database.lastInsertRowid(), security);
    // The password goes only to the secret store, keyed by user and POP3 server.
    secrets->write(accountSecretKey(user, pop), password);
    // Read again so the receive run, which walks the account query, sees the new row.
    data->accountQuery->reopen();
}

void MailReceiveTest::receive()
{
    QSignalSpy done(panel->receiver(), &MailReceiver::finished);
    // Button46 is the panel's Receive button; the spy is made before the click so a quick finished
    // signal is not missed.
    panel->findChild<QPushButton *>(QStringLiteral("Button46"))->click();
    // A click that starts no run is a failure, reported with whatever the panel showed instead.
    QVERIFY2(panel->receiver()->running(), qPrintable(ui->ui.messages.join(QLatin1Char('|'))));
    // Failed checks in this helper return only from it; the test that called it goes on, with the
    // failure already recorded.
    QVERIFY(done.wait(60000));
    QVERIFY(!panel->progressWindow());
    // Any error shown fails the test; tests that expect an error call panel->receive() and wait on
    // their own.
    QVERIFY2(ui->ui.errors.isEmpty(), qPrintable(ui->ui.errors.join(QLatin1Char('|'))));
}

void MailReceiveTest::fiveMessagesTwoKnown()
{
    server->addUser(QStringLiteral("ann"), QStringLiteral("pw1"));
    for (int i = 1; i <= 5; ++i)
        server->deliver(QStringLiteral("ann"),
            plainMessage(QStringLiteral("<m%1@x>").arg(i), QStringLiteral("s%1").arg(i)));
    QVERIFY2(server->start(), qPrintable(server->error()));
    addAccount(QStringLiteral("ann"), QStringLiteral("pw1"), server->server());
    // Two of the five ids count as received already, so only messages 1, 3 and 5 are stored.
    data->database.exec(QStringLiteral("insert into mailid values ('<m2@x>'), ('<m4@x>')"));
    auto *grid = panel->findChild<DBGrid *>(QStringLiteral("DBGrid10"));
    QVERIFY(grid);

    receive();
    // The count includes the known messages: 5 started, and the bar reaches 5 although only 3 were
    // stored.
    QCOMPARE(started, QList<int>{5});
    QCOMPARE(positions, QList<int>{5});
    QCOMPARE(count(QStringLiteral("select count(*) from mail where kind='0'")), 3);
    // 3 new ids plus the 2 that were seeded.
    QCOMPARE(count(QStringLiteral("select count(*) from mailid")), 5);
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject, ',') from mail")).toString(),
        QStringLiteral("s1,s3,s5"));
    // Each stored mail gets a date.
    QVERIFY(!data->database.scalar(QStringLiteral("select min(date) from mail")).toString().isEmpty());
    QCOMPARE(data->database.scalar(QStringLiteral("select content from mail limit 1")).toString(),
        QStringLiteral("hello\r\n"));
    QCOMPARE(grid->model()->rowCount(), 3); // shown without any further step
    // With one account, the query ends on its first row.
    QCOMPARE(data->accountQuery->recNo(), 0);
    QCOMPARE(ui->ui.messages, QStringList());

    receive(); // all known now
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 3);
    // The bar reaches 5 again, though nothing is stored.
    QCOMPARE(positions, (QList<int>{5, 5}));
}

void MailReceiveTest::sameIdTwiceAndMissingIds()
{
    server->addUser(QStringLiteral("ann"), QStringLiteral("pw1"));
    server->deliver(QStringLiteral("ann"), plainMessage(QStringLiteral("<same@x>"), QStringLiteral("first")));
    // A different message that carries the same Message-ID is a message of its own; the
    // same message delivered again is not.
    server->deliver(QStringLiteral("ann"), plainMessage(QStringLiteral("<same@x>"), QStringLiteral("second")));
    server->deliver(QStringLiteral("ann"), plainMessage(QStringLiteral("<same@x>"), QStringLiteral("first")));
    // Messages without a Message-ID are each kept as a mail of their own.
    server->deliver(QStringLiteral("ann"), plainMessage(QString(), QStringLiteral("no id one")));
    server->deliver(QStringLiteral("ann"), plainMessage(QString(), QStringLiteral("no id two")));
    QVERIFY2(server->start(), qPrintable(server->error()));
    addAccount(QStringLiteral("ann"), QStringLiteral("pw1"), server->server());
    receive();
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject, ',') from mail")).toString(),
        QStringLiteral("first,second,no id one,no id two"));
    // Four rows hold three distinct values: "first" and "second" share "<same@x>", and each
    // message without an id gets a non-empty value of its own.
    QCOMPARE(count(QStringLiteral("select count(distinct msgid) from mailid")), 3);
    QCOMPARE(count(QStringLiteral("select count(*) from mailid where msgid = ''")), 0);
    // A second run stores nothing new and adds no id.
    receive();
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 4);
    QCOMPARE(count(QStringLiteral("select count(*) from mailid")), 4);
}

void MailReceiveTest::decidedMessagesAreNotAskedForAgain()
{
    // The headers asked for in each session, as the server logs them when it ends.
    const auto tops = [this] {
        // Dovecot writes one "Logged out top=N/..." line per session, where N is the number of TOP
        // commands it answered.
        static const QRegularExpression logout(QStringLiteral("Logged out top=(\\d+)/"));
        QList<int> counts;
        for (auto it = logout.globalMatch(QString::fromUtf8(server->log())); it.hasNext();)
            counts << it.next().captured(1).toInt();
        return counts;
    };
    const QString ann = QStringLiteral("ann");
    server->addUser(ann, QStringLiteral("pw1"));
    server->deliver(ann, plainMessage(QStringLiteral("<k1@x>"), QStringLiteral("s1")));
    server->deliver(ann, plainMessage(QString(), QStringLiteral("no id")));
    server->deliver(ann, plainMessage(QStringLiteral("<k1@x>"), QStringLiteral("s1"))); // the same message again
    QVERIFY2(server->start(), qPrintable(server->error()));
    addAccount(ann, QStringLiteral("pw1"), server->server());
    receive();
    // QTRY, because the logout line may reach the log only after the run has finished.
    QTRY_COMPARE(tops(), QList<int>{3});
    receive();
    // In the second session all three messages are known, including the repeated one and the one
    // without an id, so not even their headers are asked for.
    QTRY_COMPARE(tops(), (QList<int>{3, 0}));
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from mailid")), 2);
    // The bar counts all three messages in both runs.
    QCOMPARE(positions, (QList<int>{3, 3}));

    server->deliver(ann, plainMessage(QStringLiteral("<k2@x>"), QStringLiteral("later")));
    receive();
    // Only the newly delivered fourth message has its headers asked for.
    QTRY_COMPARE(tops(), (QList<int>{3, 0, 1}));
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject) from mail")).toString(),
        QStringLiteral("s1,no id,later"));
    QCOMPARE(positions, (QList<int>{3, 3, 4}));
}

void MailReceiveTest::emptyMailboxThenNextAccount()
{
    server->addUser(QStringLiteral("empty"), QStringLiteral("pw"));
    server->addUser(QStringLiteral("bob"), QStringLiteral("pw"));
    server->deliver(QStringLiteral("bob"), plainMessage(QStringLiteral("<b@x>"), QStringLiteral("for bob")));
    QVERIFY2(server->start(), qPrintable(server->error()));
    addAccount(QStringLiteral("empty"), QStringLiteral("pw"), server->server());
    addAccount(QStringLiteral("bob"), QStringLiteral("pw"), server->server());
    receive();
    // The empty account still starts, with 0, and the run goes on to the next account.
    QCOMPARE(started, (QList<int>{0, 1}));
    QCOMPARE(positions, (QList<int>{0, 1}));
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 1);
    QCOMPARE(data->accountQuery->recNo(), 1); // the run ends on the last account
}

void MailReceiveTest::wrongPasswordOnSecondOfThree()
{
    for (const char *u : {"one", "two", "three"}) {
        server->addUser(QString::fromLatin1(u), QStringLiteral("right"));
        server->deliver(QString::fromLatin1(u),
            plainMessage(QStringLiteral("<%1@x>").arg(QLatin1String(u)), QString::fromLatin1(u)));
    }
    QVERIFY2(server->start(), qPrintable(server->error()));
    addAccount(QStringLiteral("one"), QStringLiteral("right"), server->server());
    // The second account's password is wrong.
    addAccount(QStringLiteral("two"), QStringLiteral("wrong"), server->server());
    addAccount(QStringLiteral("three"), QStringLiteral("right"), server->server());
    receive();
    // The Part's words, then the server's own reason.
    QCOMPARE(ui->ui.messages.size(), 1);
    QVERIFY2(ui->ui.messages[0].startsWith(QStringLiteral("Connect server failed!\n-ERR"))
            && ui->ui.messages[0].contains(QStringLiteral("Authentication failed")),
        qPrintable(ui->ui.messages[0]));
    // Only the first account's mail is stored. started holds only that account, so the failing
    // account never reached accountStarted and the third was not tried.
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject) from mail")).toString(),
        QStringLiteral("one"));
    QCOMPARE(started, QList<int>{1});
}

void MailReceiveTest::attachmentsReceivedTwice()
{
    server->addUser(QStringLiteral("ann"), QStringLiteral("pw"));
    server->deliver(QStringLiteral("ann"), multipartMessage(QStringLiteral("<p1@x>")));
    QVERIFY2(server->start(), qPrintable(server->error()));
    addAccount(QStringLiteral("ann"), QStringLiteral("pw"), server->server());
    receive();
    // A second message with the same attachment names, received in a later run.
    server->deliver(QStringLiteral("ann"), multipartMessage(QStringLiteral("<p2@x>")));
    receive();
    // Each mail keeps its parts under their own names in a folder of its own.
    const QDir box(folder->file(QStringLiteral("data/mailbox")));
    // No loose files: every attachment sits inside its mail's own folder.
    QCOMPARE(box.entryList(QDir::Files), QStringList());
    const QStringList folders = box.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(folders.size(), 2);
    for (const QString &f : folders)
        QCOMPARE(QDir(box.filePath(f)).entryList(QDir::Files, QDir::Name), (QStringList{"a.txt", "b.bin", "text.tmp"}));
    for (int row = 1; row <= 2; ++row) {
        // The stored attachment texts of mail row 1 and row 2; each names a file that
        // attachmentFile resolves inside the mailbox.
        const QStringList texts = storedAttachmentTexts(data->database, row);
        QCOMPARE(texts.size(), 3);
        auto read = [&](int i) {
            QFile f(attachmentFile(texts[i], box.path()));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        QCOMPARE(read(0), QByteArray("alpha"));
        QCOMPARE(read(1), QByteArray("beta"));
        QCOMPARE(read(2), QByteArray("gamma"));
        // The body lists each extracted file after the text part, with CRLF line ends.
        QCOMPARE(data->database.scalar(QStringLiteral("select content from mail where rowid = ?"), {row}).toString(),
            QStringLiteral("see attached\r\n\r\nFile \"a.txt\" extracted\r\n\r\nFile \"b.bin\" extracted\r\n"
                           "\r\nFile \"text.tmp\" extracted\r\n"));
    }
    // The two mails point at different files although the attachment names are the same.
    QVERIFY(storedAttachmentTexts(data->database, 1) != storedAttachmentTexts(data->database, 2));
}

void MailReceiveTest::attachmentNamesStayInTheMailbox()
{
    server->addUser(QStringLiteral("ann"), QStringLiteral("pw"));
    // One attachment name climbs up with "../../", and another is an absolute path to a hidden
    // file.
    server->deliver(QStringLiteral("ann"),
        "Subject: evil\nMessage-ID: <e@x>\nContent-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: "
        "text/plain\n\n"
        "hi\n--b\nContent-Type: text/plain\nContent-Disposition: attachment; filename=\"../../x\"\n\npayload\n"
        "--b\nContent-Type: text/plain; name=\"/tmp/.quillmate-abs\"\n\npayload\n--b--\n");
    // Without a mailbox folder the message is passed over and fetched again later.
    QVERIFY(QDir(folder->file(QStringLiteral("data/mailbox"))).removeRecursively());
    QVERIFY2(server->start(), qPrintable(server->error()));
    addAccount(QStringLiteral("ann"), QStringLiteral("pw"), server->server());
    receive();
    // Nothing stored and no id kept, so the message is fetched again in the next run; the bar did
    // not move.
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from mailid")), 0);
    QCOMPARE(positions, QList<int>{0});

    // With the folder back, the second run stores the message.
    QVERIFY(QDir(folder->path()).mkpath(QStringLiteral("data/mailbox")));
    receive();
    const QDir box(folder->file(QStringLiteral("data/mailbox")));
    const QStringList folders = box.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    // QDir::Hidden would list a kept leading dot. The names are cut to their last part without it,
    // "x" and "quillmate-abs", inside the mail's folder.
    QCOMPARE(QDir(box.filePath(folders.first())).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList{"quillmate-abs", "x"}));
    // Nothing was written outside the mailbox, neither above it nor at the absolute path.
    QVERIFY(!QFileInfo::exists(folder->file(QStringLiteral("x"))));
    QVERIFY(!QFileInfo::exists(folder->file(QStringLiteral("data/x"))));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/.quillmate-abs")));
}

void MailReceiveTest::encodedBodies()
{
    server->addUser(QStringLiteral("ann"), QStringLiteral("pw"));
    // Encoded words in From and Subject, and a quoted-printable ISO-8859-1 body with a soft line
    // break ("=" at the end of a line).
    server->deliver(QStringLiteral("ann"),
        "From: =?ISO-8859-1?Q?Ren=E9?= <r@x>\nSubject: =?UTF-8?B?5L2g?= =?UTF-8?B?5aW9?=\nMessage-ID: <q@x>\n"
        "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\ncaf=E9=\n "
        "noir\n");
    // A base64 body in UTF-8.
    server->deliver(QStringLiteral("ann"),
        "Subject: b64\nMessage-ID: <b@x>\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: "
        "base64\n\n"
        "8J+YgCBzbWlsZQ==\n");
    QVERIFY2(server->start(), qPrintable(server->error()));
    addAccount(QStringLiteral("ann"), QStringLiteral("pw"), server->server());
    receive();
    const QVariant from = data->database.scalar(QStringLiteral("select \"from\" from mail where rowid = 1"));
    QCOMPARE(from.toString(), QString::fromUtf8("René <r@x>"));
    QCOMPARE(data->database.scalar(QStringLiteral("select subject from mail where rowid = 1")).toString(),
        QString::fromUtf8("你好"));
    // The soft break joins the two lines, and the stored text is UTF-8 with a CRLF end.
    QCOMPARE(data->database.scalar(QStringLiteral("select content from mail where rowid = 1")).toString(),
        QString::fromUtf8("café noir\r\n"));
    QCOMPARE(data->database.scalar(QStringLiteral("select content from mail where rowid = 2")).toString(),
        QString::fromUtf8("😀 smile\r\n"));
}

void MailReceiveTest::refusedTopInAPipeline_data()
{
    QTest::addColumn<bool>("uidl");
    QTest::addColumn<QList<int>>("retrievedAgain");
    QTest::addColumn<bool>("headersAgain");
    // Without unique ids, only the one without headers comes again.
    QTest::newRow("no unique ids") << false << QList<int>{2} << true;
    // With them, every message was decided: the second run asks for nothing.
    QTest::newRow("unique ids") << true << QList<int>{} << false;
}

void MailReceiveTest::refusedTopInAPipeline()
{
    // The message without headers comes whole and decides on the one after it with its id.
    QFETCH(bool, uidl);
    QFETCH(QList<int>, retrievedAgain);
    QFETCH(bool, headersAgain);
    // With pipelining, ScriptedPop3 holds TOP answers until the last message's TOP is asked for,
    // the refused one included.
    ScriptedPop3 script;
    script.uidl = uidl;
    script.pipelining = true;
    script.dropFirstRetr = false;
    // TOP 2 gets "-ERR", so message 2 is judged by its whole text instead.
    script.refuseTop = 2;
    script.messages << plainMessage(QStringLiteral("<a@x>"), QStringLiteral("s1"))
                    << plainMessage(QStringLiteral("<b@x>"), QStringLiteral("s2"))
                    << plainMessage(QStringLiteral("<b@x>"), QStringLiteral("s2")) // the same message again
                    << plainMessage(QStringLiteral("<c@x>"), QStringLiteral("s4"));
    addAccount(QStringLiteral("ann"), QStringLiteral("pw"), QStringLiteral("127.0.0.1:%1").arg(script.serverPort()));
    receive();
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject) from mail")).toString(),
        QStringLiteral("s1,s2,s4"));
    QCOMPARE(count(QStringLiteral("select count(*) from mailid")), 3);
    // The bar counts all four messages, the known third one included.
    QCOMPARE(positions, QList<int>{4});
    QCOMPARE(script.retrieved, (QList<int>{1, 2, 4})); // the known one is not fetched whole
    script.retrieved.clear();
    script.topped.clear();
    receive();
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 3);
    QCOMPARE(count(QStringLiteral("select count(*) from mailid")), 3);
    // Without unique ids, the message whose headers were refused is fetched whole again but not
    // stored twice; with them, no TOP or RETR is sent at all.
    QCOMPARE(script.retrieved, retrievedAgain);
    QCOMPARE(!script.topped.isEmpty(), headersAgain);
    QCOMPARE(positions, (QList<int>{4, 4}));
}

void MailReceiveTest::refusedWriteEndsTheRun_data()
{
    QTest::addColumn<bool>("uidl");
    QTest::newRow("no unique ids") << false;
    QTest::newRow("unique ids") << true;
}

void MailReceiveTest::refusedWriteEndsTheRun()
{
    // Batches of one: the first is committed, the second refused, the third never written.
    QFETCH(bool, uidl);
    ScriptedPop3 script;
    script.uidl = uidl;
    script.pipelining = true;
    script.dropFirstRetr = false;
    for (int i = 1; i <= 3; ++i)
        script.messages << plainMessage(QStringLiteral("<%1@x>").arg(i), QStringLiteral("s%1").arg(i));
    addAccount(QStringLiteral("ann"), QStringLiteral("pw"), QStringLiteral("127.0.0.1:%1").arg(script.serverPort()));
    // The database refuses the insert of the second message with the given reason, as a failed
    // write would.
    data->database.exec(QStringLiteral("create trigger refuse before insert on mail when new.subject = 's2' "
                                       "begin select raise(abort, 'the disk is full'); end"));
    // One message per committed batch, so message 1 is saved before message 2 fails.
    panel->receiver()->batchSize = 1;
    QSignalSpy done(panel->receiver(), &MailReceiver::finished);
    // Called directly rather than through receive(), which fails on any shown error.
    panel->receive();
    QVERIFY(done.wait(60000));
    QVERIFY(!panel->progressWindow());
    QCOMPARE(ui->ui.errors.size(), 1);
    QVERIFY2(ui->ui.errors.first().contains(QStringLiteral("the disk is full")), qPrintable(ui->ui.errors.first()));
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject) from mail")).toString(),
        QStringLiteral("s1"));
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(msgid) from mailid")).toString(),
        QStringLiteral("<1@x>")); // no id without its mail
    // The first message's unique id is kept only when the server gave ids; the unwritten messages
    // keep none.
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(uidl) from mailuidl")).toString(),
        uidl ? QStringLiteral("u1") : QString());
    ui->ui.clear();
    data->database.exec(QStringLiteral("drop trigger refuse"));
    // With the trigger gone, the next run fetches and stores the two messages that were left.
    receive();
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject) from mail")).toString(),
        QStringLiteral("s1,s2,s3"));
    // Each stored message has its unique id, or none are kept when the server gives no UIDL.
    QCOMPARE(count(QStringLiteral("select count(*) from mailuidl")), uidl ? 3 : 0);
}

void MailReceiveTest::droppedRetrIsFetchedNextRun_data()
{
    QTest::addColumn<bool>("pipelining");
    QTest::addColumn<bool>("uidl");
    QTest::newRow("one command at a time") << false << false;
    QTest::newRow("pipelined") << true << false;
    // The message cut off is not remembered with the one stored beside it.
    QTest::newRow("one command at a time, unique ids") << false << true;
    QTest::newRow("pipelined, unique ids") << true << true;
}

void MailReceiveTest::droppedRetrIsFetchedNextRun()
{
    QFETCH(bool, pipelining);
    QFETCH(bool, uidl);
    ScriptedPop3 script;
    script.pipelining = pipelining;
    script.uidl = uidl;
    // A 4000-byte body, so the dropped half of the answer cuts into the body.
    script.messages << plainMessage(QStringLiteral("<d1@x>"), QStringLiteral("dropped"),
        QString(4000, QLatin1Char('z')))
                    << plainMessage(QStringLiteral("<d2@x>"), QStringLiteral("whole"));
    addAccount(QStringLiteral("ann"), QStringLiteral("pw"), QStringLiteral("127.0.0.1:%1").arg(script.serverPort()));
    // The server aborts halfway through RETR 1 (dropFirstRetr is true by default); message 2 still
    // arrives.
    receive();
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject) from mail")).toString(),
        QStringLiteral("whole"));
    QCOMPARE(count(QStringLiteral("select count(*) from mailid")), 1);
    QCOMPARE(positions, QList<int>{1}); // the dropped message does not advance the bar
    script.topped.clear();
    // With unique ids, message 2 is known, so only TOP 1 is asked. lastTop = 1 makes that TOP
    // release the held answers instead of waiting for a TOP 2 that never comes.
    if (uidl)
        script.lastTop = 1; // the stored one is asked for nothing
    receive();
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject) from mail")).toString(),
        QStringLiteral("whole,dropped"));
    // 4000 bytes of 'z' plus the stored CRLF.
    QCOMPARE(data->database.scalar(QStringLiteral("select length(content) from mail where rowid = 2")).toInt(), 4002);
    QCOMPARE(script.topped, (uidl ? QList<int>{1} : QList<int>{1, 2}));
    // One per run that asked for both: TOP 1 went before TOP 2 was answered.
    QCOMPARE(script.heldTops, pipelining ? (uidl ? 1 : 2) : 0);
    QCOMPARE(positions, (QList<int>{1, 2}));
    script.topped.clear();
    receive(); // nothing new; with unique ids, the one fetched again is remembered now
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 2);
    // RETR 1 and 2 in the first run, RETR 1 again in the second, none in the third.
    QCOMPARE(script.retrieved.size(), 3);
    // Without unique ids, both messages' headers are asked for in every run, and then both are
    // found to be known.
    QCOMPARE(script.topped, (uidl ? QList<int>{} : QList<int>{1, 2}));
}

void MailReceiveTest::tlsWithCheckedCertificates()
{
    // This Dovecot offers STLS with a certificate of the test's own.
    server = std::make_unique<DovecotServer>(true);
    server->addUser(QStringLiteral("ann"), QStringLiteral("pw"));
    server->deliver(QStringLiteral("ann"), plainMessage(QStringLiteral("<t@x>"), QStringLiteral("secure")));
    QVERIFY2(server->start(), qPrintable(server->error()));
    // STARTTLS is chosen explicitly, and the server does offer it.
    addAccount(QStringLiteral("ann"), QStringLiteral("pw"), server->server(), MailSecurity::StartTls);
    // The test's own certificate is not trusted by the system: the run refuses it.
    receive();
    QCOMPARE(ui->ui.messages.size(), 1);
    // The run reports the certificate fault under "Connect server failed!" and stores nothing.
    QVERIFY2(ui->ui.messages[0].startsWith(QStringLiteral("Connect server failed!\nSSL certificate problem")),
        qPrintable(ui->ui.messages[0]));
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 0);

    ui->ui.clear();
    // With the test's CA given through this variable, the same account now connects.
    qputenv("QUILLMATE_EXTRA_CA", server->caFile().toLocal8Bit());
    receive();
    QCOMPARE(ui->ui.messages, QStringList());
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 1);
}

void MailReceiveTest::receiveRefusedWhileRunning()
{
    ScriptedPop3 script; // served by this thread's event loop: the run waits until it turns
    script.dropFirstRetr = false;
    script.messages << plainMessage(QStringLiteral("<r@x>"), QStringLiteral("r"));
    addAccount(QStringLiteral("ann"), QStringLiteral("pw"), QStringLiteral("127.0.0.1:%1").arg(script.serverPort()));
    QSignalSpy done(panel->receiver(), &MailReceiver::finished);
    auto *button = panel->findChild<QPushButton *>(QStringLiteral("Button46"));
    button->click();
    // Still running at the second click: the scripted server lives on this thread, so the run
    // cannot get its answers before the test lets the event loop turn in done.wait.
    QVERIFY(panel->receiver()->running());
    button->click();
    // The second click starts nothing and only says so.
    QCOMPARE(ui->ui.messages, QStringList{QStringLiteral("Mail is being received. Please wait.")});
    QVERIFY(done.wait(60000));
    // The first run ends normally with its one message.
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 1);
}

void MailReceiveTest::noAccountOpensTheDialog()
{
    auto *dialog = panel->accountDialog();
    // Runs once an event loop turns. The later check that the dialog is hidden holds only if the
    // click returns after the dialog has closed, so this runs inside the dialog's own loop, checks
    // that it is shown and closes it.
    QTimer::singleShot(0, dialog, [dialog] {
        QVERIFY(dialog->isVisible());
        dialog->reject();
    });
    panel->findChild<QPushButton *>(QStringLiteral("Button46"))->click();
    // With the dialog cancelled, no run is started.
    QVERIFY(!panel->receiver()->running());
    QVERIFY(!dialog->isVisible());
}

void MailReceiveTest::accountDialogKeepsPasswordsOutOfTheDatabase()
{
    // A user name that contains "@".
    server->addUser(QStringLiteral("kim@example.org"), QStringLiteral("s3cret"));
    server->deliver(QStringLiteral("kim@example.org"), plainMessage(QStringLiteral("<k@x>"), QStringLiteral("k")));
    QVERIFY2(server->start(), qPrintable(server->error()));
    auto *d = panel->accountDialog();
    d->show();
    auto edit = [d](const char *name) { return d->findChild<QLineEdit *>(QString::fromLatin1(name)); };
    auto click = [d](const char *name) { d->findChild<QPushButton *>(QString::fromLatin1(name))->click(); };
    click("newButton");
    QTest::keyClicks(edit("userEdit"), QStringLiteral("kim@example.org"));
    QTest::keyClicks(edit("popEdit"), server->server());
    QTest::keyClicks(edit("smtpEdit"), QStringLiteral("127.0.0.1"));
    auto *security = d->findChild<QComboBox *>(QStringLiteral("securityBox"));
    security->setCurrentIndex(security->findText(QStringLiteral("None"))); // this Dovecot offers no STLS
    click("saveButton"); // the password is still empty
    // Save with an empty field shows the empty-field text and writes no row.
    QCOMPARE(ui->ui.messages, QStringList{MailAccountDialog::emptyFieldText()});
    QCOMPARE(count(QStringLiteral("select count(*) from account")), 0);
    QTest::keyClicks(edit("passwordEdit"), QStringLiteral("s3cret"));
    click("saveButton");
    QCOMPARE(count(QStringLiteral("select count(*) from account")), 1);
    // The password column stays empty or null; the password exists only in the store.
    QCOMPARE(count(QStringLiteral("select count(*) from account where coalesce(\"password\", '') <> ''")), 0);
    QCOMPARE(secrets->read(accountSecretKey(QStringLiteral("kim@example.org"), server->server())),
        QStringLiteral("s3cret"));
    d->hide();

    // A later start: a new data module on the same file, the password from the store.
    panel.reset();
    // A new panel on a data module reopened from the same file, as at a later start of the
    // program.
    panel = std::make_unique<MailPanel>(&reopenData());
    auto *d2 = panel->accountDialog();
    d2->show();
    // The field is filled from the store and hidden by the password echo mode.
    QCOMPARE(d2->findChild<QLineEdit *>(QStringLiteral("passwordEdit"))->text(), QStringLiteral("s3cret"));
    QCOMPARE(d2->findChild<QLineEdit *>(QStringLiteral("passwordEdit"))->echoMode(), QLineEdit::Password);
    // Edit and Save straight away: the shown password counts as filled.
    d2->findChild<QPushButton *>(QStringLiteral("editButton"))->click();
    d2->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
    // The list still holds only the complaint from the first Save, since ui was not cleared: the
    // second Save added none.
    QCOMPARE(ui->ui.messages, QStringList{MailAccountDialog::emptyFieldText()});
    d2->hide();
    ui->ui.clear();
    QSignalSpy done(panel->receiver(), &MailReceiver::finished);
    // The run logs in with the stored password and fetches the one mail.
    panel->receive();
    QVERIFY(done.wait(60000));
    QCOMPARE(ui->ui.messages, QStringList());
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 1);
}

void MailReceiveTest::olderPasswordsMoveToTheStore()
{
    // Two accounts from before the store: 'a' with a password in the table, 'b' with an empty one.
    data->database.exec(QStringLiteral(
        "insert into account (\"user\", \"password\", pop, smtp) values ('a', 'pa', 'h1', 's'), ('b', '', 'h2', 's')"));
    moveAccountPasswordsToStore(data.get());
    // The move empties the column and puts a's password in the store; an empty password makes no
    // entry.
    QCOMPARE(count(QStringLiteral("select count(*) from account where \"password\" <> ''")), 0);
    QCOMPARE(secrets->read(accountSecretKey(QStringLiteral("a"), QStringLiteral("h1"))), QStringLiteral("pa"));
    QVERIFY(!secrets->contains(accountSecretKey(QStringLiteral("b"), QStringLiteral("h2"))));

    // A store that keeps them only in memory: the table stays the lasting copy.
    MemorySecretStore memoryOnly(false);
    // Installed in place of the test's store for this part only, and put back at the end.
    SecretStore::install(&memoryOnly);
    data->database.exec(QStringLiteral("update account set \"password\" = 'pb' where \"user\" = 'b'"));
    moveAccountPasswordsToStore(data.get());
    // With a store that would lose it, the password stays in the table.
    QCOMPARE(count(QStringLiteral("select count(*) from account where \"password\" = 'pb'")), 1);
    SecretStore::install(secrets.get());
}

// QTEST_MAIN only defines main. The test functions defined below are already declared in the
// class, so their place in the file does not matter.
QTEST_MAIN(MailReceiveTest)
#include "test_mail_receive.moc"

void MailReceiveTest::lyingListIsOnlyAHint_data()
{
    QTest::addColumn<bool>("pipelining");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("passedOver");
    // Sizes count differently on some servers; a message is whole when its "." came.
    for (const bool p : {false, true}) {
        const char *mode = p ? "pipelined" : "one at a time";
        // addRow formats the row name, e.g. "pipelined: sizes larger than sent".
        QTest::addRow("%s: sizes larger than sent", mode)
            << p << QByteArray("1 99999\r\n2 5000000\r\n") << "s1,s2" << 0;
        QTest::addRow("%s: sizes smaller than sent", mode) << p << QByteArray("1 3\r\n2 4\r\n") << "s1,s2" << 0;
        // Reserved as given, these sizes and counts ran the program out of memory.
        QTest::addRow("%s: a size past all memory", mode)
            << p << QByteArray("1 900000000000000\r\n2 10\r\n") << "s1,s2" << 0;
        // Message number 2000000000 has no message on this server, which answers "-ERR unknown"
        // for it. It is the one passed over, and it is reported.
        QTest::addRow("%s: a number past all memory", mode)
            << p << QByteArray("1 50\r\n2 5\r\n2000000000 5\r\n") << "s1,s2" << 1;
        // A line without numbers, a negative number, a repeated number and a size that is not a
        // number must not stop the two real messages.
        QTest::addRow("%s: lines that are no message", mode)
            << p << QByteArray("garbage\r\n-5 7\r\n1 50\r\n1 60\r\n2 x\r\n") << "s1,s2" << 0;
    }
}

void MailReceiveTest::lyingListIsOnlyAHint()
{
    QFETCH(bool, pipelining);
    QFETCH(QByteArray, list);
    QFETCH(QString, stored);
    QFETCH(int, passedOver);
    ScriptedPop3 script;
    script.pipelining = pipelining;
    script.dropFirstRetr = false;
    script.listAnswer = list;
    script.messages << plainMessage(QStringLiteral("<l1@x>"), QStringLiteral("s1"), QString(300, QLatin1Char('a')))
                    << plainMessage(QStringLiteral("<l2@x>"), QStringLiteral("s2"));
    addAccount(QStringLiteral("ann"), QStringLiteral("pw"), QStringLiteral("127.0.0.1:%1").arg(script.serverPort()));
    receive();
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject) from mail")).toString(), stored);
    // 300 'a' characters plus the stored CRLF, whatever size LIST claimed.
    QCOMPARE(data->database.scalar(QStringLiteral("select length(content) from mail where subject = 's1'")).toInt(),
        302);
    // The receiver's summary counts the messages passed over, and one shown message reports them.
    QCOMPARE(panel->receiver()->summary().passedOver, passedOver);
    QCOMPARE(ui->ui.messages.size(), passedOver ? 1 : 0);
}

void MailReceiveTest::slowOrEndlessServerEndsTheRun_data()
{
    QTest::addColumn<bool>("pipelining");
    QTest::addColumn<bool>("trickle");
    QTest::addColumn<QString>("reason");
    for (const bool p : {false, true}) {
        const char *mode = p ? "pipelined" : "one at a time";
        // At one byte every 100 ms, the server sends 10 bytes a second.
        QTest::addRow("%s: one byte at a time", mode) << p << true << "less than 1024 bytes a second";
        // 4 MiB without a line end, in 64 KiB writes.
        QTest::addRow("%s: no line end", mode) << p << false << "without a line end";
    }
}

void MailReceiveTest::slowOrEndlessServerEndsTheRun()
{
    QFETCH(bool, pipelining);
    QFETCH(bool, trickle);
    QFETCH(QString, reason);
    // Speed is judged over one second instead of the default window.
    receiveLimits().slowWindowMillis = 1000;
    // A line longer than 256 KiB is too long: the fifth 64 KiB write of the endless line crosses
    // the limit.
    receiveLimits().maxLineBytes = 256 * 1024;
    ScriptedPop3 script;
    script.pipelining = pipelining;
    script.dropFirstRetr = false;
    (trickle ? script.trickleRetr : script.garbageRetr) = 2;
    for (int i = 1; i <= 3; ++i)
        script.messages << plainMessage(QStringLiteral("<e%1@x>").arg(i), QStringLiteral("s%1").arg(i));
    addAccount(QStringLiteral("ann"), QStringLiteral("pw"), QStringLiteral("127.0.0.1:%1").arg(script.serverPort()));
    receive();
    // What came before is kept; the run ends with the reason instead of waiting for ever.
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject) from mail")).toString(),
        QStringLiteral("s1"));
    QCOMPARE(ui->ui.messages.size(), 1);
    QVERIFY2(ui->ui.messages[0].startsWith(QStringLiteral("Receiving stopped: "))
            && ui->ui.messages[0].contains(reason),
        qPrintable(ui->ui.messages[0]));
    // When pipelined, RETR 3 may have gone out before the fault showed; one command at a time, it
    // must not.
    QVERIFY(!script.retrieved.contains(3) || pipelining); // nothing asked for after the fault
}

void MailReceiveTest::cancelKeepsWhatCameWhole()
{
    // Both modes run in one test function; tables and ui are emptied at the end of each pass.
    for (const bool pipelining : {false, true}) {
        ScriptedPop3 script;
        script.pipelining = pipelining;
        script.dropFirstRetr = false;
        script.trickleRetr = 2; // slow, but fast enough for the default limits
        script.messages << plainMessage(QStringLiteral("<c1@x>"), QStringLiteral("whole"))
                        << plainMessage(QStringLiteral("<c2@x>"), QStringLiteral("slow"));
        // Each pass has its own server on its own port, so the previous pass's account is
        // replaced.
        data->database.exec(QStringLiteral("delete from account"));
        addAccount(QStringLiteral("ann"), QStringLiteral("pw"),
            QStringLiteral("127.0.0.1:%1").arg(script.serverPort()));
        QSignalSpy done(panel->receiver(), &MailReceiver::finished);
        panel->receive();
        // Waits until RETR 2 has been asked, so the cancel comes while message 2 is still
        // trickling in.
        QTRY_VERIFY(script.retrieved.contains(2));
        QVERIFY(panel->progressWindow());
        auto *cancel = panel->progressWindow()->findChild<QPushButton *>(QStringLiteral("cancelButton"));
        QVERIFY(cancel && cancel->isVisible());
        cancel->click();
        // Cancel must end the run well within 5 seconds.
        QVERIFY(done.wait(5000));
        QVERIFY(!panel->progressWindow());
        QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject) from mail")).toString(),
            QStringLiteral("whole"));
        QVERIFY2(ui->ui.messages.isEmpty(), qPrintable(ui->ui.messages.join(QLatin1Char('|'))));
        // Cancel is no error: nothing in messages, only the status line with the count that was
        // kept.
        QCOMPARE(ui->ui.statuses, QStringList{QStringLiteral("Receiving cancelled: 1 new message(s) kept.")});
        // Clears what the pass stored, so the second pass starts from an empty mailbox.
        for (const char *table : {"mail", "mailid", "mailseen"})
            data->database.exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        ui->ui.clear();
    }
}

void MailReceiveTest::dotStuffingAndAnswersSplitAcrossReads_data()
{
    QTest::addColumn<bool>("pipelining");
    QTest::newRow("one at a time") << false;
    QTest::newRow("pipelined") << true;
}

void MailReceiveTest::dotStuffingAndAnswersSplitAcrossReads()
{
    QFETCH(bool, pipelining);
    ScriptedPop3 script;
    script.pipelining = pipelining;
    script.dropFirstRetr = false;
    // Each answer arrives in two reads, cut inside its closing ".\r\n" or near the middle.
    script.splitAnswers = true;
    // Lines that start with ".", "..", a lone "." and ". ". The server doubles each leading dot,
    // and the stored text must have them back as written.
    const QString body = QStringLiteral(".starts with a dot\n..two dots\n.\nmiddle\n. a dot and a space\nend");
    script.messages << plainMessage(QStringLiteral("<d1@x>"), QStringLiteral("dots"), body)
                    << plainMessage(QStringLiteral("<d2@x>"), QStringLiteral("plain"));
    addAccount(QStringLiteral("ann"), QStringLiteral("pw"), QStringLiteral("127.0.0.1:%1").arg(script.serverPort()));
    receive();
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject) from mail")).toString(),
        QStringLiteral("dots,plain"));
    // The expected text is the body with CRLF line ends and a final CRLF.
    QString expected = body + QLatin1Char('\n');
    expected.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    QCOMPARE(data->database.scalar(QStringLiteral("select content from mail where subject = 'dots'")).toString(),
        expected);
}

void MailReceiveTest::theRunSaysWhatItDid()
{
    ScriptedPop3 script;
    script.pipelining = true;
    script.dropFirstRetr = true; // the first message is cut off in the first run
    // A 4000-byte body, so the cut lands inside message 1.
    script.messages << plainMessage(QStringLiteral("<w1@x>"), QStringLiteral("w1"), QString(4000, QLatin1Char('z')))
                    << plainMessage(QStringLiteral("<w2@x>"), QStringLiteral("w2"));
    addAccount(QStringLiteral("ann"), QStringLiteral("pw"), QStringLiteral("127.0.0.1:%1").arg(script.serverPort()));
    receive();
    // First run: message 2 is stored, and one shown message says that one message could not be
    // received and why.
    QCOMPARE(ui->ui.messages.size(), 1);
    QVERIFY2(ui->ui.messages[0].startsWith(QStringLiteral("1 message(s) could not be received"))
            && ui->ui.messages[0].contains(QStringLiteral("closed the connection")),
        qPrintable(ui->ui.messages[0]));
    ui->ui.clear();
    // The second run fetches the message that was cut off and only reports a status.
    receive();
    QCOMPARE(ui->ui.messages, QStringList());
    QCOMPARE(ui->ui.statuses, QStringList{QStringLiteral("1 new message(s).")});
    ui->ui.clear();
    // Third run: nothing new.
    receive();
    QCOMPARE(ui->ui.messages, QStringList());
    QCOMPARE(ui->ui.statuses, QStringList{QStringLiteral("No new mail.")});
}

void MailReceiveTest::anAccountBeingEditedIsNeitherStoredNorMoved()
{
    ScriptedPop3 script;
    script.dropFirstRetr = false;
    script.messages << plainMessage(QStringLiteral("<a1@x>"), QStringLiteral("a1"));
    const QString server = QStringLiteral("127.0.0.1:%1").arg(script.serverPort());
    addAccount(QStringLiteral("ann"), QStringLiteral("pw"), server);
    addAccount(QStringLiteral("bob"), QStringLiteral("pw"), server);
    RecordQuery *accounts = data->accountQuery;
    accounts->moveTo(0);
    // Setting a value puts the current account row into editing without saving it.
    accounts->setValue(QStringLiteral("USER"), QStringLiteral("half-typed"));
    QCOMPARE(accounts->state(), RecordQuery::Edit);
    receive();
    QCOMPARE(started.size(), 2); // both accounts as saved
    // The run leaves the edit in place and does not move the current row.
    QCOMPARE(accounts->state(), RecordQuery::Edit);
    QCOMPARE(accounts->recNo(), 0);
    // The half-typed name was never written.
    QCOMPARE(count(QStringLiteral("select count(*) from account where \"user\" = 'half-typed'")), 0);
    // Once the edit is cancelled, the run is free to move the query again.
    accounts->cancel();
    accounts->moveTo(0);
    receive();
    QCOMPARE(accounts->recNo(), 1); // the last account received becomes current
}

void MailReceiveTest::refusedRetrInThePipeline()
{
    ScriptedPop3 script;
    script.pipelining = true;
    script.dropFirstRetr = false;
    // RETR 2 is answered "-ERR" inside a pipeline of RETRs.
    script.refuseRetr = 2;
    for (int i = 1; i <= 4; ++i)
        script.messages << plainMessage(QStringLiteral("<p%1@x>").arg(i), QStringLiteral("p%1").arg(i));
    addAccount(QStringLiteral("ann"), QStringLiteral("pw"), QStringLiteral("127.0.0.1:%1").arg(script.serverPort()));
    receive();
    // The refused message is left out, and the ones after it still arrive.
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject) from mail")).toString(),
        QStringLiteral("p1,p3,p4"));
    QCOMPARE(ui->ui.messages.size(), 1);
    // The server's reason is shown.
    QVERIFY2(ui->ui.messages[0].contains(QStringLiteral("-ERR this message is locked")),
        qPrintable(ui->ui.messages[0]));
}
