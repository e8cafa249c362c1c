#include "singleinstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <unistd.h>

namespace qm {

namespace {
const QByteArray kShow = "show\n";
const QByteArray kShown = "ok\n";
constexpr int kTimeoutMs = 3000;
} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

SingleInstance::~SingleInstance() { server_.close(); }

QString SingleInstance::serverName()
{
    const QString forced = qEnvironmentVariable("QUILLMATE_INSTANCE");
    QString desktop = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (desktop.isEmpty())
        desktop = qEnvironmentVariable("DISPLAY");
    QString name = QStringLiteral("quillmate-%1-%2").arg(getuid()).arg(forced.isEmpty() ? desktop : forced);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    // The user's runtime folder is private to the user; fall back to the temp folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(name);
    return QDir(QDir::tempPath()).filePath(name);
}

bool SingleInstance::claim()
{
    QLockFile lock(serverName() + QStringLiteral(".lock"));
    lock.lock();
    if (askRunningCopyToShow())
        return false;
    if (!listen())
        qWarning("Quillmate: cannot listen on %s; a second start will not find this copy", qPrintable(serverName()));
    return true;
}

bool SingleInstance::askRunningCopyToShow()
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write(kShow);
    socket.waitForBytesWritten(kTimeoutMs);
    // Wait for the answer so that the window is up before this copy ends; a copy that
    // answers nothing still holds the name, so this one ends all the same.
    while (!socket.canReadLine() && socket.waitForReadyRead(kTimeoutMs)) { }
    return true;
}

bool SingleInstance::listen()
{
    if (server_.listen(serverName()))
        return true;
    // A socket left behind by a copy that crashed: nobody answered on it, so take it over.
    QLocalServer::removeServer(serverName());
    return server_.listen(serverName());
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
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
