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

// The tables of our own, each beside the schema.sql rows it belongs to.
QList<OwnSchemaObject> ownTables()
{
    return {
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
        // Each account's display name, used in From, by the account row's rowid.
        {Kind::Table, QStringLiteral("accountname"),
            QStringLiteral("create table if not exists accountname (account integer primary key, name text not null)")},
        // The bytes of a catalogued file's path where doc's text cannot name it (not UTF-8).
        {Kind::Table, QStringLiteral("docrawpath"),
            QStringLiteral("create table if not exists docrawpath (docid integer primary key, rawpath blob not null)")},
        // Catalogued programs the user has agreed to start, with the path agreed to.
        {Kind::Table, QStringLiteral("docprogram"),
            QStringLiteral("create table if not exists docprogram (docid integer primary key, rawpath blob not null)")},
        // The content type of each part a received mail saved, by the mail's rowid and the
        // part's file name: reading prefers it to guessing from the file.
        {Kind::Table, QStringLiteral("mailparttype"),
            QStringLiteral("create table if not exists mailparttype (mail integer not null, name text not null, "
                           "type text not null, primary key (mail, name)) without rowid")},
        // A received mail's own Date: header, as UTC ISO 8601 text, by the mail's rowid (the
        // mail's DATE column keeps the moment it was received).
        {Kind::Table, QStringLiteral("maildate"),
            QStringLiteral("create table if not exists maildate (mail integer primary key, sent text not null)")},
        // The mails not opened yet, by the mail's rowid (any mailbox and any way of receiving:
        // a row here is an unread mark; mails without one count as read).
        {Kind::Table, QStringLiteral("mailunread"),
            QStringLiteral("create table if not exists mailunread (mail integer primary key)")},
        // A mail's attachments after the first (which ATTACH holds), in order from 1: a path
        // of a file to send, or a saved part's path inside the mailbox folder.
        {Kind::Table, QStringLiteral("mailattach"),
            QStringLiteral("create table if not exists mailattach (mail integer not null, position integer not null, "
                           "path text not null, primary key (mail, position)) without rowid")},
        // The vCard an address-book row was imported from (or first exported as), with its
        // UID (what a second import is matched on) and the row's values as the card gave
        // them (what the user changed since).
        {Kind::Table, QStringLiteral("linkmancard"),
            QStringLiteral("create table if not exists linkmancard (linkman integer primary key, uid text not null, "
                           "card text not null, imported text)")},
        // The iCalendar UID of an appointment, alert, plan or diary row, its repeat rule
        // (RRULE, anchored at the row's date and time) with the occurrences it skips (EXDATE
        // values, comma-separated), the component it was imported from with the time zones it
        // names, and the row's values as the component gave them.
        {Kind::Table, QStringLiteral("calendaritem"),
            QStringLiteral("create table if not exists calendaritem (tbl text not null, row integer not null, "
                           "uid text not null, rrule text, component text, zones text, imported text, "
                           "exdates text, primary key (tbl, row))")},
        // The moment a snoozed appointment or repeating alert is raised again (ISO local
        // date and time), beside its row, whose own moment stays as it is.
        {Kind::Table, QStringLiteral("snooze"),
            QStringLiteral("create table if not exists snooze (tbl text not null, row integer not null, "
                           "moment text not null, primary key (tbl, row)) without rowid")},
    };
}

// Indexes, and the triggers that take our rows along when their schema.sql row goes.
QList<OwnSchemaObject> ownIndexesAndTriggers()
{
    return {
        {Kind::Index, QStringLiteral("linkmancard_uid"),
            QStringLiteral("create index if not exists linkmancard_uid on linkmancard (uid)")},
        {Kind::Index, QStringLiteral("calendaritem_uid"),
            QStringLiteral("create index if not exists calendaritem_uid on calendaritem (uid)")},
        // The Receive Box and the Send Box find their rows by kind without reading every mail.
        {Kind::Index, QStringLiteral("mail_kind"),
            QStringLiteral("create index if not exists mail_kind on mail (kind)")},
        {Kind::Index, QStringLiteral("mailseen_msgid"),
            QStringLiteral("create index if not exists mailseen_msgid on mailseen (msgid)")},
        {Kind::Trigger, QStringLiteral("mailparttype_delete"),
            QStringLiteral("create trigger if not exists mailparttype_delete after delete on mail "
                           "begin delete from mailparttype where mail = old.rowid; end")},
        {Kind::Trigger, QStringLiteral("mail_own_rows_delete"),
            QStringLiteral("create trigger if not exists mail_own_rows_delete after delete on mail begin "
                           "delete from maildate where mail = old.rowid; "
                           "delete from mailunread where mail = old.rowid; "
                           "delete from mailattach where mail = old.rowid; end")},
        {Kind::Trigger, QStringLiteral("accountsecurity_delete"),
            QStringLiteral("create trigger if not exists accountsecurity_delete after delete on account "
                           "begin delete from accountsecurity where account = old.rowid; end")},
        {Kind::Trigger, QStringLiteral("accountname_delete"),
            QStringLiteral("create trigger if not exists accountname_delete after delete on account "
                           "begin delete from accountname where account = old.rowid; end")},
        {Kind::Trigger, QStringLiteral("linkmancard_delete"),
            QStringLiteral("create trigger if not exists linkmancard_delete after delete on linkman "
                           "begin delete from linkmancard where linkman = old.rowid; end")},
        {Kind::Trigger, QStringLiteral("calendaritem_appointment_delete"),
            QStringLiteral(
                "create trigger if not exists calendaritem_appointment_delete after delete on appointment begin "
                "delete from calendaritem where tbl = 'appointment' and row = old.rowid; end")},
        {Kind::Trigger, QStringLiteral("calendaritem_awake_delete"),
            QStringLiteral("create trigger if not exists calendaritem_awake_delete after delete on awake begin "
                           "delete from calendaritem where tbl = 'awake' and row = old.rowid; end")},
        {Kind::Trigger, QStringLiteral("calendaritem_plan_delete"),
            QStringLiteral("create trigger if not exists calendaritem_plan_delete after delete on plan begin "
                           "delete from calendaritem where tbl = 'plan' and row = old.rowid; end")},
        {Kind::Trigger, QStringLiteral("calendaritem_diary_delete"),
            QStringLiteral("create trigger if not exists calendaritem_diary_delete after delete on diary begin "
                           "delete from calendaritem where tbl = 'diary' and row = old.rowid; end")},
        {Kind::Trigger, QStringLiteral("snooze_appointment_delete"),
            QStringLiteral("create trigger if not exists snooze_appointment_delete after delete on appointment begin "
                           "delete from snooze where tbl = 'appointment' and row = old.rowid; end")},
        {Kind::Trigger, QStringLiteral("snooze_awake_delete"),
            QStringLiteral("create trigger if not exists snooze_awake_delete after delete on awake begin "
                           "delete from snooze where tbl = 'awake' and row = old.rowid; end")},
        {Kind::Trigger, QStringLiteral("doc_own_rows_delete"),
            QStringLiteral("create trigger if not exists doc_own_rows_delete after delete on doc begin "
                           "delete from docrawpath where docid = old.rowid; "
                           "delete from docprogram where docid = old.rowid; end")},
    };
}

// Columns a table of ours gained after it first shipped: a file made before gets them.
struct AddedColumn {
    const char *table;
    const char *column;
    const char *definition;
};
const AddedColumn kAddedColumns[] = {{"calendaritem", "exdates", "exdates text"}};

// A table made now has them all already.
QList<QString> missingColumns(Database &db, const QSet<QString> &present)
{
    QList<QString> statements;
    for (const AddedColumn &c : kAddedColumns)
        if (present.contains(QString::fromLatin1(c.table))
            && db.scalar(QStringLiteral("select count(*) from pragma_table_info(?) where name = ?"),
                     {QString::fromLatin1(c.table), QString::fromLatin1(c.column)})
                    .toInt()
                == 0)
            statements << QStringLiteral("alter table %1 add column %2")
                              .arg(QLatin1String(c.table), QLatin1String(c.definition));
    return statements;
}

QList<OwnSchemaObject> makeSchema()
{
    QList<OwnSchemaObject> schema = ownTables() + ownIndexesAndTriggers() + searchSchemaObjects();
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
    QList<QString> missing;
    for (const OwnSchemaObject &o : ownSchema())
        if (!present.contains(o.name.toLower()))
            missing << o.sql;
    const QList<QString> columns = missingColumns(db, present);
    if (missing.isEmpty() && columns.isEmpty())
        return;
    db.exec(QStringLiteral("begin immediate"));
    try {
        for (const QString &sql : std::as_const(missing))
            db.exec(sql);
        for (const QString &sql : columns)
            db.exec(sql);
        db.exec(QStringLiteral("commit"));
    } catch (const Error &) {
        sqlite3_exec(db.handle(), "rollback", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace qm
