#include "ownschema.h"
#include "database.h"
#include "error.h"

#include <QSet>
#include <sqlite3.h>

namespace qm {

namespace {

using Kind = OwnSchemaObject::Kind;

QList<OwnSchemaObject> makeSchema()
{
    return {
        // The server's unique ids of the messages a receive run has decided on, per account.
        {Kind::Table, QStringLiteral("mailuidl"),
            QStringLiteral("create table if not exists mailuidl (account text not null, uidl text not null, "
                           "primary key (account, uidl)) without rowid")},
        // The bytes of a catalogued file's path where doc's text cannot name it (not UTF-8).
        {Kind::Table, QStringLiteral("docrawpath"),
            QStringLiteral("create table if not exists docrawpath (docid integer primary key, rawpath blob not null)")},
        // Catalogued programs the user has agreed to start, with the path agreed to.
        {Kind::Table, QStringLiteral("docprogram"),
            QStringLiteral("create table if not exists docprogram (docid integer primary key, rawpath blob not null)")},
        {Kind::Trigger, QStringLiteral("doc_own_rows_delete"),
            QStringLiteral("create trigger if not exists doc_own_rows_delete after delete on doc begin "
                           "delete from docrawpath where docid = old.rowid; "
                           "delete from docprogram where docid = old.rowid; end")},
    };
}

QSet<QString> presentNames(Database &db)
{
    QSet<QString> names;
    sqlite3_stmt *stmt = db.prepare(QStringLiteral("select name from sqlite_master"), {});
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        names.insert(columnValue(stmt, 0).toString().toLower());
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        db.fail();
    return names;
}

} // namespace

const QList<OwnSchemaObject> &ownSchema()
{
    static const QList<OwnSchemaObject> schema = makeSchema();
    return schema;
}

bool isOwnSchemaObject(const QString &name)
{
    for (const OwnSchemaObject &o : ownSchema())
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ensureOwnSchema(Database &db)
{
    const QSet<QString> present = presentNames(db);
    QList<const OwnSchemaObject *> missing;
    for (const OwnSchemaObject &o : ownSchema())
        if (!present.contains(o.name.toLower()))
            missing << &o;
    if (missing.isEmpty())
        return;
    db.exec(QStringLiteral("begin immediate"));
    try {
        for (const OwnSchemaObject *o : std::as_const(missing))
            db.exec(o->sql);
        db.exec(QStringLiteral("commit"));
    } catch (const Error &) {
        sqlite3_exec(db.handle(), "rollback", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace qm
