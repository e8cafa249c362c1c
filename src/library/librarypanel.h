#pragma once
// The "My Entertainment" working panel: the kinds tree, the list of catalogued files
// with the player above it, and the buttons that fill, empty and search the catalogue.
// A double-click opens a row: media play in the player (videos in the video window),
// pages go to the browser (openPageRequested), other files to the desktop's program.
#include "mediaplayerbar.h"
#include "mediaseam.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressDialog;
class QPushButton;
class QThread;
class QTreeWidget;
class QVBoxLayout;

namespace qm {

class Database;
class DBGrid;
class FolderScan;
class LongTasks;
class RecordQuery;
class VideoWindow;

// The panel over the library query and its connection (the media module's entry point).
MediaLibrary *makeLibraryPanel(RecordQuery *query, Database *database, QWidget *parent);

class LibraryPanel : public MediaLibrary {
    Q_OBJECT
public:
    explicit LibraryPanel(QWidget *parent = nullptr);
    ~LibraryPanel() override;

    // The library query (docQuery) and the connection it reads through; a folder scan
    // writes to the same database file through a connection of its own.
    void setQuery(RecordQuery *query, Database *database);
    RecordQuery *query() const { return query_; }

    // The kind chosen last in the tree ("Music" at start); "Query" and "All" keep it.
    QString currentKind() const { return currentKind_; }
    MediaPlayerBar *player() const { return player_; }
    // The video window, made on first use; null before.
    VideoWindow *videoWindow() const { return videoWindow_; }
    bool isScanning() const { return scan_ != nullptr; }

    // Loads the current row into the player, once per run, for the kind "Music".
    void preloadPlayer() override;
    // The tray's "Play Music" and "Stop Music": act once the player has a file.
    void playMusic() override;
    void stopMusic() override;
    // A search hit: the row made current (all files listed when the kind's list does not
    // hold it) and opened as a double-click does.
    void openRow(qint64 rowid) override;

Q_SIGNALS:
    void scanFinished();

private:
    static QString shownKind(const QString &kind);
    QTreeWidget *buildKindsTree();
    QVBoxLayout *buildPlayerAndGrid();
    void buildFileMenu();
    QHBoxLayout *buildSearchBar();
    void chooseKind();
    void addFolder();
    void addFile();
    void removeSelected();
    void removeAll();
    void search();
    void listAll();
    void openCurrentRow();
    void openOtherFile();
    void startProgram(const QString &folder, const QString &fname, const QByteArray &path);
    // Who asked for a piece: the user (a failure is said in a box) or the chain after a
    // piece ended (a failure is noted in the panel and the chain goes on).
    enum class Origin { User, Chain };
    void playCurrentRow(Origin origin);
    void playFailed(const QString &reason);
    void pieceEnded();
    void advance();
    void playerPressed(MediaPlayerBar::Button button);
    void videoClosed();
    void scanStored(const QVector<qint64> &rowids, int total);
    void scanEnded();
    void setActionsEnabled(bool on);
    VideoWindow *ensureVideoWindow();
    bool hasCurrentRow() const;
    QString currentFullName() const;
    QByteArray currentFilePath() const; // the file system's bytes for it

    RecordQuery *query_ = nullptr;
    Database *database_ = nullptr;
    QString currentKind_ = QStringLiteral("Music");

    QTreeWidget *kindsTree = nullptr;
    DBGrid *fileGrid = nullptr;
    QMenu *fileMenu = nullptr;
    MediaPlayerBar *player_ = nullptr;
    QPushButton *addFolderButton = nullptr, *addFileButton = nullptr, *removeButton = nullptr, *searchButton = nullptr,
                *allButton = nullptr;
    QLineEdit *fileNameEdit = nullptr;
    VideoWindow *videoWindow_ = nullptr; // top-level: deleted with the panel
    QLabel *playerNotice_ = nullptr; // what the chain passed over
    Origin origin_ = Origin::User;
    qint64 failedChainStart_ = 0; // the first row of a run of rows that failed in the chain

    FolderScan *scan_ = nullptr;
    QThread *scanThread_ = nullptr;
    QPointer<QProgressDialog> scanProgress_;
    std::unique_ptr<LongTasks> scanTask_;
};

} // namespace qm
