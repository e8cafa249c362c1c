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

} // namespace qm
