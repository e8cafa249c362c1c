/*
 * Derives every path from programDir() and a layout test. Tests override both through
 * setProgramDir or setInstalledProgramDir; otherwise the layout is installed when no data/ folder
 * sits beside the executable. programPath() maps build-folder names into the installed places, and
 * the role functions build on it, so each call follows the layout in force at that moment.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qm {

namespace {
// Empty until a test sets a folder; once set, it replaces both the executable's folder and the
// on-disk layout test.
QString &overrideDir()
{
    static QString d;
    return d;
}

bool &overrideInstalled()
{
    static bool installed = false;
    return installed;
}

// P/share/quillmate and P/libexec/quillmate of an installed copy in P/bin.
QString installedPath(const char *relative)
{
    // cleanPath folds the "..": with programDir /opt/q/bin, "share/quillmate" gives
    // /opt/q/share/quillmate.
    return QDir::cleanPath(programDir() + QStringLiteral("/../") + QLatin1String(relative));
}

QString sharePath(const QString &name) { return installedPath("share/quillmate") + u'/' + name; }

// The user's own files of an installed copy.
QString userDataDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("quillmate"));
}

// Read-only parts: beside the executable, or under P/share/quillmate.
QString shipped(const QString &name) { return programPath(name); }
} // namespace

QString programDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    return QCoreApplication::applicationDirPath();
}

void setProgramDir(const QString &dir)
{
    overrideDir() = QDir(dir).absolutePath();
    overrideInstalled() = false;
}

void setInstalledProgramDir(const QString &binDir)
{
    overrideDir() = QDir(binDir).absolutePath();
    overrideInstalled() = true;
}

QString programPath(const QString &relative)
{
    // In an installed copy the names of the build-folder layout lead to their places.
    if (installedLayout()) {
        // "data/orgdb.db" splits into "data" and "orgdb.db", giving dataDir()/orgdb.db; "data"
        // alone gives dataDir() itself.
        const QString first = relative.section(QLatin1Char('/'), 0, 0);
        const QString rest = relative.section(QLatin1Char('/'), 1);
        if (first == QLatin1String("data"))
            return rest.isEmpty() ? dataDir() : QDir(dataDir()).filePath(rest);
        // Any other first part, or a name with no slash, falls through to the executable's folder
        // even when installed.
        if (first == QLatin1String("icon") || first == QLatin1String("pic") || first == QLatin1String("app"))
            return sharePath(relative);
    }
    return QDir(programDir()).filePath(relative);
}

bool installedLayout()
{
    if (!overrideDir().isEmpty())
        return overrideInstalled();
    // Without an override the layout is read from disk on each call, so creating or removing data/
    // changes the answer.
    return !QFileInfo(QDir(programDir()).filePath(QStringLiteral("data"))).isDir();
}

QString dataDir() { return installedLayout() ? userDataDir() : programPath(QStringLiteral("data")); }
QString databasePath() { return QDir(dataDir()).filePath(QStringLiteral("orgdb.db")); }
QString mailboxDir() { return QDir(dataDir()).filePath(QStringLiteral("mailbox")); }
QString mailViewDir() { return QDir(dataDir()).filePath(QStringLiteral("mailview")); }
QString browserProfileDir() { return QDir(dataDir()).filePath(QStringLiteral("browser")); }
QString friendListPath() { return QDir(dataDir()).filePath(QStringLiteral("friend.dat")); }
QString iconDir() { return shipped(QStringLiteral("icon")); }
QString pictureDir() { return shipped(QStringLiteral("pic")); }
QString appDir() { return shipped(QStringLiteral("app")); }

QString readerPath()
{
    return installedLayout() ? installedPath("libexec/quillmate/Reader") : programPath(QStringLiteral("app/Reader"));
}

QString modulePath(const QString &name)
{
    if (installedLayout()) {
        // QM_INSTALL_LIBDIR is a build-time literal joined to "/quillmate"; an absolute one is
        // used as is, a relative one is resolved against P.
        const QString libDir = QStringLiteral(QM_INSTALL_LIBDIR "/quillmate");
        return (QDir::isAbsolutePath(libDir) ? libDir : installedPath(QM_INSTALL_LIBDIR "/quillmate")) + u'/' + name;
    }
    // Uses applicationDirPath rather than programDir(), so a test's program folder never redirects
    // module loading.
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

QString browserModulePath() { return modulePath(QStringLiteral("libquillmate-browser.so")); }

QString schemaPath() { return installedLayout() ? sharePath(QStringLiteral("schema.sql")) : QString(); }

} // namespace qm
