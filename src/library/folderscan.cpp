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

void FolderWalk::walk(const QString &folder)
{
    std::vector<Place> inside;
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
        inside.push_back({st.st_dev, st.st_ino});
    walkFolder(folder, inside);
}

void FolderWalk::walkFolder(const QString &folder, std::vector<Place> &inside)
{
    struct Entry {
        QString name;
        bool folder;
        Place place;
    };
    // The folder is listed whole first, so only one folder is open at a time however deep the tree.
    std::vector<Entry> entries;
    {
        std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(QFile::encodeName(folder).constData()), ::closedir);
        if (!dir)
            return; // cannot be listed: it contributes nothing
        const int fd = ::dirfd(dir.get());
        while (const dirent *e = ::readdir(dir.get())) {
            if (e->d_name[0] == '.')
                continue;
            Entry entry{QFile::decodeName(e->d_name), false, {0, 0}};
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
    for (const Entry &e : entries) {
        if (stop && stop())
            return;
        if (!e.folder) {
            file(folder, e.name);
            continue;
        }
        const bool loops = std::any_of(inside.begin(), inside.end(),
            [&](const Place &p) { return p.device == e.place.device && p.inode == e.place.inode; });
        if (loops)
            continue;
        inside.push_back(e.place);
        walkFolder(folder + u'/' + e.name, inside);
        inside.pop_back();
    }
}

FolderScan::FolderScan(const QString &databaseFile, const QString &folder, const QString &kind, QObject *parent)
    : QObject(parent), databaseFile_(databaseFile), folder_(folder), kind_(kind)
{
}

void FolderScan::run()
{
    Database db;
    sqlite3_stmt *insert = nullptr;
    bool inTransaction = false;
    QVector<qint64> batch;
    QElapsedTimer sinceCommit;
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
            != SQLITE_OK)
            db.fail();
        const QByteArray kind = kind_.toUtf8();
        sqlite3_bind_text(insert, 3, kind.constData(), int(kind.size()), SQLITE_TRANSIENT);
        QString lastFolder;
        QByteArray path, titlePrefix;
        FolderWalk walk;
        walk.stop = [this] { return bool(cancelled_); };
        walk.file = [&](const QString &folder, const QString &name) {
            if (!inTransaction) {
                db.exec(QStringLiteral("begin"));
                inTransaction = true;
                sinceCommit.start();
            }
            if (folder != lastFolder) {
                lastFolder = folder;
                path = folder.toUtf8();
                titlePrefix = scanTitle(folder, QString()).toUtf8();
            }
            const QByteArray fname = name.toUtf8();
            const QByteArray title = titlePrefix + fname;
            sqlite3_bind_text(insert, 1, fname.constData(), int(fname.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, path.constData(), int(path.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, title.constData(), int(title.size()), SQLITE_STATIC);
            const int rc = sqlite3_step(insert);
            sqlite3_reset(insert);
            if (rc != SQLITE_DONE)
                db.fail();
            batch.push_back(db.lastInsertRowid());
            if (batch.size() >= batchRows || sinceCommit.elapsed() >= batchMs)
                commit();
        };
        walk.walk(folder_);
        commit();
    } catch (const Error &e) {
        error_ = e.message();
        if (inTransaction) {
            try {
                db.exec(QStringLiteral("rollback"));
            } catch (const Error &) {
            }
        }
    }
    sqlite3_finalize(insert);
}

} // namespace qm
