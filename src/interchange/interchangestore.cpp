/*
 * Moves contacts and calendar items between files and the SQLite database through Statement, a
 * small prepared-statement wrapper. Imports read the file with vcard::read or calendar::parse,
 * then work in one transaction: an item whose UID is already recorded is skipped. Otherwise the
 * row is inserted, and beside it (linkmancard or calendaritem) go its UID, the original card or
 * component, and a snapshot of the row's values joined by kSeparator. Contact export compares each
 * row with its snapshot to decide whether the kept card can go out unchanged; calendar export
 * hands rows and records to calendar::write. Rows that went out without a record then get one, so
 * the next export repeats their UID.
 */
#include "interchangestore.h"
#include "contactcards.h"
#include "database.h"
#include "error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <sqlite3.h>

namespace qm::interchange {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("qm::interchange", text); }

// Between the values of a row's snapshot.
const QChar kSeparator(0x1f);

// One statement prepared once and run many times.
class Statement {
    Q_DECLARE_TR_FUNCTIONS(qm::interchange)
public:
    // Copying is deleted so each prepared statement is finalized exactly once; sqlite3_finalize on
    // a statement left null by a failed prepare does nothing.
    Statement(Database &db, const QString &sql) : db_(db)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK)
            db.fail(sql);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Binds and steps once; true when a row came back (read it with value()).
    bool run(const QVariantList &params)
    {
        // Reset and clear before binding so a statement already stepped to a row or to the end can
        // run again, and no value from the previous run stays bound.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        // A count mismatch throws before anything is bound, naming the SQL; e.g. passing two
        // values to "select 1 from linkmancard where uid = ?" reports that it takes 1 value, not
        // 2.
        if (sqlite3_bind_parameter_count(stmt_) != params.size())
            throw Error(tr("%1 takes %2 values, not %3")
                            .arg(QString::fromUtf8(sqlite3_sql(stmt_)))
                            .arg(sqlite3_bind_parameter_count(stmt_))
                            .arg(params.size()));
        for (int i = 0; i < params.size(); ++i) {
            const QVariant &v = params.at(i);
            // Null variants bind SQL NULL. Int, LongLong and Bool bind as 64-bit integers, with
            // true as 1. Everything else binds as UTF-8 text from toString, and SQLITE_TRANSIENT
            // makes SQLite copy t, which dies at the end of the branch.
            if (v.isNull())
                sqlite3_bind_null(stmt_, i + 1);
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool)
                sqlite3_bind_int64(stmt_, i + 1, v.toLongLong());
            else {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(stmt_, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        return next();
    }
    // Steps the current run once more; any result other than a row or the end goes to db_.fail.
    // Loops call run() for the first row and next() for the rest.
    bool next()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            db_.fail();
        return rc == SQLITE_ROW;
    }
    QVariant value(int column) const { return columnValue(stmt_, column); }
    QString text(int column) const { return value(column).toString(); }

private:
    Database &db_;
    sqlite3_stmt *stmt_ = nullptr;
};

// A card without a name is named by its company, e-mail or telephone.
void fillMissingName(contacts::Row &row)
{
    // Candidates are tried in the order company, e-mail, telephone, and the isEmpty test stops a
    // later one from overwriting the first found. E.g. empty company, e-mail a@b and telephone 123
    // give the name a@b.
    for (const QString *candidate : {&row.company, &row.email, &row.tel})
        if (row.name.isEmpty() && !candidate->isEmpty())
            row.name = *candidate;
}

// line is the card's BEGIN line, so the user can find the card in the file.
QString cardLabel(const contacts::Row &row, int line)
{
    return row.name.isEmpty() ? tr("The card on line %1").arg(line)
                              : tr("The card \"%1\" (line %2)").arg(row.name).arg(line);
}

// The order matches the linkman insert and the snapshot kept in linkmancard.imported. cardText
// compares the snapshot with this join, so the order must stay the same on both sides.
QStringList rowValues(const contacts::Row &r)
{
    return {r.name, r.tel, r.fax, r.email, r.addr, r.company, r.qq, r.kind};
}

QVariantList variants(const QStringList &texts)
{
    QVariantList out;
    for (const QString &t : texts)
        out << t;
    return out;
}

} // namespace

namespace {

// The first lines of a list, and how many more there are.
QString firstOf(const QStringList &lines, int shown)
{
    // E.g. 25 lines with shown 20 give the first 20 lines, then "… and 5 more."
    QString text = lines.mid(0, shown).join(QLatin1Char('\n'));
    if (lines.size() > shown)
        text += QLatin1Char('\n')
            + QCoreApplication::translate("qm::interchange", "… and %n more.", nullptr, int(lines.size()) - shown);
    return text;
}

} // namespace

// Counts in the interface's plural forms.
QString ImportReport::summary(const QString &fileName) const
{
    QString text
        = QCoreApplication::translate("qm::interchange", "%1: %n item(s) imported.", nullptr, taken).arg(fileName);
    // The already-there sentence appears only when some item was a duplicate; left lists at most
    // 20 entries and notes at most 10.
    if (alreadyThere > 0)
        text += QLatin1Char(' ')
            + QCoreApplication::translate("qm::interchange", "%n item(s) were already there and were not added again.",
                nullptr, alreadyThere);
    if (!left.isEmpty())
        text += QLatin1String("\n\n")
            + QCoreApplication::translate("qm::interchange", "%n item(s) left out:", nullptr, int(left.size()))
            + QLatin1Char('\n') + firstOf(left, 20);
    if (!notes.isEmpty())
        text += QLatin1String("\n\n") + QCoreApplication::translate("qm::interchange", "Notes:") + QLatin1Char('\n')
            + firstOf(notes, 10);
    return text;
}

FileKind sniff(const QByteArray &bytes)
{
    // Only the first 4096 bytes are examined, upper-cased so any case of BEGIN matches. When both
    // markers occur, the earlier one decides: BEGIN:VCARD at offset 0 and BEGIN:VCALENDAR at 500
    // give Contacts.
    const QByteArray head = bytes.left(4096).toUpper();
    const qsizetype card = head.indexOf("BEGIN:VCARD");
    const qsizetype cal = head.indexOf("BEGIN:VCALENDAR");
    if (card >= 0 && (cal < 0 || card < cal))
        return FileKind::Contacts;
    if (cal >= 0)
        return FileKind::Calendar;
    return FileKind::Unknown;
}

ImportReport importContacts(Database &db, const QByteArray &bytes)
{
    ImportReport report;
    const vcard::ReadResult read = vcard::read(bytes);
    // A reader problem goes to left when the card was dropped and to notes when the card was kept.
    for (const vcard::Problem &p : read.problems)
        (p.cardLeft ? report.left : report.notes) << p.reason;
    if (read.skippedBinaries > 0)
        report.notes << QCoreApplication::translate("qm::interchange", "%n photo(s) or other pictures were skipped.",
            nullptr, read.skippedBinaries);
    // The statements are prepared inside inTransaction, so every insert for this file belongs to
    // that one transaction.
    inTransaction(db, [&] {
        Statement known(db, QStringLiteral("select 1 from linkmancard where uid = ?"));
        Statement insertRow(db,
            QStringLiteral("insert into linkman (name, tel, fax, email, addr, company, qq, kind) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)"));
        // last_insert_rowid() ties the record to the linkman row inserted just before it, so
        // insertRow must run immediately before keep with no other insert between them.
        Statement keep(db,
            QStringLiteral(
                "insert into linkmancard (linkman, uid, card, imported) values (last_insert_rowid(), ?, ?, ?)"));
        // card is a copy, so a UID can be added to it without changing read.cards.
        for (vcard::Card card : read.cards) {
            contacts::Row row = contacts::rowFromCard(card);
            fillMissingName(row);
            // An empty name here means the card had no FN or N, company, e-mail or telephone.
            if (row.name.isEmpty()) {
                report.left << cardLabel(row, card.firstLine) + QStringLiteral(": ") + tr("it has no name.");
                continue;
            }
            // uidOf returns the card's UID or one derived from its content, so a second import of
            // the same file finds each card here and counts it as already there.
            const QString uid = contacts::uidOf(card);
            if (known.run({uid})) {
                ++report.alreadyThere;
                continue;
            }
            // A card without a UID property gets the derived one, so the kept card carries the UID
            // it is recorded under.
            if (!card.first(QStringLiteral("UID")))
                card.properties << vcard::Property{{}, QStringLiteral("UID"), {}, vcard::escape(uid)};
            insertRow.run(variants(rowValues(row)));
            // The card is kept as vCard 4.0 whatever version it came in, with the row snapshot
            // beside it; exportContacts sends that text unchanged while the row still equals the
            // snapshot.
            keep.run(
                {uid, QString::fromUtf8(vcard::write(card, vcard::Version::V40)), rowValues(row).join(kSeparator)});
            ++report.taken;
        }
    });
    return report;
}

ImportReport importCalendar(Database &db, const QByteArray &bytes)
{
    ImportReport report;
    const calendar::ParseResult parsed = calendar::parse(bytes);
    for (const calendar::Problem &p : parsed.problems)
        (p.left ? report.left : report.notes) << p.label + QStringLiteral(": ") + p.reason;
    inTransaction(db, [&] {
        Statement known(db, QStringLiteral("select 1 from calendaritem where uid = ?"));
        Statement keep(db,
            QStringLiteral("insert into calendaritem (tbl, row, uid, rrule, component, zones, imported, exdates) "
                           "values (?, last_insert_rowid(), ?, ?, ?, ?, ?, ?)"));
        // Insert statements are built on first use, one per kind, and held as raw pointers. The
        // catch deletes them before rethrowing and the normal path deletes them after the loop, so
        // none outlive the transaction.
        QHash<calendar::Kind, Statement *> inserts;
        const auto insertFor = [&](calendar::Kind kind) {
            Statement *&s = inserts[kind];
            if (!s) {
                // Column names are double-quoted as SQL identifiers and the placeholders equal the
                // column count, so item.values must hold exactly one value per column of
                // calendar::columnsOf(kind), or Statement::run throws.
                const QStringList columns = calendar::columnsOf(kind);
                QStringList quoted;
                for (const QString &c : columns)
                    quoted << QLatin1Char('"') + c + QLatin1Char('"');
                s = new Statement(db,
                    QStringLiteral("insert into %1 (%2) values (%3)")
                        .arg(calendar::tableOf(kind), quoted.join(QLatin1Char(',')),
                            QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
            }
            return s;
        };
        try {
            for (const calendar::Item &item : parsed.items) {
                const QString &uid = item.uid;
                if (known.run({uid})) {
                    ++report.alreadyThere;
                    continue;
                }
                // The item's row goes in first so that keep's last_insert_rowid() refers to it.
                insertFor(item.kind)->run(item.values);
                // Empty rrule, zones and exdates are stored as NULL rather than empty text;
                // imported is the item's imported list joined by kSeparator.
                keep.run({calendar::tableOf(item.kind), uid, item.rrule.isEmpty() ? QVariant() : item.rrule,
                    item.component, item.zones.isEmpty() ? QVariant() : item.zones, item.imported.join(kSeparator),
                    item.exdates.isEmpty() ? QVariant() : item.exdates});
                ++report.taken;
            }
        } catch (...) {
            qDeleteAll(inserts);
            throw;
        }
        qDeleteAll(inserts);
    });
    return report;
}

ImportReport importFile(Database &db, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(tr("The file %1 cannot be read: %2").arg(path, file.errorString()));
    // The size is checked before anything is read into memory. The message gives the limit in
    // megabytes: 256 × 1024 × 1024 shifted right by 20 is 256.
    if (file.size() > kMaxImportBytes)
        throw Error(tr("The file %1 is too large to import (more than %2 MB).").arg(path).arg(kMaxImportBytes >> 20));
    const QByteArray bytes = file.readAll();
    // The kind is taken from the content, not the file's extension.
    switch (sniff(bytes)) {
    case FileKind::Contacts:
        return importContacts(db, bytes);
    case FileKind::Calendar:
        return importCalendar(db, bytes);
    case FileKind::Unknown:
        break;
    }
    throw Error(
        tr("The file %1 is neither a vCard (.vcf) nor an iCalendar (.ics) file.").arg(QFileInfo(path).fileName()));
}

namespace {

// The card a row goes out as: the kept card as it stands when the row is as imported,
// else the kept card with the row's changes, else a new card.
QByteArray cardText(const contacts::Row &row, const QString &keptCard, const QString &imported, vcard::Version version,
    QString *uid, QString *newCard)
{
    // The kept card is reused unchanged only for 4.0, the version it is stored in, and only while
    // the row equals its snapshot. For 3.0, or when any column changed, the card is rebuilt
    // through cardForRow.
    if (!keptCard.isEmpty() && version == vcard::Version::V40 && imported == rowValues(row).join(kSeparator))
        return keptCard.toUtf8();
    // An empty keptCard reads as no cards, and cardForRow is then given null and builds a new
    // card.
    const vcard::ReadResult kept = vcard::read(keptCard.toUtf8());
    vcard::Card card = contacts::cardForRow(row, kept.cards.isEmpty() ? nullptr : &kept.cards.first());
    // A card still without a UID gets *uid, or a new urn:uuid when the row had none. newCard is
    // set only when nothing was kept, so the caller records just those rows.
    if (!card.first(QStringLiteral("UID"))) {
        if (uid->isEmpty())
            *uid = QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        card.properties << vcard::Property{{}, QStringLiteral("UID"), {}, vcard::escape(*uid)};
        if (keptCard.isEmpty())
            *newCard = QString::fromUtf8(vcard::write(card, vcard::Version::V40));
    }
    return vcard::write(card, version);
}

// A row exported for the first time: the UID it went out with and what it went out as.
struct NewUid {
    QString table;
    // The linkman rowid the record is stored against.
    qint64 row;
    QString uid;
    QString kept;
    QString imported;
};

} // namespace

ExportResult exportContacts(Database &db, vcard::Version version)
{
    ExportResult result;
    QList<NewUid> newUids;
    {
        // The read statement lives in this block so it is finalized before the transaction below.
        // The left join also returns linkman rows that were never imported, with null record
        // columns.
        Statement rows(db,
            QStringLiteral("select l.rowid, l.name, l.tel, l.fax, l.email, l.addr, l.company, l.qq, "
                           "l.kind, c.uid, c.card, c.imported from linkman l left join linkmancard c "
                           "on c.linkman = l.rowid"));
        for (bool more = rows.run({}); more; more = rows.next()) {
            const contacts::Row row{rows.text(1), rows.text(2), rows.text(3), rows.text(4), rows.text(5), rows.text(6),
                rows.text(7), rows.text(8)};
            QString uid = rows.text(9), newCard;
            // All cards are concatenated into one file, and every row counts as written.
            result.bytes += cardText(row, rows.text(10), rows.text(11), version, &uid, &newCard);
            if (!newCard.isEmpty())
                newUids << NewUid{{}, rows.value(0).toLongLong(), uid, newCard, rowValues(row).join(kSeparator)};
            ++result.written;
        }
    }
    // Rows exported for the first time keep the UID they went out with.
    if (!newUids.isEmpty())
        inTransaction(db, [&] {
            // Runs only when at least one row went out with a new card.
            Statement keep(db,
                QStringLiteral("insert or replace into linkmancard (linkman, uid, card, imported) "
                               "values (?, ?, ?, ?)"));
            for (const NewUid &n : std::as_const(newUids))
                keep.run({n.row, n.uid, n.kept, n.imported});
        });
    return result;
}

namespace {

// The rows of one kind with what is kept beside them; rowids receives each row's rowid.
QList<calendar::Item> storedItems(Database &db, calendar::Kind kind, QList<qint64> *rowids)
{
    QList<calendar::Item> items;
    const QStringList columns = calendar::columnsOf(kind);
    QStringList selected;
    for (const QString &c : columns)
        selected << QStringLiteral("t.\"%1\"").arg(c);
    // Table and column names from calendar::tableOf and columnsOf are spliced into the SQL. The
    // left join keeps rows without a calendaritem record, matching on the table's name and rowid.
    // Columns 0 to 6 are the rowid and the record, and the item's values start at index 7.
    Statement rows(db,
        QStringLiteral("select t.rowid, c.uid, c.rrule, c.component, c.zones, c.imported, c.exdates, %1 from %2 t "
                       "left join calendaritem c on c.tbl = '%2' and c.row = t.rowid")
            .arg(selected.join(QLatin1Char(',')), calendar::tableOf(kind)));
    for (bool more = rows.run({}); more; more = rows.next()) {
        calendar::Item item;
        item.kind = kind;
        item.uid = rows.text(1);
        item.rrule = rows.text(2);
        item.component = rows.text(3);
        item.zones = rows.text(4);
        // A null imported column means no record; then item.imported stays empty instead of
        // becoming a list holding one empty string.
        if (!rows.value(5).isNull())
            item.imported = rows.text(5).split(kSeparator);
        item.exdates = rows.text(6);
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = rows.value(7 + i);
            // The enable column is read as an integer, every other column as text.
            item.values << (columns.at(i) == QLatin1String("enable") ? QVariant(v.toInt()) : QVariant(v.toString()));
        }
        // A row without a recorded UID gets a fresh one for this export; exportCalendar stores it
        // afterwards when calendar::write reports a component for the row.
        if (item.uid.isEmpty())
            item.uid = calendar::newUid();
        // rowids grows in step with items, so index i of both refers to the same row across all
        // kinds.
        rowids->append(rows.value(0).toLongLong());
        items << item;
    }
    return items;
}

} // namespace

ExportResult exportCalendar(Database &db, const QList<calendar::Kind> &kinds, const QDateTime &stamp)
{
    ExportResult result;
    QList<calendar::Item> items;
    QList<qint64> rowids;
    // Items of every requested kind go into one list, grouped in the order of kinds.
    for (calendar::Kind kind : kinds)
        items << storedItems(db, kind, &rowids);
    QList<calendar::Problem> problems;
    QList<QByteArray> made;
    result.bytes = calendar::write(items, stamp, &problems, &made);
    // One problem is counted per item left out: 10 items with 2 problems give 8 written.
    result.written = int(items.size() - problems.size());
    for (const calendar::Problem &p : std::as_const(problems))
        result.left << p.label + QStringLiteral(": ") + p.reason;
    // Rows that went out for the first time keep their UID and the component they went
    // out as, so the next export gives the same UID and starts from it.
    if (std::any_of(made.cbegin(), made.cend(), [](const QByteArray &m) { return !m.isEmpty(); }))
        inTransaction(db, [&] {
            Statement keep(db,
                // An update keeps what else is beside the row (its repeat rule's skipped dates).
                QStringLiteral("insert into calendaritem (tbl, row, uid, rrule, component, imported) "
                               "values (?, ?, ?, ?, ?, ?) on conflict (tbl, row) do update set uid = excluded.uid, "
                               "component = excluded.component, imported = excluded.imported"));
            // made is indexed like items; only rows with a non-empty entry are recorded.
            for (int i = 0; i < items.size(); ++i) {
                if (made.at(i).isEmpty())
                    continue;
                const calendar::Item &item = items.at(i);
                QStringList values;
                for (const QVariant &v : item.values)
                    values << v.toString();
                // The snapshot is the values as text joined by kSeparator, the form storedItems
                // splits back into item.imported.
                keep.run({calendar::tableOf(item.kind), rowids.at(i), item.uid,
                    item.rrule.isEmpty() ? QVariant() : item.rrule, QString::fromUtf8(made.at(i)),
                    values.join(kSeparator)});
            }
        });
    return result;
}

} // namespace qm::interchange
