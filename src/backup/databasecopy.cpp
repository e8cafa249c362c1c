#include "databasecopy.h"
#include "error.h"
#include "ownschema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace qm {

namespace {

// A connection that closes itself.
struct Connection {
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }
};

QString engineError(int rc) { return QString::fromUtf8(sqlite3_errstr(rc)); }

// Copies the "main" database of from into the "main" database of to, all pages in one step.
int copyPages(sqlite3 *to, sqlite3 *from)
{
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        return sqlite3_errcode(to);
    int rc = sqlite3_backup_step(b, -1);
    const int finish = sqlite3_backup_finish(b);
    if (rc == SQLITE_DONE)
        rc = finish;
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The rows of a one-column query as texts.
QStringList column(sqlite3 *db, const char *sql, const QString &arg = {})
{
    QStringList out;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    if (!arg.isNull()) {
        const QByteArray a = arg.toUtf8();
        sqlite3_bind_text(s, 1, a.constData(), a.size(), SQLITE_TRANSIENT);
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    return out;
}

QStringList tables(sqlite3 *db)
{
    return column(db, "select name from sqlite_master where type = 'table' and name not like 'sqlite%'");
}

QSet<QString> columnsOf(sqlite3 *db, const QString &table)
{
    QSet<QString> out;
    for (const QString &c : column(db, "select name from pragma_table_info(?)", table))
        out.insert(c.toLower());
    return out;
}

} // namespace

void backupDatabase(sqlite3 *db, const QString &path)
{
    const QFileInfo target(path);
    if (target.isDir())
        throw Error(QStringLiteral("%1 is a folder.").arg(QDir::toNativeSeparators(path)));
    // The copy is written under a temporary name in the target's folder and then renamed.
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    QFile::remove(temp);
    Connection copy;
    const QByteArray tempName = QFile::encodeName(temp);
    int rc = sqlite3_open_v2(tempName.constData(), &copy.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = copyPages(copy.db, db);
    // A backup is one self-contained file: no log beside it.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy.db, "pragma journal_mode = delete", nullptr, nullptr, nullptr);
    const QString why = rc == SQLITE_OK ? QString() : (copy.db ? copy.error() : engineError(rc));
    sqlite3_close_v2(copy.db);
    copy.db = nullptr;
    if (rc != SQLITE_OK) {
        QFile::remove(temp);
        throw Error(
            QStringLiteral("The backup could not be written to %1: %2").arg(QDir::toNativeSeparators(path), why));
    }
    // A log left beside an older file of that name would be read into the new copy.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        throw Error(
            QStringLiteral("The backup could not be written to %1: %2").arg(QDir::toNativeSeparators(path), reason));
    }
}

QString restoreProblem(const QString &path, sqlite3 *reference)
{
    const QString name = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile())
        return QStringLiteral("%1 is not a file.").arg(name);
    Connection file;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &file.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        return QStringLiteral("%1 cannot be opened: %2").arg(name, file.error());
    try {
        const QStringList check = column(file.db, "pragma integrity_check");
        if (check != QStringList{QStringLiteral("ok")})
            return QStringLiteral("%1 is damaged: %2").arg(name, check.join(QLatin1Char(' ')).left(300));
        const QStringList present = tables(file.db);
        for (const QString &table : tables(reference)) {
            // Tables of our own are created when absent: an older backup lacks them rightly.
            if (isOwnSchemaObject(table))
                continue;
            if (!present.contains(table, Qt::CaseInsensitive))
                return QStringLiteral("%1 is not a Quillmate database: the table %2 is missing.").arg(name, table);
            const QSet<QString> has = columnsOf(file.db, table);
            for (const QString &c : columnsOf(reference, table))
                if (!has.contains(c))
                    return QStringLiteral("%1 is not a Quillmate database: the table %2 has no column %3.")
                        .arg(name, table, c.toUpper());
        }
    } catch (const Error &e) {
        // "file is not a database" and the like.
        return QStringLiteral("%1 is not a database that can be restored: %2").arg(name, e.message());
    }
    return {};
}

void restoreDatabase(sqlite3 *db, const QString &path)
{
    Connection file;
    QString why;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &file.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        why = file.error();
    else if ((rc = copyPages(db, file.db)) != SQLITE_OK)
        why = QString::fromUtf8(sqlite3_errmsg(db));
    if (rc != SQLITE_OK)
        throw Error(
            QStringLiteral("The database could not be restored from %1: %2").arg(QDir::toNativeSeparators(path), why));
    // The restored pages carry the copy's log mode; the program's database keeps its log.
    sqlite3_exec(db, "pragma journal_mode = wal", nullptr, nullptr, nullptr);
}

} // namespace qm
