#pragma once
// A private Dovecot POP3 server on free loopback ports for the mail tests and benchmark:
// its own configuration, users and maildirs in a temporary folder, stopped when the
// object goes. It must run as root (Dovecot drops to the user "mail" for the mail).
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace qmtest {

class DovecotServer {
public:
    // With tls, the server offers STLS on the plain port and has a POP3S port too;
    // caFile() then names the certificate to trust.
    explicit DovecotServer(bool tls = false);
    ~DovecotServer();

    // Users can be added before or after start.
    void addUser(const QString &user, const QString &password);
    // Puts a message into the user's maildir (LF or CRLF line ends).
    void deliver(const QString &user, const QByteArray &message);
    // Starts the server and waits until it answers; false (with why in error()) when it
    // cannot start.
    bool start();
    void stop();

    quint16 port() const { return port_; }
    quint16 tlsPort() const { return tlsPort_; }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    QString caFile() const { return dir_.filePath(QStringLiteral("cert.pem")); }
    QString error() const { return error_; }
    // The socket through which an SMTP server checks logins (Dovecot's SASL).
    QString authSocket() const { return dir_.filePath(QStringLiteral("run/auth-client")); }
    // The folder that holds each user's home, <user>/Maildir in it.
    QString mailRoot() const { return dir_.filePath(QStringLiteral("mail")); }
    // The messages in the user's maildir, oldest first.
    QList<QByteArray> messages(const QString &user) const;
    // The server's log, logins tried among it.
    QByteArray log() const;

private:
    QString maildir(const QString &user) const;
    QTemporaryDir dir_;
    bool tls_;
    quint16 port_ = 0, tlsPort_ = 0;
    QProcess process_;
    QString error_;
    int delivered_ = 0;
};

// n loopback TCP ports that were free a moment ago.
QList<quint16> freeTcpPorts(int n);

// Waits up to half a minute until a server on the loopback port greets with a line that
// starts with start; false at once when running() says the server has ended.
bool waitForGreeting(quint16 port, const QByteArray &start, const std::function<bool()> &running);

// A self-signed certificate for 127.0.0.1 as cert.pem, its key as key.pem, in dir;
// false (with why in error) when openssl fails.
bool makeLoopbackCertificate(const QString &dir, QString *error);

} // namespace qmtest
