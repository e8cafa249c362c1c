/*
 * Wraps one SQLite connection and turns every engine failure into a qm::Error. open() takes an
 * existing file, proves it is a database, sets full sync and a five-second busy wait, registers
 * the date and text functions, adds the program's own tables and may rewrite old date texts.
 * prepare() is the one path that compiles SQL and binds values through bindAll; exec(), scalar(),
 * rewriteDatesAsIso() and stepDone() build on it. failure() adds storage advice to the engine's
 * message. A write that fails on a damaged search index is retried through writeWithoutSearchIndex
 * in prepare(), exec() and stepDone().
 */
#include "database.h"
#include "datecolumns.h"
#include "datefunctions.h"
#include "datetexts.h"
#include "error.h"
#include "logging.h"
#include "ownschema.h"
#include "searchindex.h"
#include "statement.h"
#include "storagefault.h"
#include "textfunctions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <sqlite3.h>

namespace qm {

namespace {

// Binds params to positions 1..n in order, since SQLite counts parameters from 1. Bool binds as 0
// or 1, every integer type as int64, byte arrays as blobs, and any other type as the UTF-8 of its
// toString().
void bindAll(sqlite3_stmt *stmt, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        const int pos = i + 1;
        // An invalid or null QVariant binds SQL NULL rather than 0 or an empty text.
        if (v.isNull() || !v.isValid()) {
            sqlite3_bind_null(stmt, pos);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
            sqlite3_bind_int(stmt, pos, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            sqlite3_bind_int64(stmt, pos, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(stmt, pos, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is destroyed when this case
            // ends, before the statement is stepped.
            sqlite3_bind_blob(stmt, pos, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(stmt, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
}

} // namespace

Database::~Database() { close(); }

// Closes any earlier connection first, so one Database can be reopened on another file. The flags
// leave out CREATE, so a missing file fails here instead of becoming an empty database.
void Database::open(const QString &path, DateRewrite rewrite)
{
    close();
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still return a handle, whose message is the more precise one; without
        // a handle only the result code's text is left. sqlite3_close accepts null, so the handle
        // is closed either way.
        QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const QString advice = storageAdvice(db ? sqlite3_extended_errcode(db) : rc, path);
        if (!advice.isEmpty())
            why += QStringLiteral("\n\n") + advice;
        sqlite3_close(db);
        throw Error(QCoreApplication::translate("qm", "Cannot open the database %1: %2")
                        .arg(QFileInfo(path).absoluteFilePath(), why));
    }
    // path_ keeps the path as given; failure() passes it to the storage advice.
    db_ = db;
    path_ = path;
    // Extended codes let later checks mask the low byte, e.g. SQLITE_CORRUPT_VTAB is 267 and 267 &
    // 0xff gives 11, SQLITE_CORRUPT. The busy timeout makes a statement wait up to 5000 ms for
    // another connection's lock before failing.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    try {
        // Reading the schema finds a file that is not a database at all.
        scalar(QStringLiteral("select count(*) from sqlite_master"));
        exec(QStringLiteral("pragma synchronous = full"));
        registerDateFunctions(db_);
        registerTextFunctions(db_);
        try {
            ensureOwnSchema(*this);
        } catch (const Error &e) {
            // A read-only or busy file still opens; what needs a missing table names it then.
            qCWarning(lcStore) << "Tables of the program's own could not be created:" << e.message();
        }
        // Only a corruption, judged by the low byte of the connection's last code, is swallowed;
        // any other failure of the rewrite reaches the outer handler and the open fails.
        try {
            if (rewrite == DateRewrite::AtOpen)
                rewriteDatesAsIso();
        } catch (const Error &) {
            // A damaged table must not keep the program from starting: the check after
            // start-up names the damage, and Data Restore is how the user mends it.
            if ((sqlite3_extended_errcode(db_) & 0xff) != SQLITE_CORRUPT)
                throw;
        }
    } catch (const Error &e) {
        // Every failure after the handle was obtained closes it, so isOpen() reports false, and
        // the message names the absolute path.
        close();
        throw Error(QCoreApplication::translate("qm", "Cannot open the database %1: %2")
                        .arg(QFileInfo(path).absoluteFilePath(), e.message()));
    }
}

// sqlite3_close_v2 postpones the real close until statements still alive are finalized, so closing
// does not fail on them; clearing db_ makes a second close do nothing.
void Database::close()
{
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

QString Database::lastError() const
{
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QCoreApplication::translate("qm", "The database is not open");
}

// Builds the error without throwing it, so prepare() and stepDone() can take it before a retry
// overwrites the connection's last error.
Error Database::failure(const QString &context) const
{
    QString text = context.isEmpty() ? lastError() : context + QStringLiteral(": ") + lastError();
    // Failures of the file or the disk get their cause and remedy in plain words.
    const QString advice = db_ ? storageAdvice(sqlite3_extended_errcode(db_), path_) : QString();
    if (!advice.isEmpty())
        text += QStringLiteral("\n\n") + advice;
    return Error(text);
}

void Database::fail(const QString &context) const { throw failure(context); }

// The caller owns the returned statement, with every parameter bound, and must finalize it.
sqlite3_stmt *Database::prepare(const QString &sql, const QVariantList &params)
{
    if (!db_)
        throw Error(QCoreApplication::translate("qm", "The database is not open"));
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        // The code and error are captured before the retry can change them. A retry is tried only
        // when the message mentions a search_ table; otherwise, or when writeWithoutSearchIndex
        // reports false, the original error is thrown.
        const int code = sqlite3_extended_errcode(db_);
        const Error error = failure();
        // A write whose search trigger cannot open its damaged index table goes on without it.
        if (!lastError().contains(QStringLiteral("search_")) || !writeWithoutSearchIndex(*this, code, [&] {
                if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
                    fail();
            }))
            throw error;
    }
    // Blank or comment-only SQL prepares without error but yields no statement.
    if (!stmt)
        throw Error(QCoreApplication::translate("qm", "Empty SQL text"));
    // Unbound parameters would run as NULL and extra values would be ignored, so a count that
    // differs, e.g. two placeholders and three values, is refused.
    if (sqlite3_bind_parameter_count(stmt) != params.size()) {
        sqlite3_finalize(stmt);
        throw Error(QCoreApplication::translate("qm", "The SQL text takes %1 values but %2 were given")
                        .arg(sqlite3_bind_parameter_count(stmt))
                        .arg(params.size()));
    }
    bindAll(stmt, params);
    return stmt;
}

// Steps to the end, discarding any rows. sqlite3_changes counts the rows of the last insert,
// update or delete on the connection, so the result only means something for those statements.
int Database::exec(const QString &sql, const QVariantList &params)
{
    const auto run = [&] {
        Statement st{prepare(sql, params)};
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) { }
        if (rc != SQLITE_DONE)
            fail();
        return sqlite3_changes(db_);
    };
    try {
        return run();
    } catch (const Error &) {
        // A save that failed on a damaged search index goes through without it.
        int changes = 0;
        // The whole run, preparation included, is repeated when the failure came from a damaged
        // search index. Without a handle no error code can be read, so the error is rethrown.
        if (!db_ || !writeWithoutSearchIndex(*this, sqlite3_extended_errcode(db_), [&] { changes = run(); }))
            throw;
        return changes;
    }
}

// Steps once: only the first column of the first row is read. No rows gives an invalid QVariant,
// which toInt() turns into 0.
QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    Statement st{prepare(sql, params)};
    const int rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW)
        return columnValue(st.s, 0);
    if (rc != SQLITE_DONE)
        fail();
    return {};
}

// Works in two passes: it reads every listed column and gathers the updates, then writes them all
// in one transaction, so no table changes while it is still being read. Returns 0 without opening
// a transaction when nothing needs rewriting.
int Database::rewriteDatesAsIso()
{
    struct Change {
        QString sql;
        QString text;
        qint64 rowid;
    };
    QList<Change> changes;
    // Tables this file lacks are skipped; the name is compared without case.
    for (const DateColumn &c : writtenDateColumns()) {
        if (!scalar(
                QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ? collate nocase"),
                {c.table})
                 .toInt())
            continue;
        const QString column = QStringLiteral("\"%1\"").arg(c.column);
        // Only texts that are not ISO yet are read, so an opening with nothing to do is cheap.
        const QString iso = c.kind == DateKind::Time ? QStringLiteral("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]")
                                                     : QStringLiteral("[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]");
        // NULLs and empty texts fail the <> '' test and are never read. '2020-03-04' matches the
        // Date pattern and is skipped, while '4.3.2020' does not and is parsed. Only the pattern
        // can be bound; table and column names go into the text quoted.
        Statement st{prepare(
            QStringLiteral("select rowid, %1 from \"%2\" where %1 <> '' and %1 not glob ?").arg(column, c.table),
            {iso})};
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            const QString old = columnValue(st.s, 1).toString();
            QString stored;
            if (c.kind == DateKind::Time) {
                const QTime t = DateTexts::textToTime(old);
                if (t.isValid())
                    stored = DateTexts::timeToText(t);
            } else {
                const QDate d = DateTexts::textToDate(old);
                if (d.isValid())
                    stored = DateTexts::dateToText(d);
            }
            // A text that is no date stays as it is: the reminders name it, a search passes it.
            if (!stored.isEmpty() && stored != old)
                changes.append({QStringLiteral("update \"%1\" set %2 = ? where rowid = ?").arg(c.table, column), stored,
                    sqlite3_column_int64(st.s, 0)});
        }
        // Any step result other than DONE ends the rewrite before a single update is made.
        if (rc != SQLITE_DONE)
            fail();
    }
    if (changes.isEmpty())
        return 0;
    // begin immediate takes the write lock at once, so the busy wait happens before the first
    // update and not between updates.
    exec(QStringLiteral("begin immediate"));
    try {
        for (const Change &c : std::as_const(changes))
            exec(c.sql, {c.text, c.rowid});
        exec(QStringLiteral("commit"));
    } catch (const Error &) {
        // The rollback goes straight to sqlite3_exec, so a failing rollback cannot replace the
        // error being rethrown.
        sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
        throw;
    }
    return int(changes.size());
}

// Gives 0 when closed; otherwise the rowid of the most recent successful insert on this
// connection.
qint64 Database::lastInsertRowid() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

// Goes by the storage type of the value in this row, not the declared type, so a TEXT column
// holding 42 comes back as qint64. Integers are always qint64; the default case covers
// SQLITE_TEXT.
QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
            sqlite3_column_bytes(stmt, column)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
            sqlite3_column_bytes(stmt, column)));
    }
}

// Returns false and changes nothing when a file already exists at path. sqlite3_exec runs the
// schema statements in turn and stops at the first error; the partly made file is then removed, so
// a later call can create it again.
bool createDatabaseFile(const QString &path, const QString &schemaSql)
{
    if (QFileInfo::exists(path))
        return false;
    sqlite3 *db = nullptr;
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw Error(QCoreApplication::translate("qm", "Cannot create %1: %2").arg(path, why));
    }
    char *err = nullptr;
    const QByteArray sql = schemaSql.toUtf8();
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err);
    // The message is copied before sqlite3_free releases it.
    const QString why = err ? QString::fromUtf8(err) : QString();
    sqlite3_free(err);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        QFile::remove(path);
        throw Error(QCoreApplication::translate("qm", "Cannot create %1: %2").arg(path, why));
    }
    return true;
}

// Any exception, not only qm::Error, rolls back and is rethrown unchanged. SQLite refuses a begin
// inside an open transaction, so calls cannot be nested.
void inTransaction(Database &db, const std::function<void()> &work)
{
    db.exec(QStringLiteral("begin immediate"));
    try {
        work();
        db.exec(QStringLiteral("commit"));
    } catch (...) {
        sqlite3_exec(db.handle(), "rollback", nullptr, nullptr, nullptr);
        throw;
    }
}

// Binds with the UTF-8 byte length, e.g. "é" is one QChar but two bytes, and SQLITE_TRANSIENT
// copies them because utf8 dies on return.
void bindText(sqlite3_stmt *s, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// For statements that return no rows: steps once, and any result but DONE, a row included, counts
// as failure. The statement is reset before the retry, since a failed statement must be reset
// before it is stepped again; reset keeps the bindings, so the retry runs with the same values.
// The final reset readies it for the caller's next run.
void stepDone(Database &db, sqlite3_stmt *s)
{
    if (sqlite3_step(s) != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(db.handle());
        const Error error = db.failure();
        sqlite3_reset(s);
        // A save that failed on a damaged search index goes through without it.
        if (!writeWithoutSearchIndex(db, code, [&] {
                if (sqlite3_step(s) != SQLITE_DONE)
                    db.fail();
            }))
            throw error;
    }
    sqlite3_reset(s);
}

} // namespace qm
