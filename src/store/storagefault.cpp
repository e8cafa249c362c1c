/*
 * Turns SQLite failures caused by the file or the disk into translated advice for the user, and
 * checks a database file on a connection of its own. storageAdvice reduces the extended code to
 * its primary code and picks a text. For open and I/O errors it probes the file system (write
 * access to the folder and the file, then free space) to tell a read-only place or a full disk
 * from a plain disk fault. quickCheckDatabase collects every quick_check line other than "ok",
 * plus any failure other than busy or locked, and appends the restore advice to them.
 */
#include "storagefault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qm {

namespace {

QString restoreAdvice()
{
    return QCoreApplication::translate("qm",
        "Quit Quillmate and put a backup copy of the database in its place "
        "(\"Data Restore\") before you go on: what you change now may be lost.");
}

QString folderOf(const QString &path) { return QFileInfo(path).absolutePath(); }

// The engine writes its journal beside the database, so the folder must be writable too.
bool writable(const QString &path)
{
    // The errno test runs only when access fails; a path that does not exist yet, such as the
    // journal, counts as writable, so only an existing path that refuses writes counts.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0 || errno == ENOENT;
}

// The folder is tested first; either the folder or the file being unwritable is enough.
bool readOnly(const QString &path) { return !writable(folderOf(path)) || !writable(path); }

bool diskFull(const QString &path)
{
    struct statvfs st { };
    // When statvfs itself fails, the disk is not called full, and the caller goes on to the next
    // cause.
    if (::statvfs(QFile::encodeName(folderOf(path)).constData(), &st) != 0)
        return false;
    // f_bavail counts the blocks free to unprivileged users, and f_frsize is their size; the cast
    // widens the product before multiplying. For example, 10 blocks of 4096 bytes give 40960
    // bytes, which is under 65536, so the disk counts as full.
    return quint64(st.f_bavail) * st.f_frsize < 64 * 1024;
}

QString readOnlyAdvice(const QString &path)
{
    return QCoreApplication::translate("qm",
        "The folder %1 or the database in it cannot be written to (read-only). "
        "Quillmate keeps its data there: make the folder and orgdb.db writable for you, "
        "then start Quillmate again.")
        .arg(QDir::toNativeSeparators(folderOf(path)));
}

QString fullAdvice(const QString &path)
{
    return QCoreApplication::translate("qm",
        "The disk that holds %1 is full, so the change was not saved. "
        "Free some space on it and try again.")
        .arg(QDir::toNativeSeparators(folderOf(path)));
}

} // namespace

QString storageAdvice(int extendedCode, const QString &databasePath)
{
    // An absolute path makes both the probes and the shown folder independent of the working
    // directory.
    const QString path = QFileInfo(databasePath).absoluteFilePath();
    // The low byte of an extended code is its primary code. For example, SQLITE_IOERR_WRITE (10 |
    // 3<<8 = 778) masks to 10, which is SQLITE_IOERR.
    switch (extendedCode & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QCoreApplication::translate("qm", "The database %1 is damaged. ").arg(QDir::toNativeSeparators(path))
            + restoreAdvice();
    case SQLITE_FULL:
        return fullAdvice(path);
    case SQLITE_READONLY:
        return readOnlyAdvice(path);
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        // Read-only is checked before full; the first cause found wins.
        if (readOnly(path))
            return readOnlyAdvice(path);
        if (diskFull(path))
            return fullAdvice(path);
        if ((extendedCode & 0xff) == SQLITE_IOERR)
            return QCoreApplication::translate("qm",
                "The disk reported an error while Quillmate read or wrote %1. "
                "Check the disk; if the database is damaged, restore a backup copy of it.")
                .arg(QDir::toNativeSeparators(path));
        // A CANTOPEN with neither cause gets no advice.
        return {};
    default:
        return {};
    }
}

QString quickCheckDatabase(const QString &databasePath)
{
    const QString path = QFileInfo(databasePath).absoluteFilePath();
    sqlite3 *db = nullptr;
    QString problem;
    // Opened without SQLITE_OPEN_CREATE, so a missing file is neither created nor reported;
    // problem stays empty.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        // Waits up to 5000 ms on a locked file before the step fails with busy.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *stmt = nullptr;
        // quick_check(5) yields at most five problem rows, or one row "ok".
        int rc = sqlite3_prepare_v2(db, "pragma quick_check(5)", -1, &stmt, nullptr);
        QStringList found;
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            if (line != QLatin1String("ok"))
                found << line;
            // Reset so that the loop condition steps again. When the step returns SQLITE_DONE, the
            // loop ends with rc holding it; when prepare fails, rc keeps that error.
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE && rc != SQLITE_OK) {
            const int code = sqlite3_extended_errcode(db);
            // A writer holding the file for long is no fault of the file.
            if ((code & 0xff) != SQLITE_BUSY && (code & 0xff) != SQLITE_LOCKED)
                found << QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(stmt);
        // The problems are joined with "; "; for example, two problems "a" and "b" give "(a; b)".
        if (!found.isEmpty())
            problem = QCoreApplication::translate("qm", "The database %1 is damaged (%2). ")
                          .arg(QDir::toNativeSeparators(path), found.join(QStringLiteral("; ")))
                + restoreAdvice();
    }
    // Runs whether or not the open succeeded; close_v2 accepts a null handle.
    sqlite3_close_v2(db);
    return problem;
}

} // namespace qm
