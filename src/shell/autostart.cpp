/*
 * Manages the log-in autostart entry. Its path is in the writable generic config folder, and the
 * file being there is all that says the program starts at log-in. setStartAtLogin writes the text
 * from autostartEntry, with the executable quoted for the Exec line, or deletes the file. Any
 * failure becomes a qm::Error that names the path.
 */
#include "autostart.h"

#include "error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace qm {

namespace {
// One argument of an Exec line: quoted, with the characters the format reserves escaped
// (and the backslash doubled once more for the string value itself).
QString execArgument(const QString &arg)
{
    // Example: a\b% gives "a\\\\b%%": four backslashes, and the percent doubled.
    QString quoted;
    for (const QChar c : arg) {
        // These characters get one backslash in front; a backslash gets three more, so one becomes
        // four.
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += u'\\';
        else if (c == u'\\')
            quoted += QStringLiteral("\\\\\\");
        // A percent starts a field code in an Exec line, so it is doubled to stay a literal
        // percent.
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return u'"' + quoted + u'"';
}
} // namespace

QString autostartFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/quillmate.desktop"));
}

bool startsAtLogin() { return QFile::exists(autostartFilePath()); }

QString autostartEntry(const QString &executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quillmate\n"
                          "Comment=Start Quillmate in the tray, so that its reminders are shown\n"
                          "Exec=%1 --minimized\n"
                          "Icon=quillmate\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(executable));
}

void setStartAtLogin(bool on, const QString &executable)
{
    const QString path = autostartFilePath();
    if (!on) {
        // A missing file already means off, so only a failed removal throws.
        if (QFile::exists(path) && !QFile::remove(path))
            throw Error(QCoreApplication::translate("qm", "Cannot remove %1").arg(path));
        return;
    }
    // Creates the autostart folder if it is not there; its result is not checked, and a failure
    // shows up at the open below.
    QDir().mkpath(QFileInfo(path).path());
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write never
    // leaves a half-written entry in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(autostartEntry(executable).toUtf8()) < 0 || !file.commit())
        throw Error(QCoreApplication::translate("qm", "Cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace qm
