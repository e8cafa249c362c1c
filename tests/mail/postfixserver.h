#pragma once
// A private Postfix SMTP server on a free loopback port for the mail tests and benchmark:
// its own configuration, queue and log in a temporary folder. It delivers the mailboxes it
// is given into a DovecotServer's maildirs (so the mail can be received over POP3), checks
// logins through that Dovecot's SASL socket, offers STARTTLS with its own certificate, takes
// mail only from a logged-in client, sends nothing out and looks up no name. It must run as
// root; it is stopped when the object goes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qmtest {

class DovecotServer;

class PostfixServer {
public:
    explicit PostfixServer(const DovecotServer &dovecot);
    ~PostfixServer();

    // A mailbox of the domain, delivered into the Dovecot user of the same name (add that
    // user to the Dovecot server too). Before start.
    void addMailbox(const QString &address);
    // Starts the server and waits until it greets; false (with why in error()) when it cannot.
    bool start();
    void stop();

    quint16 port() const { return port_; }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    QString caFile() const { return dir_.filePath(QStringLiteral("cert.pem")); }
    QString error() const { return error_; }
    QByteArray log() const;

    // The mail domain its mailboxes belong to.
    static QString domain() { return QStringLiteral("quill.test"); }

private:
    bool postfix(const QString &command, QString *output = nullptr);
    qint64 masterPid() const;
    const DovecotServer &dovecot_;
    QTemporaryDir dir_;
    QStringList mailboxes_;
    quint16 port_ = 0;
    bool started_ = false;
    QString error_;
};

} // namespace qmtest
