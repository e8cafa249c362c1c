#pragma once
// The seam to the desktop's "open": a file handed to the program the desktop associates
// with it. Never through a shell. Tests install their own to see what would be opened.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace qm {

class ShellOpen {
public:
    virtual ~ShellOpen() = default;
    // Opens the file name in folder; what the desktop answers is not reported.
    virtual void open(const QString &folder, const QString &name) = 0;
    // Opens an address with the desktop's program for it (a web page in the desktop's browser).
    virtual void openUrl(const QUrl &url) = 0;

    static ShellOpen &instance();
    // Replaces the current one (nullptr restores the desktop's). Not owned.
    static void install(ShellOpen *shellOpen);
};

// For tests: records "folder|name" of each open, and each address.
class RecordingShellOpen : public ShellOpen {
public:
    QStringList opened;
    void open(const QString &folder, const QString &name) override { opened << folder + u'|' + name; }
    void openUrl(const QUrl &url) override { opened << url.toString(); }
};

} // namespace qm
