#pragma once
// What the program sees of the media module (Qt Multimedia behind it): the "My
// Entertainment" panel with its player, loaded when the panel is first shown, and the
// alert window's sound, loaded on the first beep.
#include "moduleloader.h"

#include <QWidget>

class QUrl;

namespace qm {

class Database;
class RecordQuery;

// The panel "Panel12".
class MediaLibrary : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Loads the current row into the player, once per run, for the kind "Music".
    virtual void preloadPlayer() = 0;
    // The tray's "Play Music" and "Stop Music".
    virtual void playMusic() = 0;
    virtual void stopMusic() = 0;
    // Makes the row of that rowid current (listing all files when the list in force does
    // not hold it) and opens it as a double-click does: a song starts in the player.
    virtual void openRow(qint64 rowid) = 0;

Q_SIGNALS:
    // A page of the library, to show in the browser.
    void openPageRequested(const QUrl &url);
    // The player took a file: the tray's player items act from now on.
    void playerTookFile();
};

// The alert window's beep.
class AlertSound {
public:
    virtual ~AlertSound() = default;
    virtual bool isPlaying() const = 0;
    virtual void play() = 0;
};

// The panel over the library query and the connection it reads through.
using MediaLibraryFactory = MediaLibrary *(*)(RecordQuery *query, Database *database, QWidget *parent);
// The sound (a QObject child of parent, deleted with it), or null where there is no audio
// output.
using AlertSoundFactory = AlertSound *(*)(QObject *parent);

// The module's entry points; programs that link the library or the sound in (tests) set()
// theirs, and the module is then never loaded.
extern ModuleEntry<MediaLibraryFactory> mediaLibraryEntry;
extern ModuleEntry<AlertSoundFactory> alertSoundEntry;

} // namespace qm
