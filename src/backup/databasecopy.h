#pragma once
// Backup and restore of the open database through SQLite's online backup: a copy holds
// everything committed at one moment, even while other connections write, and a restore
// replaces the open database's content in one transaction (its -wal and -shm included).
#include <QString>

struct sqlite3;

namespace qm {

// Copies the open database to path. The copy is made beside path and then renamed onto
// it, so an existing file is replaced whole or not at all. Throws qm::Error saying why.
void backupDatabase(sqlite3 *db, const QString &path);

// Why the file at path cannot be restored, or an empty text when it can: it must be an
// SQLite database that passes the integrity check and holds every table of the open
// database (reference) with at least its columns.
QString restoreProblem(const QString &path, sqlite3 *reference);

// Replaces the content of the open database with that of the file at path. On failure
// the open database is left as it was. Throws qm::Error saying why.
void restoreDatabase(sqlite3 *db, const QString &path);

} // namespace qm
