/*
 * Catalogues every file under a chosen folder into the database, off the user-interface thread.
 * FolderWalk::walk clears its visited set and records the root's device and inode, then walkFolder
 * lists each folder whole, closes it, and goes through the entries in order: it calls file for
 * each non-folder and recurses into each folder not yet visited. FolderScan::run opens its own
 * connection, prepares the doc and docrawpath inserts, and hands the walk a file callback. That
 * callback begins a transaction lazily, inserts one row per file and commits by row count or
 * elapsed time, emitting batchStored after each commit. An Error ends the scan, rolls back only
 * the open batch and keeps its message.
 */
#include "folderscan.h"
#include "database.h"
#include "error.h"
#include "libraryrules.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace qm {

void FolderWalk::walk(const QByteArray &folder)
{
    // Clearing the set first lets one FolderWalk serve several walks without a later walk skipping
    // folders an earlier one saw.
    visited_.clear();
    struct stat st;
    // The root is marked as visited so a link inside the tree that leads back to it is not walked
    // again; if stat fails, the root is still listed but not marked.
    if (::stat(folder.constData(), &st) == 0)
        visited_.insert({st.st_dev, st.st_ino});
    walkFolder(folder);
}

void FolderWalk::walkFolder(const QByteArray &folder)
{
    struct Entry {
        QByteArray name;
        bool folder;
        Place place;
    };
    // The folder is listed whole first, so only one folder is open at a time however deep the tree.
    std::vector<Entry> entries;
    {
        // The closedir deleter runs on every way out of this block, so at most this one directory
        // handle is open while the subfolders below are walked.
        std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.constData()), ::closedir);
        if (!dir)
            return; // cannot be listed: it contributes nothing
        const int fd = ::dirfd(dir.get());
        while (const dirent *e = ::readdir(dir.get())) {
            // This also drops "." and "..", which would otherwise lead back up or loop on the same
            // folder.
            if (e->d_name[0] == '.')
                continue;
            Entry entry{QByteArray(e->d_name), false, {0, 0}};
            // Other d_type values are taken as files without a stat; DT_UNKNOWN comes from file
            // systems that do not fill d_type, so those entries need fstatat to tell a folder.
            if (e->d_type == DT_DIR || e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
                struct stat st;
                // stat follows a link: a link to a folder counts as a folder.
                if (::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) {
                    entry.folder = true;
                    entry.place = {st.st_dev, st.st_ino};
                }
            }
            entries.push_back(std::move(entry));
        }
    }
    // The directory is closed by now, so recursion below opens only one directory at a time.
    for (const Entry &e : entries) {
        // Checked before every entry, files included, so a cancel takes effect after at most one
        // more row.
        if (stop && stop())
            return;
        if (!e.folder)
            file(folder, e.name);
        else if (visited_.insert(e.place).second)
            walkFolder(folder + '/' + e.name);
    }
}

namespace {
// The statement is reset at once, whatever the result, so it can be rebound for the next file; any
// result other than SQLITE_DONE goes to db.fail().
void step(Database &db, sqlite3_stmt *st)
{
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        db.fail();
}
} // namespace

FolderScan::FolderScan(const QString &databaseFile, const QString &folder, const QString &kind, QObject *parent)
    : QObject(parent), databaseFile_(databaseFile), folder_(folder), kind_(kind)
{
}

void FolderScan::run()
{
    Database db;
    sqlite3_stmt *insert = nullptr, *insertRaw = nullptr;
    bool inTransaction = false;
    QVector<qint64> batch;
    QElapsedTimer sinceCommit;
    // This does nothing outside a transaction, so the final call after a walk that found no files
    // commits nothing and emits nothing. stored_ is raised before the emit so total counts this
    // batch. Example: with batchRows 10000 and no time limit reached, 25,000 files commit as
    // 10,000, 10,000 and then 5,000 at the end.
    auto commit = [&] {
        if (!inTransaction)
            return;
        db.exec(QStringLiteral("commit"));
        inTransaction = false;
        stored_ += int(batch.size());
        Q_EMIT batchStored(batch, stored_);
        batch.clear();
    };
    try {
        db.open(databaseFile_);
        if (sqlite3_prepare_v2(db.handle(), "insert into doc (fname, path, kind, title) values (?, ?, ?, ?)", -1,
                &insert, nullptr)
                != SQLITE_OK
            || sqlite3_prepare_v2(db.handle(), "insert into docrawpath (docid, rawpath) values (?, ?)", -1, &insertRaw,
                   nullptr)
                != SQLITE_OK)
            db.fail();
        const QByteArray kind = kind_.toUtf8();
        // kind is bound once with SQLITE_TRANSIENT; sqlite3_reset keeps bindings, so parameter 3
        // holds for every row.
        sqlite3_bind_text(insert, 3, kind.constData(), int(kind.size()), SQLITE_TRANSIENT);
        QByteArray lastFolder, path, titlePrefix;
        bool folderIsText = true;
        FolderWalk walk;
        walk.stop = [this] { return bool(cancelled_); };
        walk.file = [&](const QByteArray &folder, const QByteArray &name) {
            // The transaction begins with the first file of each batch, and the batch timer starts
            // there too.
            if (!inTransaction) {
                db.exec(QStringLiteral("begin"));
                inTransaction = true;
                sinceCommit.start();
            }
            // Files arrive folder by folder, but a return from a subfolder switches back, so the
            // path and title prefix are recomputed whenever the folder differs from the previous
            // file's.
            if (folder != lastFolder) {
                lastFolder = folder;
                const QString text = readableName(folder);
                path = text.toUtf8();
                // folderIsText is true only when readableName gives back the very same bytes.
                folderIsText = path == folder;
                titlePrefix = scanTitle(text, QString()).toUtf8();
            }
            const QByteArray fname = isUtf8(name) ? name : readableName(name).toUtf8();
            const QByteArray title = titlePrefix + fname;
            // SQLITE_STATIC is allowed because fname, path and title stay alive until step has run
            // on this statement.
            sqlite3_bind_text(insert, 1, fname.constData(), int(fname.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, path.constData(), int(path.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, title.constData(), int(title.size()), SQLITE_STATIC);
            step(db, insert);
            const qint64 rowid = db.lastInsertRowid();
            // Either part of the path that did not survive as text is enough to keep the whole raw
            // path.
            if (!folderIsText || fname != name) {
                // The text cannot name the file: its bytes are kept beside the row.
                const QByteArray raw = folder + '/' + name;
                sqlite3_bind_int64(insertRaw, 1, rowid);
                sqlite3_bind_blob(insertRaw, 2, raw.constData(), int(raw.size()), SQLITE_STATIC);
                step(db, insertRaw);
            }
            batch.push_back(rowid);
            if (batch.size() >= batchRows || sinceCommit.elapsed() >= batchMs)
                commit();
        };
        walk.walk(QFile::encodeName(folder_));
        // This commit also runs after a cancel, so the files found so far are stored.
        commit();
    } catch (const Error &e) {
        error_ = e.message();
        // Only the open batch is lost; batches committed before stay in the table. A failing
        // rollback is ignored so error_ keeps the first error.
        if (inTransaction) {
            try {
                db.exec(QStringLiteral("rollback"));
            } catch (const Error &) {
            }
        }
    }
    // These run on both the normal and the error path; a statement left null by a failed prepare
    // is harmless here.
    sqlite3_finalize(insert);
    sqlite3_finalize(insertRaw);
}

} // namespace qm
