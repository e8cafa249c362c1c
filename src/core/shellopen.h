#pragma once
// The seam to the desktop's "open": a file handed to the program the desktop associates
// with it. Never through a shell. Tests install their own to see what would be opened.
#include <QString>
#include <QStringList>

namespace qm {

class ShellOpen {
public:
    virtual ~ShellOpen() = default;
    // Opens the file name in folder; what the desktop answers is not reported.
    virtual void open(const QString &folder, const QString &name) = 0;

    static ShellOpen &instance();
    // Replaces the current one (nullptr restores the desktop's). Not owned.
    static void install(ShellOpen *shellOpen);
};

// For tests: records "folder|name" of each open.
class RecordingShellOpen : public ShellOpen {
public:
    QStringList opened;
    void open(const QString &folder, const QString &name) override { opened << folder + u'|' + name; }
};

} // namespace qm
