// Mail accounts: the password kept by the account dialog and its secret-store entry when
// the account's key changes, and the security choice for both servers (STARTTLS by
// default, TLS, None) against scripted POP3 and SMTP servers that offer no encryption, and
// a real Dovecot with STLS.
#include "accountsecurity.h"
#include "database.h"
#include "datamodule.h"
#include "dovecotserver.h"
#include "freshdata.h"
#include "mailaccountdialog.h"
#include "mailconnection.h"
#include "mailpanel.h"
#include "mailreceiver.h"
#include "mailsender.h"
#include "mailstore.h"
#include "secretstore.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

// Lets MailSecurity be a column type in the QtTest data tables below, so QFETCH can read it back.
Q_DECLARE_METATYPE(qm::MailSecurity)

using namespace qm;
using namespace qmtest;

namespace {

const QString kNoEncryption = QStringLiteral("The server %1 offers no encryption, so the password was not sent. "
                                             "Choose Security: None in Set account to connect without it.");

// A server on loopback that greets, answers each command line by a table of its own and
// records every command's verb; it never offers encryption.
class ScriptedServer : public QTcpServer {
public:
    using Answer = std::function<QByteArray(const QByteArray &verb)>;
    // The verb of each command line in the order it came, across all connections. A line sent
    // after a "334" is recorded as "LOGIN-DATA", and lines of an SMTP message after DATA are not
    // recorded.
    QList<QByteArray> verbs;

    ScriptedServer(QByteArray greeting, Answer answer) : answer_(std::move(answer))
    {
        // Port 0 has the system pick a free port; server() reports the one it got.
        listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(this, &QTcpServer::newConnection, this, [this, greeting] {
            // One newConnection signal may stand for several waiting sockets, so the loop takes
            // them until none is left and greets each before reading anything from it.
            while (QTcpSocket *s = nextPendingConnection()) {
                s->write(greeting);
                // Per-connection state lives in dynamic properties of the socket ("data",
                // "login"), so two connections never share it.
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                // The socket is deleted once the client has gone, whether it left on its own or
                // QUIT closed it.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }

private:
    void serve(QTcpSocket *s)
    {
        // Only whole lines are handled; a partial line stays in the socket's buffer until a later
        // readyRead completes it.
        while (s->canReadLine()) {
            const QByteArray line = s->readLine();
            // After DATA every line belongs to the message and gets no answer. Only a line that is
            // exactly ".\r\n" ends it, and that line is answered with "250 queued".
            if (s->property("data").toBool()) { // an SMTP message, up to its "."
                if (line == ".\r\n") {
                    s->setProperty("data", false);
                    s->write("250 queued\r\n");
                }
                continue;
            }
            // A line after a "334" challenge carries the login, not a command.
            const bool login = s->property("login").toBool();
            // E.g. "auth plain xyz\r\n" gives "AUTH". An empty line gives an empty verb, which
            // answer_ then gets like any other.
            const QByteArray verb = login ? QByteArray("LOGIN-DATA") : line.trimmed().split(' ').value(0).toUpper();
            verbs << verb;
            // Set before the answer goes, so the line that follows the "354" is read as message
            // text.
            if (verb == "DATA")
                s->setProperty("data", true);
            const QByteArray answer = answer_(verb);
            // Only an answer starting with "334" makes the next line login data. In plainSmtp,
            // AUTH gets "334 ", the next line is recorded as LOGIN-DATA and gets "235", and that
            // answer clears the flag again.
            s->setProperty("login", answer.startsWith("334"));
            s->write(answer);
            // Closed after the answer is written, so the client still gets the farewell.
            if (verb == "QUIT")
                s->disconnectFromHost();
        }
    }
    // Maps a verb to its complete reply bytes, including every line end and the closing line of a
    // multi-line reply.
    Answer answer_;
};

// POP3 with an empty mailbox; CAPA lists no STLS.
std::unique_ptr<ScriptedServer> plainPop3()
{
    // The POP3 greeting, then a CAPA without STLS: a client that requires STARTTLS has to stop
    // here, before USER and PASS.
    return std::make_unique<ScriptedServer>("+OK ready\r\n", [](const QByteArray &verb) -> QByteArray {
        if (verb == "CAPA")
            return "+OK\r\nUSER\r\nUIDL\r\n.\r\n";
        // Empty lists: a run that logs in finds nothing to fetch.
        if (verb == "LIST" || verb == "UIDL")
            return "+OK\r\n.\r\n";
        // USER, PASS, QUIT and every other verb are accepted.
        return "+OK\r\n";
    });
}

// SMTP that asks for a login; EHLO lists no STARTTLS.
std::unique_ptr<ScriptedServer> plainSmtp()
{
    return std::make_unique<ScriptedServer>("220 scripted ESMTP\r\n", [](const QByteArray &verb) -> QByteArray {
        // A multi-line EHLO reply ("250-" lines, then "250 ") that offers AUTH but no STARTTLS.
        if (verb == "EHLO")
            return "250-scripted\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n";
        if (verb == "AUTH")
            return "334 \r\n";
        if (verb == "LOGIN-DATA")
            return "235 accepted\r\n";
        if (verb == "DATA")
            return "354 go on\r\n";
        if (verb == "QUIT")
            return "221 bye\r\n";
        // MAIL, RCPT and any other verb come here.
        return "250 ok\r\n";
    });
}

} // namespace

// QtTest runs each private slot below as a test function, with init before it and cleanup after
// it, so every test starts on new data, a new secret store and a new panel.
class MailAccountsTest : public QObject, qmtest::FreshData {
    Q_OBJECT

    std::unique_ptr<MemorySecretStore> secrets;
    // Made in init from the fresh data, and reset in cleanup before the secret store is
    // uninstalled.
    std::unique_ptr<MailPanel> panel;

    Database &db() { return data->database; }
    // An account row as an older version stored it (no security choice), its password in the store.
    qint64 addAccount(const QString &user, const QString &pop, const QString &password)
    {
        // No accountsecurity row is written, so the account reads with the default choice; the
        // SMTP field holds the placeholder 's'.
        db().exec(QStringLiteral("insert into account (\"user\", pop, smtp) values (?, ?, 's')"), {user, pop});
        // The password lives only in the secret store, under a key made from the user and the POP3
        // server.
        secrets->write(accountSecretKey(user, pop), password);
        // The account query reads the table again, so the panel and the dialog see the new row.
        data->accountQuery->reopen();
        return db().lastInsertRowid();
    }
    MailAccountDialog *shownDialog()
    {
        MailAccountDialog *d = panel->accountDialog();
        d->show();
        return d;
    }
    // Focus and select all first, so the typed text replaces what the field held, as when a user
    // types over it.
    static void retype(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void click(QWidget *d, const char *name) { child<QPushButton>(d, name)->click(); }
    // Clicks Receive and waits for the run to end; the messages shown, joined.
    QString receive()
    {
        // The spy exists before the click, so a finished signal sent during the click is still
        // counted.
        QSignalSpy done(panel->receiver(), &MailReceiver::finished);
        child<QPushButton>(panel.get(), "Button46")->click();
        // A click that starts no run, or one that has already ended, is not waited on for the
        // whole minute.
        if (panel->receiver()->running())
            done.wait(60000);
        // The messages shown and then the errors, joined by "|"; empty when the run reported
        // nothing.
        return (ui->ui.messages + ui->ui.errors).join(QLatin1Char('|'));
    }

private Q_SLOTS:
    void init()
    {
        openFreshData();
        // Installed as the store from which the dialog and the receive run read passwords.
        secrets = std::make_unique<MemorySecretStore>(true);
        SecretStore::install(secrets.get());
        panel = std::make_unique<MailPanel>(data.get());
        panel->show();
    }
    void cleanup()
    {
        // The panel goes first, while the store it may use is still installed.
        panel.reset();
        SecretStore::install(nullptr);
        closeFreshData();
        // Cleared so that a later test's run does not trust this test's certificate.
        qunsetenv("QUILLMATE_EXTRA_CA");
    }

    void secondSaveKeepsTheChangedPassword()
    {
        // A Dovecot that offers STLS. The account has no security row, so the run uses STARTTLS
        // against it.
        DovecotServer server(true);
        // The server knows only the new password, so the final receive can log in only if the
        // store holds it.
        server.addUser(QStringLiteral("kim"), QStringLiteral("new-pw"));
        server.deliver(QStringLiteral("kim"), "From: a@b.c\nSubject: s\nMessage-ID: <k@x>\n\nhello\n");
        QVERIFY2(server.start(), qPrintable(server.error()));
        // Lets the run trust the test server's own certificate.
        qputenv("QUILLMATE_EXTRA_CA", server.caFile().toLocal8Bit());
        addAccount(QStringLiteral("kim"), server.server(), QStringLiteral("old-pw"));
        MailAccountDialog *d = shownDialog();
        auto *password = child<QLineEdit>(d, "passwordEdit");
        // The dialog shows the password read from the store.
        QCOMPARE(password->text(), QStringLiteral("old-pw"));
        click(d, "editButton");
        retype(password, QStringLiteral("new-pw"));
        click(d, "saveButton");
        QCOMPARE(password->text(), QStringLiteral("new-pw")); // what the store holds now
        // Saved again, as after changing another field: the new password stays.
        click(d, "editButton");
        click(d, "saveButton");
        // A Save with nothing changed must not write the earlier password back.
        QCOMPARE(secrets->read(accountSecretKey(QStringLiteral("kim"), server.server())), QStringLiteral("new-pw"));
        d->hide();
        // No message and no error: the login with "new-pw" worked, and the one delivered mail is
        // stored.
        QCOMPARE(receive(), QString());
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from mail")).toInt(), 1);
    }

    void changedKeyTakesTheSecretAlong_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("saved"); // by Save, or left in editing and settled by a move
        // The user and the POP3 server together make up the secret's key, so changing either one
        // must move the secret.
        QTest::newRow("user, Save") << QByteArray("userEdit") << QStringLiteral("lee") << true;
        QTest::newRow("POP3 server, Save") << QByteArray("popEdit") << QStringLiteral("h2") << true;
        QTest::newRow("user, settled") << QByteArray("userEdit") << QStringLiteral("lee") << false;
        QTest::newRow("POP3 server, settled") << QByteArray("popEdit") << QStringLiteral("h2") << false;
    }
    void changedKeyTakesTheSecretAlong()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, value);
        QFETCH(bool, saved);
        addAccount(QStringLiteral("kim"), QStringLiteral("h1"), QStringLiteral("pw"));
        MailAccountDialog *d = shownDialog();
        click(d, "editButton");
        // E.g. the row "POP3 server, Save" types "h2" over "h1".
        retype(child<QLineEdit>(d, field.constData()), value);
        if (saved)
            click(d, "saveButton");
        d->hide();
        data->accountQuery->first(); // the first step of a receive run settles a row left in editing
        // The account as it should read now, e.g. "kim" and "h2" for the "POP3 server" rows,
        // checked as "kim@h2".
        const QString user = field == "userEdit" ? value : QStringLiteral("kim");
        const QString pop = field == "popEdit" ? value : QStringLiteral("h1");
        QCOMPARE(db().scalar(QStringLiteral("select \"user\" || '@' || pop from account")).toString(),
            user + QLatin1Char('@') + pop);
        // The entry under the old key is gone, and the same password sits under the new one.
        QVERIFY(!secrets->contains(accountSecretKey(QStringLiteral("kim"), QStringLiteral("h1"))));
        QCOMPARE(secrets->read(accountSecretKey(user, pop)), QStringLiteral("pw"));
        QCOMPARE(ui->ui.errors, QStringList());
    }

    void securityChoiceBelongsToItsAccount()
    {
        // With no account yet, the box shows the default, STARTTLS.
        MailAccountDialog *d = shownDialog();
        auto *security = child<QComboBox>(d, "securityBox");
        QCOMPARE(security->currentText(), QStringLiteral("STARTTLS"));
        click(d, "newButton");
        QTest::keyClicks(child<QLineEdit>(d, "userEdit"), QStringLiteral("kim"));
        QTest::keyClicks(child<QLineEdit>(d, "passwordEdit"), QStringLiteral("pw"));
        QTest::keyClicks(child<QLineEdit>(d, "popEdit"), QStringLiteral("h1"));
        QTest::keyClicks(child<QLineEdit>(d, "smtpEdit"), QStringLiteral("s1"));
        security->setFocus();
        // One step down from STARTTLS lands on TLS, so the box lists TLS right after STARTTLS.
        QTest::keyClick(security, Qt::Key_Down); // TLS, as the user picks it
        QCOMPARE(security->currentText(), QStringLiteral("TLS"));
        click(d, "saveButton");
        // Kept to check later that a new account on the same rowid does not inherit this choice.
        const qint64 first = db().scalar(QStringLiteral("select rowid from account")).toLongLong();
        QCOMPARE(accountSecurity(db(), first), MailSecurity::Tls);
        QCOMPARE(security->currentText(), QStringLiteral("TLS"));

        // A second account shows its own choice, and the first one's comes back with it.
        click(d, "newButton");
        // A new record shows the default again, not the previous account's TLS.
        QCOMPARE(security->currentText(), QStringLiteral("STARTTLS"));
        QTest::keyClicks(child<QLineEdit>(d, "userEdit"), QStringLiteral("lee"));
        QTest::keyClicks(child<QLineEdit>(d, "passwordEdit"), QStringLiteral("pw"));
        QTest::keyClicks(child<QLineEdit>(d, "popEdit"), QStringLiteral("h2"));
        QTest::keyClicks(child<QLineEdit>(d, "smtpEdit"), QStringLiteral("s2"));
        click(d, "saveButton");
        QCOMPARE(security->currentText(), QStringLiteral("STARTTLS"));
        // Going back to the first account shows its own stored choice.
        data->accountQuery->first();
        QCOMPARE(security->currentText(), QStringLiteral("TLS"));

        // Deleted with its account: a later account on the reused rowid starts from STARTTLS.
        data->accountQuery->last();
        click(d, "deleteButton");
        data->accountQuery->first();
        click(d, "deleteButton");
        // No security row outlives its account.
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from accountsecurity")).toInt(), 0);
        addAccount(QStringLiteral("new"), QStringLiteral("h3"), QStringLiteral("pw"));
        // The emptied table hands the new account the first account's rowid, so a security row
        // left behind would show up here as TLS.
        QCOMPARE(db().lastInsertRowid(), first);
        QCOMPARE(accountSecurity(db(), first), MailSecurity::StartTls);
        QCOMPARE(security->currentText(), QStringLiteral("STARTTLS"));
    }

    void receiveSendsThePasswordOnlyAsChosen_data()
    {
        QTest::addColumn<QString>("security"); // "" for an account made before the choice existed
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("shown");
        // The older account and STARTTLS must both give up on the plain server before sending the
        // password. TLS fails in the handshake with a server that speaks plain text. None logs in
        // and finds an empty mailbox.
        QTest::newRow("older account") << QString() << false << kNoEncryption;
        QTest::newRow("starttls") << QStringLiteral("starttls") << false << kNoEncryption;
        QTest::newRow("tls") << QStringLiteral("tls") << false << QStringLiteral("Connect server failed!");
        QTest::newRow("none") << QStringLiteral("none") << true << QString();
    }
    void receiveSendsThePasswordOnlyAsChosen()
    {
        QFETCH(QString, security);
        QFETCH(bool, loggedIn);
        QFETCH(QString, shown);
        auto pop = plainPop3();
        const qint64 rowid = addAccount(QStringLiteral("kim"), pop->server(), QStringLiteral("pw"));
        // Only named choices get a row; the older-account row keeps none.
        if (!security.isEmpty())
            setAccountSecurity(db(), rowid, securityFromName(security));
        // The reason may come below the run's own first line.
        const QString seen = receive();
        if (shown.isEmpty())
            QCOMPARE(seen, QString());
        else
            QVERIFY2(seen.contains(shown.arg(pop->server())), qPrintable(seen));
        // USER and PASS reach the server only with None; in the other rows the server never sees
        // the password.
        QCOMPARE(pop->verbs.contains("PASS"), loggedIn);
        QCOMPARE(pop->verbs.contains("USER"), loggedIn);
    }

    void sendSendsThePasswordOnlyAsChosen_data()
    {
        QTest::addColumn<MailSecurity>("security");
        QTest::addColumn<QString>("failure");
        QTest::newRow("starttls") << MailSecurity::StartTls << kNoEncryption;
        QTest::newRow("none") << MailSecurity::None << QString();
    }
    void sendSendsThePasswordOnlyAsChosen()
    {
        QFETCH(MailSecurity, security);
        QFETCH(QString, failure);
        auto smtp = plainSmtp();
        // A sender of its own, without the panel or the stored accounts.
        MailSender sender;
        QSignalSpy ok(&sender, &MailSender::succeeded), failed(&sender, &MailSender::failed);
        SmtpAccount account{smtp->server(), QStringLiteral("ann@example.org"), QStringLiteral("pw")};
        account.security = security;
        OutgoingMail mail;
        mail.to = QStringLiteral("bob@example.org");
        mail.from = QStringLiteral("ann@example.org");
        mail.subject = QStringLiteral("s");
        mail.content = QStringLiteral("hello");
        // send() only starts the work; the result comes through succeeded or failed.
        QVERIFY(sender.send(account, mail));
        // QTRY polls while running the event loop, so the sender and the scripted server make
        // progress meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(!sender.running(), 30000);
        // The first argument of the first failed signal, which is the reason text; empty when
        // nothing failed.
        QCOMPARE(failed.isEmpty() ? QString() : failed.first().first().toString(), failure.arg(smtp->server()));
        QCOMPARE(ok.size(), failure.isEmpty() ? 1 : 0);
        // With STARTTLS missing, the sender stops after EHLO: no AUTH, so no password, and no
        // MAIL.
        QCOMPARE(smtp->verbs.contains("AUTH"), failure.isEmpty());
        QCOMPARE(smtp->verbs.contains("MAIL"), failure.isEmpty());
    }

    // securedEndpoint(server, security, plain port, TLS port) gives the port and whether TLS
    // starts with the first byte.
    void securedEndpoints_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<MailSecurity>("security");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("tls");
        // POP3: 110, and 995 for TLS from the first byte.
        QTest::newRow("starttls, default port") << "h" << MailSecurity::StartTls << 110 << false;
        QTest::newRow("tls, default port") << "h" << MailSecurity::Tls << 995 << true;
        QTest::newRow("tls, port written") << "h:1995" << MailSecurity::Tls << 1995 << true;
        QTest::newRow("none, port written") << "h:1110" << MailSecurity::None << 1110 << false;
        // A written port equal to the TLS port means TLS from the first byte, whatever was chosen:
        // "h:995" under STARTTLS or None.
        QTest::newRow("995 means TLS under starttls") << "h:995" << MailSecurity::StartTls << 995 << true;
        QTest::newRow("995 means TLS under none") << "h:995" << MailSecurity::None << 995 << true;
        // A bracketed IPv6 address without a port takes the TLS default, 995.
        QTest::newRow("v6, tls") << "[::1]" << MailSecurity::Tls << 995 << true;
    }
    void securedEndpoints()
    {
        QFETCH(QString, server);
        QFETCH(MailSecurity, security);
        QFETCH(int, port);
        QFETCH(bool, tls);
        const MailEndpoint e = securedEndpoint(server, security, 110, 995);
        QCOMPARE(e.port, port);
        QCOMPARE(e.implicitTls, tls);
        // SMTP in the same way: 465 is TLS.
        QVERIFY(securedEndpoint(QStringLiteral("h:465"), MailSecurity::StartTls, 25, 465).implicitTls);
        // TLS without a written port takes the SMTP TLS default, 465.
        QCOMPARE(securedEndpoint(QStringLiteral("h"), MailSecurity::Tls, 25, 465).port, 465);
    }

    void securityNamesReadBack()
    {
        // Each choice survives the round trip through its stored name.
        for (MailSecurity s : {MailSecurity::StartTls, MailSecurity::Tls, MailSecurity::None})
            QCOMPARE(securityFromName(securityName(s)), s);
        // Unknown or missing reads as requiring encryption.
        QCOMPARE(securityFromName(QString()), MailSecurity::StartTls);
        QCOMPARE(securityFromName(QStringLiteral("plain")), MailSecurity::StartTls);
    }
};

// QTEST_MAIN supplies main; the moc file is included because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(MailAccountsTest)
#include "test_mail_accounts.moc"
