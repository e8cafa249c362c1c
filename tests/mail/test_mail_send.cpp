// Sending mail: the recipients and login rules, the message's form, and MailSender against
// a real Postfix on loopback that delivers into a real Dovecot, from which the mail is
// received back over POP3. Scripted servers stand for servers that fail to greet.
#include "dovecotserver.h"
#include "error.h"
#include "mailconnection.h"
#include "mailsender.h"
#include "mimemessage.h"
#include "pop3client.h"
#include "postfixserver.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

using namespace qm;
using namespace qmtest;

namespace {

const QString kAnn = QStringLiteral("ann@quill.test");
const QString kBob = QStringLiteral("bob@quill.test");
const QString kCy = QStringLiteral("cy@quill.test");
const QString kDee = QStringLiteral("dee@quill.test");

// How one send ended, with the signals it gave on the way.
struct Outcome {
    bool succeeded = false, busyRefused = false;
    QString failure;
    QStringList refused; // the mail went to the others
    QList<qint64> totals, progress;
};

Outcome sendAndWait(const SmtpAccount &account, const OutgoingMail &mail)
{
    MailSender sender;
    Outcome o;
    QEventLoop loop;
    QObject::connect(&sender, &MailSender::transmitting, [&](qint64 total) { o.totals << total; });
    QObject::connect(&sender, &MailSender::progress, [&](qint64 done) { o.progress << done; });
    QObject::connect(&sender, &MailSender::succeeded, [&] {
        o.succeeded = true;
        loop.quit();
    });
    QObject::connect(&sender, &MailSender::partlySent, [&](const QStringList &refused) {
        o.refused = refused;
        loop.quit();
    });
    QObject::connect(&sender, &MailSender::failed, [&](const QString &why) {
        o.failure = why;
        loop.quit();
    });
    if (!sender.send(account, mail))
        return o;
    o.busyRefused = !sender.send(account, mail);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return o;
}

// A server that takes the connection and follows a script: greeting, then one answer per
// line received; an empty answer closes the connection.
class ScriptedSmtp : public QTcpServer {
public:
    QByteArray greeting;
    QList<QByteArray> answers;

    ScriptedSmtp()
    {
        listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                if (greeting.isEmpty()) {
                    s->disconnectFromHost();
                    continue;
                }
                s->write(greeting);
                auto next = std::make_shared<int>(0);
                connect(s, &QTcpSocket::readyRead, s, [this, s, next] {
                    while (s->canReadLine()) {
                        s->readLine();
                        const QByteArray answer = answers.value((*next)++);
                        if (answer.isEmpty()) {
                            s->disconnectFromHost();
                            return;
                        }
                        s->write(answer);
                    }
                });
            }
        });
    }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }
};

} // namespace

class MailSendTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void addressRules_data();
    void addressRules();
    void serverNotation_data();
    void serverNotation();
    void messageForm();
    void roundTrip();
    void recipientsAndCopies_data();
    void recipientsAndCopies();
    void refusedRecipient();
    void wrongPasswordIsTriedWithTheWholeUser();
    void certificatesAreChecked();
    void connectFailures_data();
    void connectFailures();

private:
    SmtpAccount account(const QString &password = QStringLiteral("pw")) const
    {
        return {postfix->server(), kAnn, password};
    }
    // The messages in the mailbox whose subject line holds tag.
    int delivered(const QString &mailbox, const QByteArray &tag) const
    {
        int n = 0;
        for (const QByteArray &m : dovecot->messages(mailbox))
            n += m.contains("Subject: " + tag) ? 1 : 0;
        return n;
    }
    // The RCPT TO commands of the first session that gave a sender after the given number
    // of such sessions, as the server's log counts them when the client has gone.
    int rcptCount(int sessionsBefore) const
    {
        QList<QByteArray> lines;
        QElapsedTimer waited;
        waited.start();
        while ((lines = senderSessions()).size() <= sessionsBefore && waited.elapsed() < 10000)
            QThread::msleep(20);
        if (lines.size() <= sessionsBefore)
            return -1;
        const QByteArray &line = lines[sessionsBefore];
        const qsizetype at = line.indexOf(" rcpt=");
        return at < 0 ? 0 : line.mid(at + 6).split(' ').first().split('/').first().toInt();
    }
    QList<QByteArray> senderSessions() const
    {
        QList<QByteArray> out;
        for (const QByteArray &line : postfix->log().split('\n'))
            if (line.contains("]: disconnect from") && line.contains(" mail="))
                out << line;
        return out;
    }
    std::unique_ptr<DovecotServer> dovecot;
    std::unique_ptr<PostfixServer> postfix;
    QTemporaryDir files;
};

void MailSendTest::initTestCase()
{
    dovecot = std::make_unique<DovecotServer>();
    postfix = std::make_unique<PostfixServer>(*dovecot);
    for (const QString &user : {kAnn, kBob, kCy, kDee}) {
        dovecot->addUser(user, QStringLiteral("pw"));
        postfix->addMailbox(user);
    }
    QVERIFY2(dovecot->start(), qPrintable(dovecot->error()));
    QVERIFY2(postfix->start(), qPrintable(postfix->error()));
    qputenv("QUILLMATE_EXTRA_CA", QFile::encodeName(postfix->caFile()));
}

void MailSendTest::cleanupTestCase()
{
    postfix.reset(); // before the maildirs it delivers into
    dovecot.reset();
    qunsetenv("QUILLMATE_EXTRA_CA");
}

void MailSendTest::addressRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<QString>("login");
    QTest::newRow("one address") << "ann@quill.test" << QStringList{"ann@quill.test"} << "ann";
    QTest::newRow("two, trimmed") << " a@x.org ,b@y.org " << QStringList{"a@x.org", "b@y.org"} << " a";
    QTest::newRow("empty pieces dropped") << ",a@x.org,, ," << QStringList{"a@x.org"} << ",a";
    QTest::newRow("quoted comma") << "\"Doe, Ann\" <a@x.org>, b@y.org"
                                  << QStringList{"\"Doe, Ann\" <a@x.org>", "b@y.org"} << "\"Doe, Ann\" <a";
    QTest::newRow("escaped quote inside quotes")
        << "\"A \\\", B\" <a@x.org>,c@z.org" << QStringList{"\"A \\\", B\" <a@x.org>", "c@z.org"} << "\"A \\\", B\" <a";
    // Semicolons part addresses as commas do; brackets and comments keep theirs.
    QTest::newRow("semicolons") << "a@x.org; b@y.org;c@z.org" << QStringList{"a@x.org", "b@y.org", "c@z.org"} << "a";
    QTest::newRow("both kinds") << "a@x.org; b@y.org, c@z.org" << QStringList{"a@x.org", "b@y.org", "c@z.org"} << "a";
    QTest::newRow("quoted semicolon") << "\"Doe; Ann\" <a@x.org>; b@y.org"
                                      << QStringList{"\"Doe; Ann\" <a@x.org>", "b@y.org"} << "\"Doe; Ann\" <a";
    QTest::newRow("comment with a comma")
        << "a@x.org (Ann, at work), b@y.org" << QStringList{"a@x.org (Ann, at work)", "b@y.org"} << "a";
    QTest::newRow("no at") << "ann" << QStringList{"ann"} << "ann";
    QTest::newRow("two ats") << "a@b@c" << QStringList{"a@b@c"} << "a";
    QTest::newRow("empty") << "" << QStringList{} << "";
}

void MailSendTest::addressRules()
{
    // The same texts read as a To field and as an account's user.
    QFETCH(QString, text);
    QTEST(splitRecipients(text), "recipients");
    QTEST(smtpLoginName(text), "login");
}

void MailSendTest::serverNotation_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("url");
    QTest::newRow("host") << "smtp.example.org"
                          << "smtp://smtp.example.org:25/";
    QTest::newRow("host:port") << "127.0.0.1:2525"
                               << "smtp://127.0.0.1:2525/";
    QTest::newRow("465 is TLS") << "127.0.0.1:465"
                                << "smtps://127.0.0.1:465/";
    QTest::newRow("587 stays plain, STARTTLS") << "127.0.0.1:587"
                                               << "smtp://127.0.0.1:587/";
    QTest::newRow("v6") << "[::1]:465"
                        << "smtps://[::1]:465/";
}

void MailSendTest::serverNotation()
{
    QFETCH(QString, server);
    QTEST(QString::fromUtf8(mailUrl(parseMailServer(server, 25, 465), "smtp", "smtps")), "url");
}

void MailSendTest::messageForm()
{
    const QString attached = files.filePath(QStringLiteral("plan.txt"));
    QFile f(attached);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("line one\nline two\n");
    f.close();
    OutgoingMail mail{QStringLiteral("\"Müller, Jö\" <jo@x.org>, b@y.org"), QStringLiteral("Zoë <zoe@x.org>"),
        QStringLiteral("c@z.org"), QStringLiteral("Grüße\r\nBcc: evil@x.org"), QStringLiteral("Héllo\nsecond line\n"),
        attached};
    const QByteArray m = buildMessage(mail);
    const QByteArray head = m.left(m.indexOf("\r\n\r\n"));
    for (const char c : head)
        QVERIFY2(uchar(c) < 0x80, "headers are 7-bit: non-ASCII text is encoded");
    QVERIFY(!m.contains("\nBcc:")); // a line break typed into the subject starts no header
    QVERIFY(!QByteArray(m).replace("\r\n", "").contains('\n')); // CRLF everywhere
    QVERIFY(m.contains("multipart/mixed"));
    QVERIFY(m.contains("charset=utf-8"));
    QVERIFY(m.contains("filename=plan.txt"));

    // Read back as a receiver reads it: the same texts, the file beside it.
    QTemporaryDir box;
    const ReceivedMail back = parseMessage(m, box.path());
    QCOMPARE(back.subject, QStringLiteral("Grüße Bcc: evil@x.org"));
    QVERIFY2(back.from.contains(QStringLiteral("Zoë")), qPrintable(back.from));
    QVERIFY(back.content.startsWith(QStringLiteral("Héllo\r\nsecond line\r\n")));
    QCOMPARE(back.partFiles.size(), 1); // in the mail's own folder inside the mailbox
    QCOMPARE(QFileInfo(back.partFiles[0]).fileName(), QStringLiteral("plan.txt"));
    QFile saved(back.partFiles[0]);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("line one\nline two\n"));
    const QByteArray to
        = m.mid(m.indexOf("\r\nTo: "), m.indexOf("\r\n", m.indexOf("\r\nTo: ") + 2) - m.indexOf("\r\nTo: "));
    QVERIFY2(to.contains("<jo@x.org>") && to.contains("b@y.org"), to.constData());

    // An attachment whose file is gone: the mail is not made, and the file is named.
    mail.attachment = files.filePath(QStringLiteral("gone.txt"));
    try {
        buildMessage(mail);
        QFAIL("a mail without its attachment was made");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(mail.attachment), qPrintable(e.message()));
    }

    // Lone line feeds, carriage returns and other control characters in a header are spaces.
    mail.attachment.clear();
    mail.subject = QStringLiteral("A\nB\rC\tD\x01"
                                  "E");
    const QByteArray lone = buildMessage(mail);
    QVERIFY2(lone.contains("\r\nSubject: A B C D E\r\n"), lone.left(lone.indexOf("\r\n\r\n")).constData());
    QCOMPARE(parseMessage(lone, box.path()).subject, QStringLiteral("A B C D E"));
}

void MailSendTest::roundTrip()
{
    QByteArray blob(300 * 1024 + 1, Qt::Uninitialized); // chunks of the file, and a last line with padding
    QRandomGenerator r(7);
    for (char &c : blob)
        c = char(r.bounded(256));
    const QString attached = files.filePath(QStringLiteral("Bericht März.bin"));
    QFile f(attached);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(blob);
    f.close();
    const QString subject = QStringLiteral("Grüße aus Köln – 会议 round trip");
    const QString body = QStringLiteral("Liebe Ann,\nanbei der Bericht (ü, ß, 日本語).\n.\n..a line of dots\nBob\n");
    const Outcome o = sendAndWait(account(), {kAnn, kBob, QString(), subject, body, attached});
    QVERIFY2(o.succeeded, qPrintable(o.failure));
    QVERIFY(o.failure.isEmpty());
    QVERIFY(o.busyRefused); // one send at a time
    // The bar's maximum first, then the amount done as it grows, up to the whole.
    QCOMPARE(o.totals.size(), 1);
    QVERIFY(o.totals.first() > blob.size());
    QVERIFY(!o.progress.isEmpty());
    QCOMPARE(o.progress.last(), o.totals.first());
    QVERIFY(std::is_sorted(o.progress.begin(), o.progress.end()));
    QVERIFY(postfix->log().contains("starttls=1"));

    // Received back over POP3 and read as the receive run reads it.
    QTRY_COMPARE_WITH_TIMEOUT(dovecot->messages(kAnn).size() > 0, true, 20000);
    Pop3Client pop(dovecot->server(), kAnn, QStringLiteral("pw"));
    pop.setSecurity(MailSecurity::None); // this Dovecot offers no STLS
    const int count = pop.connect();
    QVERIFY2(count > 0, qPrintable(pop.lastError()));
    QByteArray message;
    QVERIFY(pop.retrieve(count, &message));
    QTemporaryDir box;
    const ReceivedMail back = parseMessage(message, box.path());
    QCOMPARE(back.subject, subject);
    QVERIFY2(back.from.contains(kBob), qPrintable(back.from));
    QString expected = body;
    expected.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    QVERIFY2(back.content.startsWith(expected), qPrintable(back.content));
    QVERIFY(back.content.contains(QStringLiteral("File \"Bericht März.bin\" extracted")));
    QCOMPARE(back.partFiles.size(), 1);
    QCOMPARE(QFileInfo(back.partFiles[0]).fileName(), QStringLiteral("Bericht März.bin"));
    QFile saved(back.partFiles[0]);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll() == blob);
}

void MailSendTest::recipientsAndCopies_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QList<int>>("copies"); // for ann, bob, cy, dee
    QTest::newRow("two recipients") << kAnn + QStringLiteral(", ") + kBob << QString() << QList<int>{1, 1, 0, 0};
    QTest::newRow("quoted comma") << QStringLiteral("\"Ann, our planner\" <ann@quill.test>") << QString()
                                  << QList<int>{1, 0, 0, 0};
    QTest::newRow("cc empty") << kBob << QString() << QList<int>{0, 1, 0, 0};
    QTest::newRow("cc filled") << kBob << QStringLiteral("Cy <cy@quill.test>") << QList<int>{0, 1, 1, 0};
    // Every address of both lists gets its own RCPT, whatever parts them.
    QTest::newRow("lists in To and CC") << kAnn + QStringLiteral("; ") + kBob
                                        << QStringLiteral("Cy <cy@quill.test>, \"Dee; D.\" <dee@quill.test>")
                                        << QList<int>{1, 1, 1, 1};
}

void MailSendTest::recipientsAndCopies()
{
    QFETCH(QString, to);
    QFETCH(QString, cc);
    QFETCH(QList<int>, copies);
    const QByteArray tag = "copies " + QByteArray(QTest::currentDataTag());
    const int before = int(senderSessions().size());
    const Outcome o = sendAndWait(account(), {to, kAnn, cc, QString::fromLatin1(tag), QStringLiteral("x"), QString()});
    QVERIFY2(o.succeeded, qPrintable(o.failure));
    const int expected = copies[0] + copies[1] + copies[2] + copies[3];
    QCOMPARE(rcptCount(before), expected); // one RCPT TO for each recipient and copy
    const QStringList boxes{kAnn, kBob, kCy, kDee};
    QTRY_COMPARE_WITH_TIMEOUT(delivered(kAnn, tag) + delivered(kBob, tag) + delivered(kCy, tag) + delivered(kDee, tag),
        expected, 20000);
    for (int i = 0; i < boxes.size(); ++i)
        QCOMPARE(delivered(boxes[i], tag), copies[i]);
    if (!cc.isEmpty()) {
        const QByteArray m = dovecot->messages(kCy).last();
        QVERIFY2(m.contains("\nCc: Cy <cy@quill.test>"), m.constData());
    }
}

void MailSendTest::refusedRecipient()
{
    // The mail goes to the accepted recipient; the refused one is named with the server's reply.
    Outcome o = sendAndWait(account(),
        {kAnn + QStringLiteral("; nobody@quill.test"), kAnn, {}, QStringLiteral("partly"), QStringLiteral("x"), {}});
    QVERIFY(!o.succeeded);
    QVERIFY2(o.failure.isEmpty(), qPrintable(o.failure));
    QCOMPARE(o.refused.size(), 1);
    QVERIFY2(o.refused[0].startsWith(QStringLiteral("nobody@quill.test: 550")), qPrintable(o.refused[0]));
    QTRY_COMPARE_WITH_TIMEOUT(delivered(kAnn, "partly"), 1, 20000);

    // With no recipient accepted nothing goes, and the user reads why.
    o = sendAndWait(account(),
        {QStringLiteral("nobody@quill.test"), kAnn, QStringLiteral("none@quill.test"), QStringLiteral("refused"),
            QStringLiteral("x"), {}});
    QVERIFY(!o.succeeded);
    QVERIFY2(o.failure.contains(QStringLiteral("nobody@quill.test: 550"))
            && o.failure.contains(QStringLiteral("none@quill.test: 550")),
        qPrintable(o.failure));
    QVERIFY(o.totals.isEmpty()); // nothing was transmitted
}

void MailSendTest::wrongPasswordIsTriedWithTheWholeUser()
{
    const qsizetype before = dovecot->log().size();
    const Outcome o = sendAndWait(account(QStringLiteral("wrong")), {kAnn, kAnn, {}, QStringLiteral("pw"), {}, {}});
    QVERIFY(!o.succeeded);
    QVERIFY2(o.failure.startsWith(QStringLiteral("535")), qPrintable(o.failure));
    // The name up to "@" first, then the whole user text once.
    const QByteArray tried = dovecot->log().mid(before);
    const int part = tried.indexOf("(ann,"), whole = tried.indexOf("(ann@quill.test,");
    QVERIFY2(part >= 0 && whole > part, tried.constData());
    QCOMPARE(tried.count("(ann@quill.test,"), 1);
}

void MailSendTest::certificatesAreChecked()
{
    // Without the test's CA, the server's certificate is not trusted: nothing is sent.
    const QByteArray ca = qgetenv("QUILLMATE_EXTRA_CA");
    qunsetenv("QUILLMATE_EXTRA_CA");
    const qsizetype before = dovecot->log().size();
    const Outcome o = sendAndWait(account(), {kAnn, kAnn, {}, QStringLiteral("untrusted"), {}, {}});
    qputenv("QUILLMATE_EXTRA_CA", ca);
    QVERIFY(!o.succeeded);
    QVERIFY2(o.failure.contains(QStringLiteral("certificate")), qPrintable(o.failure));
    QCOMPARE(dovecot->log().size(), before); // no login was tried
}

void MailSendTest::connectFailures_data()
{
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("connectFailed");
    QTest::newRow("nothing listening") << QByteArray() << QList<QByteArray>{} << false << true;
    QTest::newRow("closed before a greeting") << QByteArray() << QList<QByteArray>{} << true << true;
    QTest::newRow("greeting refused") << QByteArray("554 no service\r\n") << QList<QByteArray>{} << true << true;
    QTest::newRow("EHLO and HELO refused")
        << QByteArray("220 hi\r\n") << QList<QByteArray>{"502 no\r\n", "502 no\r\n"} << true << true;
    QTest::newRow("broken after the greeting")
        << QByteArray("220 hi\r\n") << QList<QByteArray>{"250 hello\r\n"} << true << false;
    QTest::newRow("sender refused") << QByteArray("220 hi\r\n")
                                    << QList<QByteArray>{"250 hello\r\n", "553 5.7.1 sender not yours\r\n"} << true
                                    << false;
}

void MailSendTest::connectFailures()
{
    QFETCH(QByteArray, greeting);
    QFETCH(QList<QByteArray>, answers);
    QFETCH(bool, listening);
    QFETCH(bool, connectFailed);
    ScriptedSmtp server;
    server.greeting = greeting;
    server.answers = answers;
    const QString address = server.server();
    if (!listening)
        server.close();
    // This server offers no STARTTLS: only None reaches its answers.
    const Outcome o = sendAndWait({address, QString(), QString(), MailSecurity::None},
        {kAnn, kAnn, {}, QStringLiteral("s"), {}, {}});
    QVERIFY(!o.succeeded);
    if (connectFailed) {
        // The Part's words first, then the reason on a line of its own.
        const QStringList lines = o.failure.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], MailSender::connectFailedText());
        QVERIFY2(!lines[1].trimmed().isEmpty(), qPrintable(o.failure));
    } else {
        QVERIFY(!o.failure.isEmpty());
        QVERIFY2(!o.failure.startsWith(MailSender::connectFailedText()), qPrintable(o.failure));
    }
    if (QTest::currentDataTag() == QByteArray("greeting refused"))
        QCOMPARE(o.failure, MailSender::connectFailedText() + QStringLiteral("\n554 no service"));
    if (QTest::currentDataTag() == QByteArray("sender refused"))
        QCOMPARE(o.failure, QStringLiteral("553 5.7.1 sender not yours"));
}

QTEST_GUILESS_MAIN(MailSendTest)
#include "test_mail_send.moc"
