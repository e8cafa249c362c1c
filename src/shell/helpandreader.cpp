#include "helpandreader.h"
#include "programfolder.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace qm {

DesktopLauncher &desktopLauncher()
{
    static DesktopLauncher launcher{
        [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); },
        [](const QString &program, const QString &dir) { return QProcess::startDetached(program, {}, dir); }};
    return launcher;
}

QString helpPath() { return appDir() + QStringLiteral("/Quillhelp.html"); }

void openHelp()
{
    if (QFileInfo(helpPath()).isFile())
        desktopLauncher().openDocument(helpPath());
}

void startReader()
{
    const QFileInfo reader(readerPath());
    if (reader.isFile() && reader.isExecutable())
        desktopLauncher().startProgram(reader.absoluteFilePath(), appDir());
}

} // namespace qm
