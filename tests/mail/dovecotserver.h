#pragma once
// A private Dovecot POP3 server on free loopback ports for the mail tests and benchmark:
// its own configuration, users and maildirs in a temporary folder, stopped when the
// object goes. It must run as root (Dovecot drops to the user "mail" for the mail).
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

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

} // namespace qmtest
