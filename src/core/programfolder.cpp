#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace qm {

namespace {
QString &overrideDir()
{
    static QString d;
    return d;
}
} // namespace

QString programDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    return QCoreApplication::applicationDirPath();
}

void setProgramDir(const QString &dir) { overrideDir() = QDir(dir).absolutePath(); }

QString programPath(const QString &relative) { return QDir(programDir()).filePath(relative); }

QString databasePath() { return programPath(QStringLiteral("data/orgdb.db")); }
QString dataDir() { return programPath(QStringLiteral("data")); }
QString mailboxDir() { return programPath(QStringLiteral("data/mailbox")); }
QString browserProfileDir() { return programPath(QStringLiteral("data/browser")); }
QString friendListPath() { return programPath(QStringLiteral("data/friend.dat")); }
QString iconDir() { return programPath(QStringLiteral("icon")); }
QString pictureDir() { return programPath(QStringLiteral("pic")); }
QString appDir() { return programPath(QStringLiteral("app")); }

} // namespace qm
