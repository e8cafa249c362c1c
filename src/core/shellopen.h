#pragma once
// The seam to the desktop: a file handed to the program the desktop associates with it,
// or a program file started in its own folder. Never through a shell. Tests install their
// own to see what would be opened or started.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace qm {

class ShellOpen {
public:
    virtual ~ShellOpen() = default;
    // Opens the file name in folder (path: the file system's bytes for folder/name) with
    // the desktop's program for it; false when the desktop has none.
    virtual bool open(const QString &folder, const QString &name, const QByteArray &path) = 0;
    // Starts the program file name in folder, with folder as its working folder and no
    // arguments; the reason when it cannot be started, else empty.
    virtual QString start(const QString &folder, const QString &name, const QByteArray &path) = 0;
    // Opens an address with the desktop's program for it (a web page in the desktop's browser).
    virtual void openUrl(const QUrl &url) = 0;

    static ShellOpen &instance();
    // Replaces the current one (nullptr restores the desktop's). Not owned.
    static void install(ShellOpen *shellOpen);
};

// For tests: records "folder|name" of each open, "start:folder|name" of each start, and
// each address.
class RecordingShellOpen : public ShellOpen {
public:
    QStringList opened;
    bool open(const QString &folder, const QString &name, const QByteArray &) override
    {
        opened << folder + u'|' + name;
        return true;
    }
    QString start(const QString &folder, const QString &name, const QByteArray &) override
    {
        opened << QStringLiteral("start:") + folder + u'|' + name;
        return {};
    }
    void openUrl(const QUrl &url) override { opened << url.toString(); }
};

} // namespace qm
