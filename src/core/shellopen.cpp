/*
 * Hands files, programs and addresses to the desktop through Qt: files and addresses go to
 * QDesktopServices, programs to a detached QProcess. instance() returns this desktop
 * implementation unless a test installed its own.
 */
#include "shellopen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace qm {

namespace {

// A file: address that keeps bytes that are not UTF-8 (percent-encoded).
QUrl fileUrl(const QByteArray &path)
{
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode);
}

class DesktopShellOpen : public ShellOpen {
public:
    bool open(const QString &, const QString &, const QByteArray &path) override
    {
        return QDesktopServices::openUrl(fileUrl(path));
    }
    QString start(const QString &, const QString &, const QByteArray &path) override
    {
        const QString program = QFile::decodeName(path);
        // Round-trips the bytes through the file name encoding; a mismatch means the decoded text
        // would name a different file.
        if (QFile::encodeName(program) != path) // a Qt process can only be given text
            return QCoreApplication::translate("qm", "its name is not valid text on this system");
        QProcess process;
        process.setProgram(program);
        process.setWorkingDirectory(QFileInfo(program).absolutePath());
        if (!process.startDetached())
            return process.errorString().isEmpty() ? QCoreApplication::translate("qm", "the system refused it")
                                                   : process.errorString();
        return {};
    }
    void openUrl(const QUrl &url) override { QDesktopServices::openUrl(url); }
};

DesktopShellOpen g_desktop;
ShellOpen *g_installed = nullptr;

} // namespace

ShellOpen &ShellOpen::instance() { return g_installed ? *g_installed : g_desktop; }
void ShellOpen::install(ShellOpen *shellOpen) { g_installed = shellOpen; }

} // namespace qm
