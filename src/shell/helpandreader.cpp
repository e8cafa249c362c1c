/*
 * Opens the manual and starts the reader through one DesktopLauncher that tests can replace. By
 * default it opens documents through the desktop's URL handler and starts programs detached.
 */
#include "helpandreader.h"
#include "programfolder.h"

#include "ui.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace qm {

DesktopLauncher &desktopLauncher()
{
    // Made on the first call; tests swap its members through the returned reference.
    static DesktopLauncher launcher{
        [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); },
        [](const QString &program, const QString &dir) { return QProcess::startDetached(program, {}, dir); }};
    return launcher;
}

QString helpPath() { return appDir() + QStringLiteral("/Quillhelp.html"); }

void openHelp(const std::function<void(const QUrl &)> &ownBrowser)
{
    // A missing manual ends here in silence; the fallbacks run only when the desktop does not open
    // it.
    if (!QFileInfo(helpPath()).isFile() || desktopLauncher().openDocument(helpPath()))
        return;
    if (ownBrowser)
        ownBrowser(QUrl::fromLocalFile(helpPath()));
    else
        showError(QCoreApplication::translate("qm",
            "The manual %1 cannot be shown: the desktop has no program that opens web pages.")
                      .arg(QDir::toNativeSeparators(helpPath())));
}

void startReader()
{
    const QFileInfo reader(readerPath());
    // The reader must be a regular, executable file; it starts in the app folder.
    if (reader.isFile() && reader.isExecutable())
        desktopLauncher().startProgram(reader.absoluteFilePath(), appDir());
}

} // namespace qm
