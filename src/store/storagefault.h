#pragma once
// Plain words for the engine's failures that come from the file or the disk rather than
// from the SQL: a damaged database, a folder or file that cannot be written, a full disk.
// The engine's own words ("disk I/O error") say neither the cause nor what to do.
#include <QString>

namespace qm {

// The cause and the remedy for a failure with SQLite's extended result code on the
// database at path; empty when the failure is not about the file or the disk.
QString storageAdvice(int extendedCode, const QString &databasePath);

// Runs "pragma quick_check" on its own read-only connection (safe on any thread).
// Empty when the file is sound; otherwise the text to show the user, with the advice to
// restore a backup.
QString quickCheckDatabase(const QString &databasePath);

} // namespace qm
