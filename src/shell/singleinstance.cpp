#include "singleinstance.h"

#include "ui.h"

#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {
const QByteArray kShow = "show\n";
const QByteArray kShown = "ok\n";
constexpr int kTimeoutMs = 3000;

// A folder that is ours alone: a real folder (not a link), owned by us, closed to others.
QString checkPrivate(const QString &path)
{
    struct stat st { };
    const QByteArray p = QFile::encodeName(path);
    if (::lstat(p.constData(), &st) != 0)
        return QStringLiteral("%1 cannot be read (%2)").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (st.st_uid != ::getuid())
        return QStringLiteral("%1 belongs to another user (uid %2)").arg(path).arg(st.st_uid);
    if (st.st_mode & 077)
        return QStringLiteral("%1 is open to other users").arg(path);
    return {};
}

// Makes path as a 0700 folder when missing, then checks that it is ours alone.
QString makePrivate(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("%1 cannot be made (%2)").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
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

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

SingleInstance::~SingleInstance() { server_.close(); }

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
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return name;
}

bool SingleInstance::claim()
{
    QString why;
    const QString folder = privateFolder(&why);
    if (folder.isEmpty()) {
        showMessage(QStringLiteral("Quillmate cannot make sure that it runs only once: %1. "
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
        qWarning("Quillmate: another start holds %s; going on without it", qPrintable(path + ".lock"));
    if (askRunningCopyToShow(path))
        return false;
    if (!listen(path))
        qWarning("Quillmate: cannot listen on %s; a second start will not find this copy", qPrintable(path));
    return true;
}

bool SingleInstance::askRunningCopyToShow(const QString &path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    // Only a copy run by this same user is the running copy.
    if (peerUid(socket.socketDescriptor()) != long(::getuid()))
        return false;
    socket.write(kShow);
    socket.waitForBytesWritten(kTimeoutMs);
    // Wait for the answer so that the window is up before this copy ends; a copy that
    // answers nothing still holds the name, so this one ends all the same.
    while (!socket.canReadLine() && socket.waitForReadyRead(kTimeoutMs)) { }
    return true;
}

bool SingleInstance::listen(const QString &path)
{
    if (server_.listen(path))
        return true;
    // A socket left behind by a copy that crashed, or one that is not ours: nobody of
    // ours answered on it, so take the name over.
    QLocalServer::removeServer(path);
    return server_.listen(path);
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (peerUid(socket->socketDescriptor()) != long(::getuid())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == kShow) {
                    Q_EMIT showRequested();
                    socket->write(kShown);
                    socket->flush();
                }
            }
        });
    }
}

} // namespace qm
