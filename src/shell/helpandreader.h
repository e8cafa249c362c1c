#pragma once
// "Help" and "Voice Reading" of the main window's menu: the manual and the reader are
// files in the program's app folder, opened through the desktop.
#include "programfolder.h" // readerPath()

#include <QString>
#include <QUrl>
#include <functional>

namespace qm {

// How the program hands a file or a program to the desktop. Tests replace it.
struct DesktopLauncher {
    // Opens a document with the desktop's program for it (the manual in the browser).
    std::function<bool(const QString &path)> openDocument;
    // Starts a program in the given working folder, without arguments and without a shell.
    std::function<bool(const QString &program, const QString &workingDir)> startProgram;
};
DesktopLauncher &desktopLauncher();

QString helpPath(); // app/Quillhelp.html

// Opens the manual with the desktop's program for it; where the desktop has none, in the
// program's own browser (ownBrowser, which says why when it cannot start), or else says
// why it cannot be shown. Nothing happens when the manual is missing.
void openHelp(const std::function<void(const QUrl &)> &ownBrowser = {});
// Starts the reader when it is there; nothing happens otherwise.
void startReader();

} // namespace qm
