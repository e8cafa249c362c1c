#include "singleinstance.h"

#include "logging.h"
#include "ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qm {

namespace {
const QByteArray kShow = "show\n";
const QByteArray kShown = "ok\n";
const QByteArray kFile = "file ";
// A request longer than this is not ours: its connection is dropped.
constexpr qsizetype kMaxRequest = 1 << 20;
constexpr int kTimeoutMs = 3000;

// A folder that is ours alone: a real folder (not a link), owned by us, closed to others.
QString checkPrivate(const QString &path)
{
    struct stat st { };
    const QByteArray p = QFile::encodeName(path);
    if (::lstat(p.constData(), &st) != 0)
        return QCoreApplication::translate("qm", "%1 cannot be read (%2)")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode))
        return QCoreApplication::translate("qm", "%1 is not a folder").arg(path);
    if (st.st_uid != ::getuid())
        return QCoreApplication::translate("qm", "%1 belongs to another user (uid %2)").arg(path).arg(st.st_uid);
    if (st.st_mode & 077)
        return QCoreApplication::translate("qm", "%1 is open to other users").arg(path);
    return {};
}

// The socket address of path, or false when the path does not fit.
bool socketAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray p = QFile::encodeName(path);
    *address = {};
    address->sun_family = AF_UNIX;
    if (p.size() >= int(sizeof address->sun_path))
        return false;
    std::memcpy(address->sun_path, p.constData(), size_t(p.size()));
    return true;
}

// Waits until fd can be read (or written) or the time is up.
bool waitFor(int fd, short events)
{
    pollfd one{fd, events, 0};
    int n;
    do
        n = ::poll(&one, 1, kTimeoutMs);
    while (n < 0 && errno == EINTR);
    return n > 0;
}

// Makes path as a 0700 folder when missing, then checks that it is ours alone.
QString makePrivate(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return QCoreApplication::translate("qm", "%1 cannot be made (%2)")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return checkPrivate(path);
}
} // namespace

long peerUid(qintptr socketDescriptor)
{
    struct ucred cred { };
    socklen_t len = sizeof cred;
    if (socketDescriptor < 0 || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return -1;
    return long(cred.uid);
}

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) { }

SingleInstance::~SingleInstance()
{
    if (server_ < 0)
        return;
    ::close(server_);
    ::unlink(QFile::encodeName(serverPath_).constData());
}

QString SingleInstance::privateFolder(QString *why)
{
    // The user's runtime folder is private when it is really ours; otherwise a folder of
    // our own in the temp folder, whose fixed name another user may have taken first.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && checkPrivate(runtime).isEmpty()) {
        const QString folder = QDir(runtime).filePath(QStringLiteral("quillmate"));
        if (makePrivate(folder).isEmpty())
            return folder;
    }
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("quillmate-%1").arg(::getuid()));
    const QString problem = makePrivate(folder);
    if (why)
        *why = problem;
    return problem.isEmpty() ? folder : QString();
}

QString SingleInstance::socketName()
{
    const QString forced = qEnvironmentVariable("QUILLMATE_INSTANCE");
    QString desktop = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (desktop.isEmpty())
        desktop = qEnvironmentVariable("DISPLAY");
    QString name = QStringLiteral("instance-%1").arg(forced.isEmpty() ? desktop : forced);
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_'
            || u == '.' || u == '-';
        if (!plain)
            c = u'_';
    }
    return name;
}

bool SingleInstance::claim(const QStringList &files)
{
    QString why;
    const QString folder = privateFolder(&why);
    if (folder.isEmpty()) {
        showMessage(tr("Quillmate cannot make sure that it runs only once: %1. "
                       "A second start will open a second copy. Remove that folder or set "
                       "XDG_RUNTIME_DIR to a private folder of yours.")
                        .arg(why));
        return true;
    }
    const QString path = QDir(folder).filePath(socketName());
    QLockFile lock(path + QStringLiteral(".lock"));
    // Only this user can hold the lock; a start that holds it longer than this has hung,
    // and this copy goes on without it.
    if (!lock.tryLock(kLockWaitMs))
        qCWarning(lcApp) << "Another start holds" << path + ".lock" << "; going on without it";
    if (askRunningCopyToShow(path, files))
        return false;
    if (!listen(path))
        qCWarning(lcApp) << "Cannot listen on" << path << "; a second start will not find this copy";
    return true;
}

bool SingleInstance::askRunningCopyToShow(const QString &path, const QStringList &files)
{
    sockaddr_un address;
    if (!socketAddress(path, &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Only a copy run by this same user is the running copy.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || peerUid(fd) != long(::getuid())) {
        ::close(fd);
        return false;
    }
    QByteArray request;
    for (const QString &file : files)
        request += kFile + file.toUtf8().toBase64() + '\n';
    request += kShow;
    for (qsizetype sent = 0; sent < request.size() && waitFor(fd, POLLOUT);) {
        const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    // Wait for the answer so that the window is up before this copy ends; a copy that
    // answers nothing still holds the name, so this one ends all the same.
    QByteArray answer;
    char buffer[64];
    while (!answer.contains('\n') && waitFor(fd, POLLIN)) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        answer.append(buffer, int(n));
    }
    ::close(fd);
    return true;
}

bool SingleInstance::listen(const QString &path)
{
    sockaddr_un address;
    if (!socketAddress(path, &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // A socket left behind by a copy that crashed, or one that is not ours: nobody of
    // ours answered on it, so take the name over. Only the user may connect.
    ::unlink(address.sun_path);
    const mode_t mask = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    server_ = fd;
    serverPath_ = path;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SingleInstance::onConnection);
    return true;
}

void SingleInstance::onConnection()
{
    int fd;
    while ((fd = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
        if (peerUid(fd) != long(::getuid())) {
            ::close(fd);
            continue;
        }
        auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd] {
            onRequest(fd);
            char probe;
            const ssize_t n = ::recv(fd, &probe, 1, MSG_PEEK);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                || pending_.value(fd).size() > kMaxRequest) {
                pending_.remove(fd);
                files_.remove(fd);
                notifier->setEnabled(false);
                notifier->deleteLater();
                ::close(fd);
            }
        });
    }
}

void SingleInstance::onRequest(int fd)
{
    // Lines may come in pieces: keep what has come until its line is whole.
    char buffer[4096];
    ssize_t n;
    QByteArray &pending = pending_[fd];
    while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0 && pending.size() <= kMaxRequest)
        pending.append(buffer, int(n));
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        onLine(fd, line);
    }
}

void SingleInstance::onLine(int fd, const QByteArray &line)
{
    if (line.startsWith(kFile)) {
        files_[fd] << QString::fromUtf8(QByteArray::fromBase64(line.mid(kFile.size())));
        return;
    }
    if (line + '\n' != kShow)
        return;
    // Answer first: the files may take a while, and the later start is waiting to end.
    (void)!::send(fd, kShown.constData(), size_t(kShown.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    const QStringList files = files_.take(fd);
    Q_EMIT showRequested();
    if (!files.isEmpty())
        Q_EMIT filesGiven(files);
}

} // namespace qm
