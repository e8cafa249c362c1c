#include "shellopen.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace qm {

namespace {

class DesktopShellOpen : public ShellOpen {
public:
    void open(const QString &folder, const QString &name) override
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(folder + u'/' + name)));
    }
    void openUrl(const QUrl &url) override { QDesktopServices::openUrl(url); }
};

DesktopShellOpen g_desktop;
ShellOpen *g_installed = nullptr;

} // namespace

ShellOpen &ShellOpen::instance() { return g_installed ? *g_installed : g_desktop; }
void ShellOpen::install(ShellOpen *shellOpen) { g_installed = shellOpen; }

} // namespace qm
