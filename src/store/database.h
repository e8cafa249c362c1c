#pragma once
// One SQLite connection. Statements take their values as bound parameters; errors come
// back as qm::Error with the engine's own message.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace qm {

class Error;

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing database file (never creates one), registers the date functions
    // cdate(), now(), today(), dayof() and the case-blind NOCASE and like of every script,
    // and rewrites older date texts as ISO (rewriteDatesAsIso) unless told to leave that to
    // a later step (start-up does it in the background). Throws qm::Error naming the file.
    enum class DateRewrite { AtOpen, Later };
    void open(const QString &path, DateRewrite rewrite = DateRewrite::AtOpen);
    // Rewrites the date and time texts that older versions stored in the locale's formats
    // as ISO texts (yyyy-MM-dd, HH:mm:ss), reading them with the locale in force, in one
    // transaction; texts that are no date are left as they are. open() runs it; whatever
    // puts another file in place (a restore) gets it by opening that file. Returns the
    // number of texts rewritten.
    int rewriteDatesAsIso();
    void close();
    bool isOpen() const { return db_ != nullptr; }
    QString path() const { return path_; }
    sqlite3 *handle() const { return db_; }

    // Runs a statement that returns no rows; returns the number of rows changed.
    int exec(const QString &sql, const QVariantList &params = {});
    // The first column of the first row, or a null QVariant.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    qint64 lastInsertRowid() const;

    // Prepares and binds; the caller steps and finalizes. Throws on error.
    sqlite3_stmt *prepare(const QString &sql, const QVariantList &params);
    QString lastError() const;
    // The last failure as an Error (its message, and advice for trouble of the file).
    Error failure(const QString &context = {}) const;
    [[noreturn]] void fail(const QString &context = {}) const;

private:
    sqlite3 *db_ = nullptr;
    QString path_;
};

// Reads a column of the current result row as the program sees it: integers, reals,
// text (UTF-8) or null.
QVariant columnValue(sqlite3_stmt *stmt, int column);

// Runs work inside one write transaction (begin immediate), rolled back when it throws.
void inTransaction(Database &db, const std::function<void()> &work);

// Creates the database file at path from the statements in schema, only when the file
// does not exist yet. Returns true when it made the file.
bool createDatabaseFile(const QString &path, const QString &schemaSql);

} // namespace qm
