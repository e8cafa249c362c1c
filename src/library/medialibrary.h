#pragma once
// The "My Entertainment" panel as the main window reaches it. The panel and its player
// link Qt Multimedia, so they live in the media module, loaded when the panel is first
// shown; only this interface (and the panel's signals, by name) crosses the boundary.
#include <QString>

class QObject;
class QWidget;

namespace qm {

class Database;
class RecordQuery;

class MediaLibrary {
public:
    virtual ~MediaLibrary() = default;
    // The panel "Panel12"; deleting it deletes the library. It signals
    // openPageRequested(QUrl) for pages to show in the browser.
    virtual QWidget *widget() = 0;
    // The player bar; it signals fileNameChanged(QString) when it takes a file.
    virtual QObject *playerObject() const = 0;
    // Loads the current row into the player, once per run, for the kind "Music".
    virtual void preloadPlayer() = 0;
    // The tray's "Play Music" and "Stop Music".
    virtual void playMusic() = 0;
    virtual void stopMusic() = 0;
};

// Makes the panel over the library query and the connection it reads through.
using MediaLibraryFactory = MediaLibrary *(*)(RecordQuery *query, Database *database, QWidget *parent);

// Programs that link the library in (tests) register its factory; the module is then
// never loaded.
void setMediaLibraryFactory(MediaLibraryFactory factory);

// The panel from the registered factory, or else from the media module; null with the
// reason in error when the module cannot be loaded.
MediaLibrary *createMediaLibrary(RecordQuery *query, Database *database, QWidget *parent, QString *error);

} // namespace qm
