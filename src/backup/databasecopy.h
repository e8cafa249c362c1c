#pragma once
// Backup and restore of the database file through SQLite's online backup, in steps and
// through connections of their own, so that they can run off the window's thread: a copy
// holds everything committed at one moment, even while other connections write, and a
// restore replaces the database's content in one transaction (its -wal and -shm included).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace qm {

// Pages copied per step: 1 MB with the usual 4 KiB pages, a few milliseconds each.
constexpr int kPagesPerStep = 256;

// Called after each step with the pages copied so far and the total; false stops the
// copy, which is then dropped as a failed one would be.
using CopyProgress = std::function<bool(int done, int total)>;

// Whether path is the database file or one of its -wal and -shm files, by device and
// inode, so that links and other spellings of the same file count too.
bool isLiveDatabaseFile(const QString &databaseFile, const QString &path);

// Copies the database at databaseFile to path through a connection of its own, all from
// one read snapshot. The copy is made beside path under a hidden part name and then
// renamed onto it, so an existing file is replaced whole or not at all; a part file left
// by a copy that was killed is removed at the next one. Throws qm::Error saying why,
// also when path is the database itself.
void backupDatabase(const QString &databaseFile, const QString &path, const CopyProgress &progress = {},
    int pagesPerStep = kPagesPerStep);
// The same for the file of the open connection db.
void backupDatabase(sqlite3 *db, const QString &path);

// The eleven tables every Quillmate database holds.
const QStringList &partsTables();

// Why the file at path cannot be restored, or an empty text when it can: it must be an
// SQLite database that passes the integrity check, holds every table of the database at
// referenceFile that is not one of the program's own with at least its columns, and hold
// no table, view or trigger beyond those and the program's own.
QString restoreProblem(const QString &path, const QString &referenceFile);

// The number of rows of each table of a database file that people keep records in.
struct RecordCount {
    QString what; // "Plans", "Memos"...
    qint64 rows = -1; // -1 when the table is missing
};
QList<RecordCount> recordCounts(const QString &databaseFile);

// The safety copy a restore makes first: data/orgdb-before-restore-<date and time>.db.
QString safetyCopyPath(const QString &databaseFile, const QDateTime &at);
// Copies the database there and removes all but the newest `keep` such copies.
QString makeSafetyCopy(const QString &databaseFile, const QDateTime &at, const CopyProgress &progress = {},
    int keep = 3);

// Replaces the content of the database at databaseFile with that of the file at path,
// through a connection of its own, in one transaction. On failure or when stopped the
// database is left as it was. Throws qm::Error saying why.
void restoreDatabase(const QString &databaseFile, const QString &path, const CopyProgress &progress = {},
    int pagesPerStep = kPagesPerStep);

} // namespace qm
