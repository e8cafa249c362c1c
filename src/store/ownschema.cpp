#include "ownschema.h"
#include "database.h"
#include "error.h"
#include "searchindex.h"

#include <QSet>
#include <algorithm>
#include <sqlite3.h>

namespace qm {

namespace {

using Kind = OwnSchemaObject::Kind;

QList<OwnSchemaObject> makeSchema()
{
    QList<OwnSchemaObject> schema{
        // The server's unique ids of the messages a receive run has decided on, per account.
        {Kind::Table, QStringLiteral("mailuidl"),
            QStringLiteral("create table if not exists mailuidl (account text not null, uidl text not null, "
                           "primary key (account, uidl)) without rowid")},
        // Each received message's id with its body size and header digest, to tell apart
        // different messages that share a Message-ID.
        {Kind::Table, QStringLiteral("mailseen"),
            QStringLiteral("create table if not exists mailseen (msgid text not null, size integer not null, "
                           "digest text not null)")},
        // Each account's security choice for its servers ("starttls", "tls", "none"), by the
        // account row's rowid.
        {Kind::Table, QStringLiteral("accountsecurity"),
            QStringLiteral("create table if not exists accountsecurity (account integer primary key, "
                           "security text not null)")},
        // The bytes of a catalogued file's path where doc's text cannot name it (not UTF-8).
        {Kind::Table, QStringLiteral("docrawpath"),
            QStringLiteral("create table if not exists docrawpath (docid integer primary key, rawpath blob not null)")},
        // Catalogued programs the user has agreed to start, with the path agreed to.
        {Kind::Table, QStringLiteral("docprogram"),
            QStringLiteral("create table if not exists docprogram (docid integer primary key, rawpath blob not null)")},
        // The Receive Box and the Send Box find their rows by kind without reading every mail.
        {Kind::Index, QStringLiteral("mail_kind"),
            QStringLiteral("create index if not exists mail_kind on mail (kind)")},
        {Kind::Index, QStringLiteral("mailseen_msgid"),
            QStringLiteral("create index if not exists mailseen_msgid on mailseen (msgid)")},
        {Kind::Trigger, QStringLiteral("accountsecurity_delete"),
            QStringLiteral("create trigger if not exists accountsecurity_delete after delete on account "
                           "begin delete from accountsecurity where account = old.rowid; end")},
        {Kind::Trigger, QStringLiteral("doc_own_rows_delete"),
            QStringLiteral("create trigger if not exists doc_own_rows_delete after delete on doc begin "
                           "delete from docrawpath where docid = old.rowid; "
                           "delete from docprogram where docid = old.rowid; end")},
    };
    schema << searchSchemaObjects();
    // Tables first: the triggers name them.
    std::stable_sort(schema.begin(), schema.end(),
        [](const OwnSchemaObject &a, const OwnSchemaObject &b) { return a.kind < b.kind; });
    return schema;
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
