/*
 * Runs a throwaway Postfix SMTP server for tests that accepts mail only after a login checked
 * through the Dovecot server's auth socket, and delivers into that server's mail root. addMailbox
 * collects addresses that start then writes into a mailbox map. start makes a certificate, creates
 * the conf, queue and data folders, fills the main.cf and master.cf templates, and runs "postfix
 * start". It then waits for a "220" greeting while master.pid holds a number. stop runs "postfix
 * stop" and waits for the master process to end, aborting Postfix if it lingers.
 */
#include "postfixserver.h"
#include "dovecotserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace qmtest {

namespace {

// Returns false on an open failure or a short write instead of aborting; start turns that into
// error_.
bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    const QByteArray bytes = text.toUtf8();
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every service runs outside a chroot, so nothing needs copying into the queue folder.
const char *const kMasterCf = R"(@PORT@ inet n - n - - smtpd
pickup    unix  n       -       n       60      1       pickup
cleanup   unix  n       -       n       -       0       cleanup
qmgr      unix  n       -       n       300     1       qmgr
tlsmgr    unix  -       -       n       1000?   1       tlsmgr
rewrite   unix  -       -       n       -       -       trivial-rewrite
bounce    unix  -       -       n       -       0       bounce
defer     unix  -       -       n       -       0       bounce
trace     unix  -       -       n       -       0       bounce
verify    unix  -       -       n       -       1       verify
flush     unix  n       -       n       1000?   0       flush
proxymap  unix  -       -       n       -       -       proxymap
proxywrite unix -       -       n       -       1       proxymap
showq     unix  n       -       n       -       -       showq
error     unix  -       -       n       -       -       error
retry     unix  -       -       n       -       -       error
discard   unix  -       -       n       -       -       discard
virtual   unix  -       n       n       -       -       virtual
anvil     unix  -       -       n       -       1       anvil
scache    unix  -       -       n       -       1       scache
postlog   unix-dgram n  -       n       -       1       postlogd
)";

// No name is ever looked up and nothing leaves the machine: every address outside the
// virtual domain ends in the error transport.
const char *const kMainCf = R"(compatibility_level = 3.6
queue_directory = @DIR@/queue
data_directory = @DIR@/data
maillog_file = @DIR@/maillog
maillog_file_prefixes = @DIR@
mail_owner = postfix
myhostname = quillmate-test.localdomain
mydomain = localdomain
myorigin = $myhostname
mydestination =
inet_interfaces = 127.0.0.1
inet_protocols = ipv4
mynetworks = 127.0.0.1/32
smtpd_peername_lookup = no
smtp_dns_support_level = disabled
default_transport = error:no outbound mail here
relay_transport = error:no outbound mail here
local_transport = error:no local mail here
alias_maps =
alias_database =
local_recipient_maps =
biff = no
virtual_mailbox_domains = @DOMAIN@
virtual_mailbox_base = @MAILROOT@
virtual_mailbox_maps = texthash:@DIR@/mailboxes
virtual_uid_maps = static:@UID@
virtual_gid_maps = static:@GID@
virtual_minimum_uid = 1
message_size_limit = 209715200
virtual_mailbox_limit = 0
mailbox_size_limit = 0
smtpd_sasl_auth_enable = yes
smtpd_sasl_type = dovecot
smtpd_sasl_path = @AUTH@
smtpd_relay_restrictions = permit_sasl_authenticated, reject
smtpd_recipient_restrictions = permit_sasl_authenticated, reject
smtpd_tls_security_level = may
smtpd_tls_cert_file = @DIR@/cert.pem
smtpd_tls_key_file = @DIR@/key.pem
)";

} // namespace

PostfixServer::PostfixServer(const DovecotServer &dovecot) : dovecot_(dovecot)
{
    // Postfix's own user walks into the queue; the folder must be root's and open to it.
    QFile::setPermissions(dir_.path(),
        QFile::permissions(dir_.path()) | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
}

PostfixServer::~PostfixServer() { stop(); }

// Takes effect only at the next start. Each address becomes a line "addr addr/Maildir/" under
// Dovecot's mail root. Mail therefore reaches maildir(addr) on the Dovecot side only when the
// Dovecot user has that same full address as its name.
void PostfixServer::addMailbox(const QString &address) { mailboxes_ << address; }

// Succeeds only when the command finishes within 60 s with a normal exit and code 0; the merged
// output is stored even on failure when output is given.
bool PostfixServer::postfix(const QString &command, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("postfix"), {QStringLiteral("-c"), dir_.filePath(QStringLiteral("conf")), command});
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return ok;
}

// Reads the pid the master process records in the queue folder; gives 0 when the file is absent or
// not a number.
qint64 PostfixServer::masterPid() const
{
    QFile f(dir_.filePath(QStringLiteral("queue/pid/master.pid")));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

bool PostfixServer::start()
{
    const QString t = dir_.path();
    if (!makeLoopbackCertificate(t, &error_))
        return false;
    QDir d(t);
    for (const char *sub : {"conf", "queue", "data"})
        d.mkpath(QString::fromLatin1(sub));
    // The mail ids default to 8 as in dovecotserver.cpp; postfixUid stays 0 when no postfix user
    // exists, which the check below rejects.
    uid_t mailUid = 8, postfixUid = 0;
    gid_t mailGid = 8;
    if (const passwd *pw = ::getpwnam("mail")) {
        mailUid = pw->pw_uid;
        mailGid = pw->pw_gid;
    }
    if (const passwd *pw = ::getpwnam("postfix"))
        postfixUid = pw->pw_uid;
    // The data folder must belong to Postfix's user; a failed chown is reported with the same
    // message as a missing user.
    if (!postfixUid
        || ::chown(QFile::encodeName(d.filePath(QStringLiteral("data"))).constData(), postfixUid, gid_t(-1)) != 0) {
        error_ = QStringLiteral("Postfix's user is missing");
        return false;
    }
    port_ = freeTcpPorts(1).first();
    QString mailboxes;
    for (const QString &m : mailboxes_)
        mailboxes += QStringLiteral("%1 %1/Maildir/\n").arg(m);
    QString main = QString::fromLatin1(kMainCf);
    main.replace(QLatin1String("@DIR@"), t)
        .replace(QLatin1String("@DOMAIN@"), domain())
        .replace(QLatin1String("@MAILROOT@"), dovecot_.mailRoot())
        .replace(QLatin1String("@UID@"), QString::number(mailUid))
        .replace(QLatin1String("@GID@"), QString::number(mailGid))
        .replace(QLatin1String("@AUTH@"), dovecot_.authSocket());
    QString master = QString::fromLatin1(kMasterCf);
    master.replace(QLatin1String("@PORT@"), QStringLiteral("127.0.0.1:%1").arg(port_));
    if (!writeText(d.filePath(QStringLiteral("mailboxes")), mailboxes)
        || !writeText(d.filePath(QStringLiteral("conf/main.cf")), main)
        || !writeText(d.filePath(QStringLiteral("conf/master.cf")), master)) {
        error_ = QStringLiteral("cannot write Postfix's configuration");
        return false;
    }
    QString output;
    if (!postfix(QStringLiteral("start"), &output)) {
        error_ = QStringLiteral("postfix does not start: ") + output + QString::fromUtf8(log());
        return false;
    }
    // Set before the wait so stop and the destructor still shut Postfix down when no greeting
    // comes.
    started_ = true;
    // The wait continues only while master.pid holds a positive number.
    if (waitForGreeting(port_, "220", [this] { return masterPid() > 0; }))
        return true;
    error_ = QStringLiteral("postfix does not answer: ") + QString::fromUtf8(log());
    return false;
}

void PostfixServer::stop()
{
    if (!started_)
        return;
    started_ = false;
    // The pid is read before the stop command runs, so the wait below has it.
    const qint64 pid = masterPid();
    postfix(QStringLiteral("stop"));
    // The master ends its services before it goes; the folder may only go after it.
    QElapsedTimer waited;
    waited.start();
    // kill with signal 0 fails once no such process exists. A zombie, whose stat line reads like
    // "1234 (master) Z 1 …", has already exited and counts as gone.
    auto alive = [pid] {
        if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
            return false;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        return !(stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z "));
    };
    // Polls every 20 ms for up to 10 s, then runs "postfix abort" against a master that is still
    // alive.
    while (alive() && waited.elapsed() < 10000)
        QThread::msleep(20);
    if (alive())
        postfix(QStringLiteral("abort"));
}

QByteArray PostfixServer::log() const
{
    QFile f(dir_.filePath(QStringLiteral("maillog")));
    // maillog_file in main.cf points here; the result is empty until Postfix writes it.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace qmtest
