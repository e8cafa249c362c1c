/*
 * Runs a throwaway Dovecot POP3 server for tests inside a temporary folder. The constructor lays
 * out the run, state and mail folders and an empty passwd file. addUser appends plain-password
 * entries and builds maildirs, and deliver drops messages through tmp into new. start reserves
 * loopback ports, optionally makes a certificate, fills a configuration template, launches dovecot
 * in the foreground and polls for its "+OK" greeting. messages reads back new and cur in delivery
 * order, and stop ends the process. The mail user's ids sit in file-level variables that the
 * constructor sets and that every later chown and the configuration read.
 */
#include "dovecotserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace qmtest {

namespace {

// Used only when the constructor finds no passwd entry named mail; every instance shares these
// variables, since the constructor overwrites them.
uid_t mailUid = 8;
gid_t mailGid = 8;

// The configuration's userdb runs mail access under the mail user's ids, so everything under the
// mail root must belong to that user; a failed chown only warns, and the resulting access errors
// surface later in the server log.
void giveToMail(const QString &path)
{
    if (::chown(QFile::encodeName(path).constData(), mailUid, mailGid) != 0)
        qWarning("cannot give %s to the mail user", qPrintable(path));
}

// Any failure to open or fully write ends the whole test process through qFatal, so callers never
// continue with a partial file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

bool makeLoopbackCertificate(const QString &dir, QString *error)
{
    QProcess openssl;
    openssl.setWorkingDirectory(dir);
    openssl.start(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
            QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
            QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl could not make a certificate");
        return false;
    }
    return true;
}

// Each round opens a fresh connection, allows 500 ms to connect and 2 s for the first bytes, and
// succeeds when they begin with start. A refused connection while the server boots just repeats
// after 50 ms. A server that dies ends the loop through running() instead of costing the full 30
// s.
bool waitForGreeting(quint16 port, const QByteArray &start, const std::function<bool()> &running)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000 && running()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
        if (probe.waitForConnected(500) && probe.waitForReadyRead(2000) && probe.readAll().startsWith(start))
            return true;
        QThread::msleep(50);
    }
    return false;
}

QList<quint16> freeTcpPorts(int n)
{
    std::vector<std::unique_ptr<QTcpServer>> held;
    QList<quint16> ports;
    for (int i = 0; i < n; ++i) {
        held.push_back(std::make_unique<QTcpServer>());
        held.back()->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        ports << held.back()->serverPort();
    }
    return ports;
}

DovecotServer::DovecotServer(bool tls) : tls_(tls)
{
    // Adding group and other read and search bits lets the mail user pass through the temporary
    // folder to reach mail/ and passwd.
    if (const passwd *pw = ::getpwnam("mail")) {
        mailUid = pw->pw_uid;
        mailGid = pw->pw_gid;
    }
    QFile::setPermissions(dir_.path(),
        QFile::permissions(dir_.path()) | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    QDir d(dir_.path());
    for (const char *sub : {"run", "state", "mail"})
        d.mkpath(QString::fromLatin1(sub));
    giveToMail(dir_.filePath(QStringLiteral("mail")));
    // Created empty so addUser can always append and Dovecot finds the file even with no users.
    writeFile(dir_.filePath(QStringLiteral("passwd")), {});
}

DovecotServer::~DovecotServer() { stop(); }

QString DovecotServer::maildir(const QString &user) const
{
    return dir_.filePath(QStringLiteral("mail/%1/Maildir").arg(user));
}

// Appends a "user:{PLAIN}password" line, so adding a name twice leaves two entries. The home, the
// Maildir and its three subfolders are then handed to the mail user, because mkpath created them
// as the current user.
void DovecotServer::addUser(const QString &user, const QString &password)
{
    QFile f(dir_.filePath(QStringLiteral("passwd")));
    f.open(QIODevice::Append);
    f.write(QStringLiteral("%1:{PLAIN}%2\n").arg(user, password).toUtf8());
    f.close();
    QDir d;
    for (const char *sub : {"new", "cur", "tmp"})
        d.mkpath(maildir(user) + QLatin1Char('/') + QLatin1String(sub));
    for (const QString &p :
        {dir_.filePath(QStringLiteral("mail/") + user), maildir(user), maildir(user) + QStringLiteral("/new"),
            maildir(user) + QStringLiteral("/cur"), maildir(user) + QStringLiteral("/tmp")})
        giveToMail(p);
}

void DovecotServer::deliver(const QString &user, const QByteArray &message)
{
    // Names sort in delivery order, so the server numbers messages as delivered.
    const QString name = QStringLiteral("%1.M%2P1.quillmate-test").arg(1000000000 + delivered_).arg(delivered_);
    // For the fourth delivery delivered_ is 3, giving "1000000003.M3P1.quillmate-test"; the offset
    // keeps the leading number at ten digits, so string order matches number order.
    ++delivered_;
    const QString tmp = maildir(user) + QStringLiteral("/tmp/") + name;
    writeFile(tmp, message);
    giveToMail(tmp);
    // Writing in tmp and then renaming into new keeps the server from ever seeing a half-written
    // message.
    QFile::rename(tmp, maildir(user) + QStringLiteral("/new/") + name);
}

bool DovecotServer::start()
{
    // Two ports are reserved even without tls; the second then goes unused and tlsPort_ stays 0.
    const QList<quint16> ports = freeTcpPorts(2);
    port_ = ports[0];
    tlsPort_ = tls_ ? ports[1] : 0;
    const QString t = dir_.path();
    if (tls_ && !makeLoopbackCertificate(t, &error_))
        return false;
    // The auth-client socket is opened to everyone with mode 0666 so an SMTP server running as
    // another user can check logins through authSocket(). disable_plaintext_auth = no lets logins
    // succeed on the plain port without TLS.
    QString conf = QStringLiteral(R"(protocols = pop3
listen = 127.0.0.1
hostname = quillmate-test
base_dir = @DIR@/run
state_dir = @DIR@/state
log_path = @DIR@/dovecot.log
disable_plaintext_auth = no
auth_mechanisms = plain login
auth_verbose = yes
auth_failure_delay = 0
first_valid_uid = @UID@
first_valid_gid = @GID@
mail_location = maildir:~/Maildir
pop3_uidl_format = %08Xu%08Xv
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u @DIR@/passwd
}
userdb {
  driver = static
  args = uid=@UID@ gid=@GID@ home=@DIR@/mail/%u
}
service pop3-login {
  inet_listener pop3 {
    port = @PORT@
  }
  inet_listener pop3s {
    port = @TLSPORT@
    ssl = yes
  }
}
service auth {
  unix_listener auth-client {
    mode = 0666
  }
}
# Refused logins slow no later test down.
service anvil {
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
)");
    conf.replace(QLatin1String("@DIR@"), t)
        .replace(QLatin1String("@UID@"), QString::number(mailUid))
        .replace(QLatin1String("@GID@"), QString::number(mailGid))
        .replace(QLatin1String("@PORT@"), QString::number(port_))
        .replace(QLatin1String("@TLSPORT@"), QString::number(tlsPort_));
    // The leading < makes Dovecot read the certificate and key from those files in the temporary
    // folder.
    conf += tls_ ? QStringLiteral("ssl = yes\nssl_cert = <%1/cert.pem\nssl_key = <%1/key.pem\n").arg(t)
                 : QStringLiteral("ssl = no\n");
    writeFile(dir_.filePath(QStringLiteral("dovecot.conf")), conf.toUtf8());
    // Merged channels put everything dovecot prints into one buffer, which the failure message
    // below includes; -F keeps dovecot in the foreground so this QProcess tracks and stops it.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("dovecot"),
        {QStringLiteral("-F"), QStringLiteral("-c"), dir_.filePath(QStringLiteral("dovecot.conf"))});
    if (!process_.waitForStarted(10000)) {
        error_ = QStringLiteral("dovecot does not start: ") + process_.errorString();
        return false;
    }
    // The lambda ends the wait as soon as dovecot exits, and the error then joins its output with
    // the log file.
    if (waitForGreeting(port_, "+OK", [this] { return process_.state() != QProcess::NotRunning; }))
        return true;
    QFile log(dir_.filePath(QStringLiteral("dovecot.log")));
    log.open(QIODevice::ReadOnly);
    error_ = QStringLiteral("dovecot does not answer: ") + QString::fromUtf8(process_.readAll() + log.readAll());
    return false;
}

QList<QByteArray> DovecotServer::messages(const QString &user) const
{
    QList<QPair<QString, QByteArray>> found; // by delivery time in the name, then the name
    // The server may move a message from new to cur and extend its name, so both folders are read
    // and order comes from the name's leading number.
    for (const char *sub : {"/new", "/cur"}) {
        QDir d(maildir(user) + QLatin1String(sub));
        for (const QString &name : d.entryList(QDir::Files)) {
            QFile f(d.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                found.append({name, f.readAll()});
        }
    }
    // "1000000001.M1P1…" sorts before "1000000002.M2P1…:2,S" because 1000000001 < 1000000002. A
    // name without a number reads as 0 and sorts first, and equal numbers fall back to the full
    // name.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        const qint64 ta = a.first.section(QLatin1Char('.'), 0, 0).toLongLong();
        const qint64 tb = b.first.section(QLatin1Char('.'), 0, 0).toLongLong();
        return ta != tb ? ta < tb : a.first < b.first;
    });
    QList<QByteArray> out;
    for (const auto &m : found)
        out << m.second;
    return out;
}

QByteArray DovecotServer::log() const
{
    QFile f(dir_.filePath(QStringLiteral("dovecot.log")));
    // Empty before start or whenever dovecot has not written the log.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void DovecotServer::stop()
{
    // Returns at once when never started or already ended, so the destructor can follow an
    // explicit stop. terminate asks the process to end, and kill follows after 10 s.
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

} // namespace qmtest
