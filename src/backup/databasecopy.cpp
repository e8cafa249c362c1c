#include "databasecopy.h"
#include "error.h"
#include "logging.h"
#include "ownschema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>

namespace qm {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("qm", text); }

// A connection that closes itself.
struct Connection {
    Q_DECLARE_TR_FUNCTIONS(qm)
public:
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : tr("out of memory"); }
    int open(const QString &path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
        if (rc == SQLITE_OK)
            sqlite3_busy_timeout(db, 5000);
        return rc;
    }
};

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// Copies the "main" database of from into the "main" database of to, in steps. A stop
// asked for by progress is reported as SQLITE_INTERRUPT; nothing of the copy is kept then.
int copyPages(sqlite3 *to, sqlite3 *from, const CopyProgress &progress, int pagesPerStep)
{
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        return sqlite3_errcode(to);
    int rc;
    do {
        rc = sqlite3_backup_step(b, pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(20);
            rc = SQLITE_OK;
        }
        const int total = sqlite3_backup_pagecount(b);
        if ((rc == SQLITE_OK || rc == SQLITE_DONE) && progress && !progress(total - sqlite3_backup_remaining(b), total))
            rc = SQLITE_INTERRUPT;
    } while (rc == SQLITE_OK);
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
        sqlite3_bind_text(s, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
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
    // Shadow tables belong to their virtual table (the search index's, say): not tables of their own.
    return column(db, "select name from sqlite_master where type = 'table' and name not like 'sqlite%' and name not in "
                      "(select name from pragma_table_list where type = 'shadow')");
}

QSet<QString> columnsOf(sqlite3 *db, const QString &table)
{
    QSet<QString> out;
    for (const QString &c : column(db, "select name from pragma_table_info(?)", table))
        out.insert(c.toLower());
    return out;
}

bool sameFile(const struct stat &a, const QString &path)
{
    struct stat b;
    return ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A backup that was killed leaves its part file; the database's folder remembers where.
QString partRecord(const QString &databaseFile)
{
    const QFileInfo db(databaseFile);
    return db.absolutePath() + QStringLiteral("/.") + db.fileName() + QStringLiteral(".backup-part");
}

// Only a hidden ".NAME.part" file is taken for one, never a link.
bool looksLikeOurPart(const QString &path)
{
    const QFileInfo part(path);
    return part.fileName().startsWith(QLatin1Char('.')) && part.fileName().endsWith(QLatin1String(".part"))
        && part.isFile() && !part.isSymLink();
}

void removeStalePart(const QString &databaseFile)
{
    QFile record(partRecord(databaseFile));
    if (!record.open(QIODevice::ReadOnly))
        return;
    const QString stale = QString::fromUtf8(record.readAll()).trimmed();
    record.close();
    if (!stale.isEmpty() && looksLikeOurPart(stale)) {
        qCInfo(lcBackup) << "Removing the part file of an unfinished backup:" << stale;
        // The engine's journal of the unfinished copy goes with it.
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(stale + QLatin1String(suffix));
    }
    record.remove();
}

void rememberPart(const QString &databaseFile, const QString &part)
{
    QSaveFile record(partRecord(databaseFile));
    if (!record.open(QIODevice::WriteOnly) || record.write(part.toUtf8()) < 0 || !record.commit())
        qCWarning(lcBackup) << "Cannot note the backup's part file:" << record.errorString();
}

// A statement as SQLite keeps it, compared without regard to case, spacing and IF NOT EXISTS.
QString normalised(QString sql)
{
    sql = sql.simplified().toLower();
    sql.remove(QLatin1String(" if not exists"));
    return sql;
}

// Whether an object of a backup file is one of our own of the same kind (a trigger of
// ours only with our own statement).
bool isOurs(const QString &type, const QString &name, const QString &sql)
{
    for (const OwnSchemaObject &o : ownSchema()) {
        if (o.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        switch (o.kind) {
        case OwnSchemaObject::Kind::Table:
            return type == QLatin1String("table");
        case OwnSchemaObject::Kind::Index:
            return type == QLatin1String("index");
        case OwnSchemaObject::Kind::Trigger:
            return type == QLatin1String("trigger") && normalised(sql) == normalised(o.sql);
        }
    }
    return false;
}

bool isAllowedTable(const QString &name)
{
    return partsTables().contains(name, Qt::CaseInsensitive) || isOurs(QStringLiteral("table"), name, {});
}

// The tables, views, triggers and indexes of a backup file that may not become live:
// anything but the eleven tables, our own objects and indexes on those tables.
QStringList foreignObjects(sqlite3 *db)
{
    // Shadow tables belong to their virtual table, which is judged by its own name.
    QSet<QString> shadows;
    for (const QString &name : column(db, "select name from pragma_table_list where type = 'shadow'"))
        shadows.insert(name.toLower());
    QStringList out;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, "select type, name, tbl_name, coalesce(sql, '') from sqlite_master", -1, &s, nullptr)
        != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    auto text = [s](int c) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c))); };
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const QString type = text(0), name = text(1), table = text(2), sql = text(3);
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) || shadows.contains(name.toLower()))
            continue; // the engine's own (automatic indexes, sequences, statistics)
        const bool allowed = type == QLatin1String("table") ? isAllowedTable(name)
            : type == QLatin1String("index")                ? isAllowedTable(table) || isOurs(type, name, sql)
                                                            : isOurs(type, name, sql);
        if (!allowed)
            out << type + QLatin1Char(' ') + name;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    return out;
}

QString schemaProblem(sqlite3 *file, sqlite3 *reference, const QString &name)
{
    const QStringList present = tables(file);
    for (const QString &table : tables(reference)) {
        // Tables of our own are created when absent: an older backup lacks them rightly.
        if (isOwnSchemaObject(table))
            continue;
        if (!present.contains(table, Qt::CaseInsensitive))
            return tr("%1 is not a Quillmate database: the table %2 is missing.").arg(name, table);
        const QSet<QString> has = columnsOf(file, table);
        for (const QString &c : columnsOf(reference, table))
            if (!has.contains(c))
                return tr("%1 is not a Quillmate database: the table %2 has no column %3.")
                    .arg(name, table, c.toUpper());
    }
    const QStringList foreign = foreignObjects(file);
    if (!foreign.isEmpty())
        return tr("%1 holds objects that are not Quillmate's and would act on your data: %2.")
            .arg(name, foreign.mid(0, 5).join(QStringLiteral(", ")));
    return {};
}

} // namespace

bool isLiveDatabaseFile(const QString &databaseFile, const QString &path)
{
    struct stat target;
    if (::stat(QFile::encodeName(path).constData(), &target) != 0)
        return false; // a file that does not exist yet is none of them
    for (const QString &live :
        {databaseFile, databaseFile + QStringLiteral("-wal"), databaseFile + QStringLiteral("-shm")})
        if (sameFile(target, live))
            return true;
    return false;
}

void backupDatabase(const QString &databaseFile, const QString &path, const CopyProgress &progress, int pagesPerStep)
{
    const QFileInfo target(path);
    if (target.isDir())
        throw Error(tr("%1 is a folder.").arg(native(path)));
    if (isLiveDatabaseFile(databaseFile, path))
        throw Error(tr("%1 is the database Quillmate is using. Choose another file for the backup.").arg(native(path)));
    removeStalePart(databaseFile);
    // The copy is written under a temporary name in the target's folder and then renamed.
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    QFile::remove(temp);
    const auto fail = [&](const QString &why) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        QFile::remove(partRecord(databaseFile));
        throw Error(tr("The backup could not be written to %1: %2").arg(native(path), why));
    };
    Connection source, copy;
    if (source.open(databaseFile, SQLITE_OPEN_READONLY) != SQLITE_OK)
        fail(source.error());
    // One read snapshot for the whole copy: writers go on, and the copy does not restart.
    if (sqlite3_exec(source.db, "begin; select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(source.error());
    if (QFileInfo(target.absolutePath()).isDir())
        rememberPart(databaseFile, temp);
    int rc = copy.open(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (rc == SQLITE_OK)
        rc = copyPages(copy.db, source.db, progress, pagesPerStep);
    // A backup is one self-contained file: no log beside it.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy.db, "pragma journal_mode = delete", nullptr, nullptr, nullptr);
    const QString why = rc == SQLITE_INTERRUPT ? tr("it was cancelled.") : copy.error();
    sqlite3_close_v2(copy.db);
    copy.db = nullptr;
    if (rc != SQLITE_OK)
        fail(why);
    // A log left beside an older file of that name would be read into the new copy.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    QFile::remove(partRecord(databaseFile));
}

void backupDatabase(sqlite3 *db, const QString &path)
{
    backupDatabase(QString::fromUtf8(sqlite3_db_filename(db, "main")), path);
}

const QStringList &partsTables()
{
    static const QStringList names = {QStringLiteral("plan"), QStringLiteral("workMemo"), QStringLiteral("diary"),
        QStringLiteral("linkman"), QStringLiteral("awake"), QStringLiteral("appointment"), QStringLiteral("links"),
        QStringLiteral("mail"), QStringLiteral("mailid"), QStringLiteral("doc"), QStringLiteral("account")};
    return names;
}

QString restoreProblem(const QString &path, const QString &referenceFile)
{
    const QString name = native(path);
    if (!QFileInfo(path).isFile())
        return tr("%1 is not a file.").arg(name);
    if (isLiveDatabaseFile(referenceFile, path))
        return tr("%1 is the database Quillmate is using.").arg(name);
    Connection file, reference;
    if (file.open(path, SQLITE_OPEN_READONLY) != SQLITE_OK)
        return tr("%1 cannot be opened: %2").arg(name, file.error());
    if (reference.open(referenceFile, SQLITE_OPEN_READONLY) != SQLITE_OK)
        return tr("%1 cannot be opened: %2").arg(native(referenceFile), reference.error());
    try {
        const QStringList check = column(file.db, "pragma integrity_check");
        if (check != QStringList{QStringLiteral("ok")})
            return tr("%1 is damaged: %2").arg(name, check.join(QLatin1Char(' ')).left(300));
        return schemaProblem(file.db, reference.db, name);
    } catch (const Error &e) {
        // "file is not a database" and the like.
        return tr("%1 is not a database that can be restored: %2").arg(name, e.message());
    }
}

QList<RecordCount> recordCounts(const QString &databaseFile)
{
    static const QList<std::pair<const char *, const char *>> kinds = {{"plan", QT_TRANSLATE_NOOP("qm", "Plans")},
        {"workMemo", QT_TRANSLATE_NOOP("qm", "Memos")}, {"diary", QT_TRANSLATE_NOOP("qm", "Diary entries")},
        {"linkman", QT_TRANSLATE_NOOP("qm", "Contacts")}, {"appointment", QT_TRANSLATE_NOOP("qm", "Appointments")},
        {"awake", QT_TRANSLATE_NOOP("qm", "Timed alerts")}, {"links", QT_TRANSLATE_NOOP("qm", "Website notes")},
        {"mail", QT_TRANSLATE_NOOP("qm", "Mails")}, {"account", QT_TRANSLATE_NOOP("qm", "Mail accounts")},
        {"doc", QT_TRANSLATE_NOOP("qm", "Library entries")}};
    QList<RecordCount> out;
    Connection db;
    const bool open = db.open(databaseFile, SQLITE_OPEN_READONLY) == SQLITE_OK;
    for (const auto &[table, what] : kinds) {
        RecordCount c{tr(what)};
        const QByteArray sql = QByteArray("select count(*) from \"") + table + '"';
        sqlite3_stmt *s = nullptr;
        if (open && sqlite3_prepare_v2(db.db, sql.constData(), -1, &s, nullptr) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW)
            c.rows = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        out << c;
    }
    return out;
}

QString safetyCopyPath(const QString &databaseFile, const QDateTime &at)
{
    const QFileInfo db(databaseFile);
    return db.absolutePath() + QLatin1Char('/') + db.completeBaseName() + QStringLiteral("-before-restore-")
        + at.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + QStringLiteral(".db");
}

QString makeSafetyCopy(const QString &databaseFile, const QDateTime &at, const CopyProgress &progress, int keep)
{
    const QString path = safetyCopyPath(databaseFile, at);
    backupDatabase(databaseFile, path, progress);
    // The names sort by their moment: the oldest come first.
    const QFileInfo db(databaseFile);
    QDir dir(db.absolutePath());
    const QStringList copies
        = dir.entryList({db.completeBaseName() + QStringLiteral("-before-restore-*.db")}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i + keep < copies.size(); ++i)
        dir.remove(copies[i]);
    return path;
}

void restoreDatabase(const QString &databaseFile, const QString &path, const CopyProgress &progress, int pagesPerStep)
{
    Connection file, live;
    QString why;
    int rc = file.open(path, SQLITE_OPEN_READONLY);
    if (rc != SQLITE_OK)
        why = file.error();
    else if ((rc = live.open(databaseFile, SQLITE_OPEN_READWRITE)) != SQLITE_OK)
        why = live.error();
    else if ((rc = copyPages(live.db, file.db, progress, pagesPerStep)) != SQLITE_OK)
        why = rc == SQLITE_INTERRUPT ? tr("it was cancelled.") : live.error();
    if (rc != SQLITE_OK)
        throw Error(tr("The database could not be restored from %1: %2").arg(native(path), why));
    // The restored pages carry the copy's log mode; the program's database keeps its log.
    sqlite3_exec(live.db, "pragma journal_mode = wal", nullptr, nullptr, nullptr);
}

} // namespace qm
