#pragma once
// The folder scan of "Add dir": a walk of a folder tree that catalogues every file it
// finds, meant to run off the user-interface thread.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>
#include <atomic>
#include <functional>
#include <set>
#include <utility>

namespace qm {

// Walks a folder tree depth first: the entries of a folder in the order the file system
// gives them, a subfolder walked at once before the entries after it. Dot-named entries
// are skipped, folders and files alike. A folder that cannot be listed gives nothing.
// Names are the file system's own bytes, whatever their encoding. Every folder is walked
// once, however many links lead to it (by device and inode), so loops and "diamonds" of
// links cost nothing. Subfolders are reached as folder + "/" + name, exactly so.
class FolderWalk {
public:
    // A file (anything that is not a folder) named name in folder.
    std::function<void(const QByteArray &folder, const QByteArray &name)> file;
    // Asked between entries; true ends the walk.
    std::function<bool()> stop;

    void walk(const QByteArray &folder);

private:
    using Place = std::pair<unsigned long long, unsigned long long>; // device, inode
    void walkFolder(const QByteArray &folder);
    std::set<Place> visited_;
};

// Catalogues a folder tree into the table doc of a database file through a connection of
// its own (doc keeps readable texts; a name that is not UTF-8 also keeps its bytes in
// docrawpath), one transaction per batch: a batch ends after batchRows rows or batchMs
// milliseconds, whichever comes first, so rows become durable and visible steadily.
// run() blocks; the panel calls it on a worker thread. Signals arrive queued where the
// receiver lives.
class FolderScan : public QObject {
    Q_OBJECT
public:
    FolderScan(const QString &databaseFile, const QString &folder, const QString &kind, QObject *parent = nullptr);

    int batchRows = 10000;
    int batchMs = 250;

    void run();
    // From any thread: stop at the next entry. What was found so far is stored.
    void cancel() { cancelled_ = true; }
    bool wasCancelled() const { return cancelled_; }
    int storedCount() const { return stored_; }
    // The database's error that ended the scan, or empty.
    QString error() const { return error_; }

Q_SIGNALS:
    // A batch was committed: the rowids of its rows in the order found, and the running total.
    void batchStored(const QVector<qint64> &rowids, int total);

private:
    QString databaseFile_, folder_, kind_;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> stored_{0};
    QString error_;
};

} // namespace qm
