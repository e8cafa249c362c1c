#pragma once
// A prepared statement that finalizes itself, and the steps a batch writer repeats with it
// (prepare once through Database::prepare, then bind, step and reset for each row).
#include <QString>
#include <sqlite3.h>

namespace qm {

class Database;

struct Statement {
    sqlite3_stmt *s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

void bindText(sqlite3_stmt *s, int index, const QString &text);
// Steps a statement that returns no row and resets it for the next; throws qm::Error.
void stepDone(Database &db, sqlite3_stmt *s);

} // namespace qm
