#pragma once
// The tables, indexes and triggers the program keeps beside the eleven tables of schema.sql.
// They are created, when absent, whenever a database is opened (at start and after a
// restore), so a file made by an older version, or a backup taken before one of them
// existed, works as it is. A row of ours that belongs to a row of a schema.sql table is
// deleted with it by an "after delete" trigger: SQLite reuses the highest rowid after a
// delete, and a new row must never inherit an old row's data.
#include <QList>
#include <QString>

namespace qm {

class Database;

struct OwnSchemaObject {
    enum class Kind { Table, Index, Trigger };
    Kind kind;
    QString name;
    QString sql; // a CREATE statement with IF NOT EXISTS
};

// Every object of ours, tables first, in the order they are created.
const QList<OwnSchemaObject> &ownSchema();

// True when name (any case) is one of our own tables, indexes or triggers.
bool isOwnSchemaObject(const QString &name);

// Creates the objects of ours that the database lacks, in one transaction; a database
// that has them all is only read. Throws qm::Error.
void ensureOwnSchema(Database &db);

} // namespace qm
