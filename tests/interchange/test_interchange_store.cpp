// vCard and iCalendar files in and out of a real database file.
#include "clock.h"
#include "database.h"
#include "error.h"
#include "interchangestore.h"
#include "testsupport.h"

#include <QFile>
#include <QtTest>
#include <ctime>
#include <memory>
#include <sqlite3.h>

using namespace qm;
using namespace qm::interchange;

namespace {

// Reads a file from the QM_FIXTURES folder, and stops the whole test run when it is missing.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(QM_FIXTURES "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

void setLocalZone(const QByteArray &zone)
{
    // tzset makes the C library reread TZ, so later local-time conversions use the new zone.
    qputenv("TZ", zone);
    tzset();
}

// Every row of a table, its columns joined, in rowid order.
QStringList rows(Database &db, const QString &table)
{
    QStringList out;
    // The table name is pasted into the SQL, so only names that the test itself chooses are passed
    // in.
    sqlite3_stmt *s = db.prepare(QStringLiteral("select * from %1 order by rowid").arg(table), {});
    // Each row becomes its column texts joined by '|', and a SQL NULL shows as an empty field.
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList cols;
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            cols << columnValue(s, i).toString();
        out << cols.join(QLatin1Char('|'));
    }
    // The statement is finalized only after stepping has run out of rows.
    sqlite3_finalize(s);
    return out;
}

int count(Database &db, const QString &sql) { return db.scalar(sql).toInt(); }

} // namespace

class TestInterchangeStore : public QObject {
    Q_OBJECT
    std::unique_ptr<qmtest::TempProgramFolder> folder;
    std::unique_ptr<Database> db;

    // A second, empty database beside the first.
    std::unique_ptr<Database> freshDatabase(const QString &name)
    {
        // The file lives in the data folder of the same temporary program folder, built from the
        // test schema.
        const QString path = folder->file(QStringLiteral("data/") + name);
        createDatabaseFile(path, qmtest::schemaSql());
        auto other = std::make_unique<Database>();
        other->open(path);
        return other;
    }

private Q_SLOTS:
    void init()
    {
        // The clock is fixed at 2026-12-13 20:00, between the past and the upcoming alarm in
        // pastAlarmsAreNotSwitchedOn. Shanghai, at UTC+8 with no summer time, is the default local
        // zone for every test.
        Clock::fix(QDateTime(QDate(2026, 12, 13), QTime(20, 0)));
        setLocalZone("Asia/Shanghai");
        folder = std::make_unique<qmtest::TempProgramFolder>();
        db = std::make_unique<Database>();
        db->open(folder->databasePath());
    }
    void cleanup()
    {
        // The database is closed before its folder is deleted, and the zone goes back to UTC for
        // whatever runs next.
        db.reset();
        folder.reset();
        setLocalZone("UTC");
    }

    void importsEveryKindOfCalendarItem()
    {
        const ImportReport r = importCalendar(*db, fixture("calendar.ics"));
        QVERIFY2(r.left.isEmpty(), qPrintable(r.left.join('\n')));
        // The seven items are five appointment rows, one plan and one diary entry, checked table
        // by table below.
        QCOMPARE(r.taken, 7);
        QCOMPARE(rows(*db, QStringLiteral("appointment")),
            QStringList({QStringLiteral("Jane Doe|2027-01-15|23:00:00|Board room|Budget review\nBring the figures, "
                                        "please.\nRoom booked.|1"),
                QStringLiteral("|2027-07-15|22:00:00||Summer planning|0"),
                QStringLiteral("王小明|2027-03-01|16:30:00||Call with 北京 office|0"),
                QStringLiteral("|2027-03-02|09:00:00||Dentist|0"),
                QStringLiteral("|2027-12-25|00:00:00||Christmas|0")}));
        QCOMPARE(rows(*db, QStringLiteral("plan")),
            QStringList({QStringLiteral(
                "Finish the annual report|All chapters, with the appendix.|2027-01-05|2027-03-31|Boss")}));
        QCOMPARE(rows(*db, QStringLiteral("diary")),
            QStringList({QStringLiteral("2027-01-10|calm|A quiet day\nRead a book.")}));
        // The repeat rule is not a column of appointment; it is kept in calendaritem and found by
        // the event's UID.
        QCOMPARE(db->scalar(QStringLiteral("select rrule from calendaritem where uid = 'summer-meeting@example.com'"))
                     .toString(),
            QStringLiteral("FREQ=WEEKLY;COUNT=10;BYDAY=TH"));
    }

    // A TZID event in winter and in summer, seen from zones with and without summer time.
    void timeZones_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("january");
        QTest::addColumn<QString>("july");
        // In the event's own zone, July falls an hour earlier in UTC (15:00 against 14:00), so
        // that zone has summer time. Berlin and New York also shift, so their clocks read the same
        // in both months. UTC and Shanghai do not shift, so their July time is one hour earlier.
        QTest::newRow("UTC") << QByteArray("UTC") << QString("15:00:00") << QString("14:00:00");
        QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai") << QString("23:00:00") << QString("22:00:00");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << QString("16:00:00") << QString("16:00:00");
        QTest::newRow("New York") << QByteArray("America/New_York") << QString("10:00:00") << QString("10:00:00");
    }
    void timeZones()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, january);
        QFETCH(QString, july);
        setLocalZone(zone);
        importCalendar(*db, fixture("calendar.ics"));
        QCOMPARE(db->scalar(QStringLiteral("select time from appointment where date = '2027-01-15'")).toString(),
            january);
        QCOMPARE(db->scalar(QStringLiteral("select time from appointment where date = '2027-07-15'")).toString(), july);
    }

    // A TZID without its VTIMEZONE: a zone of that name, else local time with a note.
    void zonesWithoutTheirDefinition()
    {
        // UTC as the local zone makes the fallback visible: an unknown zone keeps its 10:00 wall
        // time unchanged.
        setLocalZone("UTC");
        const QByteArray ics
            = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:a\r\n"
              "DTSTAMP:20260101T000000Z\r\nDTSTART;TZID=Europe/Paris:20270715T100000\r\nSUMMARY:P\r\n"
              "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:b\r\nDTSTAMP:20260101T000000Z\r\n"
              "DTSTART;TZID=Mars/Olympus:20270115T100000\r\nSUMMARY:M\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        const ImportReport r = importCalendar(*db, ics);
        QCOMPARE(r.taken, 2);
        // Paris in July is UTC+2, so 10:00 there becomes 08:00. Mars/Olympus is no known zone, so
        // its 10:00 is read as local time.
        QCOMPARE(firstColumnOf(*db, QStringLiteral("select time from appointment order by rowid")),
            QStringList({QStringLiteral("08:00:00"), QStringLiteral("10:00:00")}));
        // Only the zone that could not be found produces a note; the known zone is resolved
        // silently.
        QCOMPARE(r.notes.size(), 1);
        QVERIFY(r.notes.first().contains(QStringLiteral("time zone is unknown")));
    }

    void secondImportAddsNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("table");
        QTest::newRow("calendar") << fixture("calendar.ics") << QString("appointment");
        QTest::newRow("cards with UID") << fixture("ios-30.vcf") << QString("linkman");
        QTest::newRow("cards without UID") << fixture("android-21.vcf") << QString("linkman");
    }
    void secondImportAddsNothing()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, table);
        // The table column decides which importer to call, so one data table covers both contacts
        // and calendars.
        const bool cards = table == QLatin1String("linkman");
        const ImportReport first = cards ? importContacts(*db, file) : importCalendar(*db, file);
        QVERIFY(first.taken > 0);
        const QStringList before = rows(*db, table);
        const ImportReport second = cards ? importContacts(*db, file) : importCalendar(*db, file);
        QCOMPARE(second.taken, 0);
        // Every item from the first import is counted as already there, including cards that have
        // no UID. Matching therefore must not rely on UID alone.
        QCOMPARE(second.alreadyThere, first.taken);
        QCOMPARE(rows(*db, table), before);
    }

    // Deleting a row takes what is kept beside it; the card can then come in again.
    void deletedRowTakesItsCardAlong()
    {
        importContacts(*db, fixture("ios-30.vcf"));
        // The imported card is stored beside its linkman row in linkmancard.
        QCOMPARE(count(*db, QStringLiteral("select count(*) from linkmancard")), 1);
        db->exec(QStringLiteral("delete from linkman"));
        QCOMPARE(count(*db, QStringLiteral("select count(*) from linkmancard")), 0);
        QCOMPARE(importContacts(*db, fixture("ios-30.vcf")).taken, 1);
        importCalendar(*db, fixture("calendar.ics"));
        db->exec(QStringLiteral("delete from plan"));
        db->exec(QStringLiteral("delete from diary"));
        // The calendar fixture brings seven items: 7 minus the plan minus the diary leaves 5. Each
        // deleted row took its calendaritem entry with it.
        QCOMPARE(count(*db, QStringLiteral("select count(*) from calendaritem")), 5);
    }

    // import → export → import gives the same rows and the same kept fields.
    void contactsRoundTrip_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("4.0") << int(vcard::Version::V40);
        QTest::newRow("3.0") << int(vcard::Version::V30);
    }
    void contactsRoundTrip()
    {
        QFETCH(int, version);
        // The four fixtures together hold six cards, which is the count that the export and the
        // re-import must both reach.
        for (const char *name : {"android-21.vcf", "ios-30.vcf", "webmail-export.vcf", "rfc6350-author.vcf"})
            importContacts(*db, fixture(name));
        const ExportResult out = exportContacts(*db, vcard::Version(version));
        QCOMPARE(out.written, 6);
        auto other = freshDatabase(QStringLiteral("other.db"));
        const ImportReport back = importContacts(*other, out.bytes);
        QCOMPARE(back.taken, 6);
        // Rows are compared in rowid order, so the re-import must keep the export's card order.
        QCOMPARE(rows(*other, QStringLiteral("linkman")), rows(*db, QStringLiteral("linkman")));
        QCOMPARE(firstColumnOf(*other, QStringLiteral("select uid from linkmancard order by linkman")),
            firstColumnOf(*db, QStringLiteral("select uid from linkmancard order by linkman")));
        // The stored card text must keep the note's escaped comma and line break, and the
        // X-SOCIALPROFILE property that has no linkman column.
        const QString note = QStringLiteral("select card from linkmancard where card like '%WWDC%'");
        QVERIFY(other->scalar(note).toString().contains(
            QStringLiteral("NOTE:Met at WWDC\\, 2023; likes apples\\nand pears")));
        QVERIFY(other->scalar(note).toString().contains(QStringLiteral("X-SOCIALPROFILE")));
        // And a second time into the first database: nothing new.
        QCOMPARE(importContacts(*db, out.bytes).taken, 0);
    }

    // A row the user changed goes out with its new value and keeps the rest of its card.
    void changedRowExportsItsNewValue()
    {
        importContacts(*db, fixture("ios-30.vcf"));
        // Changes both the phone number and the category of every contact row, which here is a
        // single row.
        db->exec(QStringLiteral("update linkman set tel = '+86 10 1234 5678', kind = '朋友'"));
        const QByteArray out = exportContacts(*db, vcard::Version::V40).bytes;
        QVERIFY(out.contains("TEL;TYPE=voice:+86 10 1234 5678\r\n"));
        QVERIFY(!out.contains("555-1234"));
        // Only the changed phone number is replaced; the other number on the stored card goes out
        // as it came in.
        QVERIFY(out.contains("+1 408 555 0000")); // the fax did not change
        // The new kind replaces the first category, and the card's remaining category follows it.
        QVERIFY(out.contains("CATEGORIES:朋友,VIP"));
        QVERIFY(out.contains("UID:4B1C8C32-7A4E-4D1A-9F2B-2C3D4E5F6A7B"));
    }

    // Rows typed in the program get a UID on their first export and keep it.
    void newRowsKeepTheirUid()
    {
        // No card and no calendaritem entry exists for these rows yet, so the export has to create
        // their UIDs.
        db->exec(QStringLiteral("insert into linkman values ('Ann', '1', '', 'a@example.org', '', '', '', '客户')"));
        db->exec(
            QStringLiteral("insert into appointment values ('Ann', '2027-05-01', '09:30:00', 'Cafe', 'Coffee', 1)"));
        db->exec(QStringLiteral("insert into awake values ('2027-05-02', '07:00:00', 'Wake up')"));
        db->exec(QStringLiteral("insert into plan values ('P', 'Plan it', '2027-01-01', '2027-02-01', 'Me')"));
        db->exec(QStringLiteral("insert into diary values ('2027-01-03', 'happy', ?)"),
            {QStringLiteral("Sunny\n") + QStringLiteral("晴天，").repeated(60)});
        const QList<calendar::Kind> all
            = {calendar::Kind::Appointment, calendar::Kind::Alert, calendar::Kind::Plan, calendar::Kind::Diary};
        // The fixed stamp makes two exports comparable byte for byte and sets every DTSTAMP line.
        const QDateTime stamp(QDate(2026, 12, 13), QTime(20, 0), Qt::UTC);
        const QByteArray once = exportCalendar(*db, all, stamp).bytes;
        const QByteArray twice = exportCalendar(*db, all, stamp).bytes;
        // An identical second export shows that the UIDs made by the first export were kept rather
        // than made anew.
        QCOMPARE(twice, once);
        // Four calendar rows were inserted, one per kind, so the export holds four UIDs.
        QCOMPARE(once.count("UID:"), 4);
        // Splitting on '\n' leaves each line's '\r', which is why 76 is the limit for a 75-octet
        // folded line. A fresh decoder for each line catches a fold that splits a multibyte
        // character.
        for (const QByteArray &line : once.split('\n')) { // folded at 75 octets, whole characters
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString text = utf8(line);
            Q_UNUSED(text);
            QVERIFY2(line.size() <= 76 && !utf8.hasError(), line.constData());
        }
        QCOMPARE(once.count("DTSTAMP:20261213T200000Z"), 4);
        // In Shanghai, 09:30 on 2027-05-01 at UTC+8 is 01:30 UTC on the same day.
        QVERIFY(once.contains("DTSTART:20270501T013000Z")); // 09:30 in Shanghai
        // Only the appointment row has enable set to 1, and the alarm comes from that row.
        QVERIFY(once.contains("BEGIN:VALARM"));
        // Contact export must be deterministic too, so new linkman rows also keep the UIDs they
        // are given.
        QCOMPARE(exportContacts(*db, vcard::Version::V40).bytes, exportContacts(*db, vcard::Version::V40).bytes);

        auto other = freshDatabase(QStringLiteral("other.db"));
        // Every row must come back unchanged, including the folded, multi-line diary text.
        QCOMPARE(importCalendar(*other, once).taken, 4);
        for (const char *table : {"appointment", "awake", "plan", "diary"})
            QCOMPARE(rows(*other, QLatin1String(table)), rows(*db, QLatin1String(table)));
    }

    void calendarRoundTrip()
    {
        importCalendar(*db, fixture("calendar.ics"));
        const ExportResult out = exportCalendar(*db,
            {calendar::Kind::Appointment, calendar::Kind::Alert, calendar::Kind::Plan, calendar::Kind::Diary});
        QCOMPARE(out.written, 7);
        QVERIFY(out.left.isEmpty());
        // Every line, folded or not, ends in CRLF. The empty piece after the final '\n' is
        // allowed.
        for (const QByteArray &line : out.bytes.split('\n')) {
            QVERIFY2(line.size() <= 76, line.constData());
            QVERIFY2(line.isEmpty() || line.endsWith('\r'), line.constData());
        }
        QVERIFY(out.bytes.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:"));
        // The fixture's zone is written once even though more than one event uses it.
        QCOMPARE(out.bytes.count("BEGIN:VTIMEZONE"), 1);
        QVERIFY(out.bytes.contains("RRULE:FREQ=WEEKLY;COUNT=10;BYDAY=TH"));
        QVERIFY(out.bytes.contains("DTSTART;VALUE=DATE:20271225"));

        // 15:00 UTC read in Berlin in January (UTC+1) is 16:00.
        setLocalZone("Europe/Berlin"); // the file carries its zones: the reader's own does not matter
        auto other = freshDatabase(QStringLiteral("other.db"));
        QCOMPARE(importCalendar(*other, out.bytes).taken, 7);
        QCOMPARE(other->scalar(QStringLiteral("select time from appointment where date = '2027-01-15'")).toString(),
            QStringLiteral("16:00:00"));
        setLocalZone("Asia/Shanghai");
        // Imported back in the original zone, the rows must equal the source database's rows
        // exactly, and the one repeat rule must survive.
        auto third = freshDatabase(QStringLiteral("third.db"));
        importCalendar(*third, out.bytes);
        for (const char *table : {"appointment", "plan", "diary"})
            QCOMPARE(rows(*third, QLatin1String(table)), rows(*db, QLatin1String(table)));
        QCOMPARE(firstColumnOf(*third, QStringLiteral("select rrule from calendaritem where rrule is not null")),
            QStringList({QStringLiteral("FREQ=WEEKLY;COUNT=10;BYDAY=TH")}));
    }

    // A repeating event keeps the occurrences it skips; a rule made in the program goes
    // out as RRULE and EXDATE in UTC, and comes back in as it went.
    void repeatRulesInAndOut()
    {
        const QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
                               "BEGIN:VEVENT\r\nUID:standup@example.com\r\nDTSTAMP:20261201T000000Z\r\n"
                               "DTSTART:20261214T010000Z\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
                               "EXDATE:20261215T010000Z,20261217T010000Z\r\nSUMMARY:Stand-up\r\n"
                               "END:VEVENT\r\nEND:VCALENDAR\r\n";
        QCOMPARE(importCalendar(*db, ics).taken, 1);
        // EXDATE values are kept in local wall time. For example, 01:00Z on 2026-12-15 becomes
        // 09:00 in Shanghai.
        QCOMPARE(db->scalar(QStringLiteral("select rrule || ' ' || exdates from calendaritem")).toString(),
            QStringLiteral("FREQ=DAILY;COUNT=5 20261215T090000,20261217T090000"));

        db->exec(QStringLiteral("insert into awake values ('2026-12-14', '09:00:00', 'Pills')"));
        // Gives the new awake row a repeat rule by adding its calendaritem entry by hand, with
        // times in local wall time.
        db->exec(QStringLiteral("insert into calendaritem (tbl, row, uid, rrule, exdates) values ('awake', "
                                "last_insert_rowid(), 'pills@quillmate', 'FREQ=DAILY;UNTIL=20261220T235959', "
                                "'20261216T090000')"));
        const QByteArray out = exportCalendar(*db, {calendar::Kind::Appointment, calendar::Kind::Alert}).bytes;
        // Local times go out in UTC: 23:59:59 on 2026-12-20 in Shanghai is 15:59:59Z, and 09:00 on
        // the 16th is 01:00Z.
        QVERIFY2(out.contains("RRULE:FREQ=DAILY;UNTIL=20261220T155959Z"), out.constData());
        QVERIFY2(out.contains("EXDATE:20261216T010000Z"), out.constData());
        QVERIFY2(out.contains("DTSTART:20261214T010000Z"), out.constData());
        // Exported again, the skipped dates beside the row are still there.
        QCOMPARE(
            db->scalar(QStringLiteral("select exdates from calendaritem where uid = 'pills@quillmate'")).toString(),
            QStringLiteral("20261216T090000"));

        // The imported event's rule changed in the program goes out changed.
        db->exec(
            QStringLiteral("update calendaritem set exdates = '20261215T090000' where uid = 'standup@example.com'"));
        // The edited exdates value must replace the two skipped dates from the original file.
        // 09:00 local on 2026-12-15 goes out as 01:00Z, and the dropped 17th must be absent.
        const QByteArray again = exportCalendar(*db, {calendar::Kind::Appointment}).bytes;
        QVERIFY2(again.contains("EXDATE:20261215T010000Z"), again.constData());
        QVERIFY2(!again.contains("20261217T010000Z"), again.constData());

        auto other = freshDatabase(QStringLiteral("other.db"));
        // The awake rule comes back with its UNTIL kept in the UTC form it went out in, while
        // EXDATE is turned back into local time.
        QCOMPARE(importCalendar(*other, out).taken, 2);
        QCOMPARE(other->scalar(QStringLiteral("select rrule || ' ' || exdates from calendaritem where tbl = 'awake'"))
                     .toString(),
            QStringLiteral("FREQ=DAILY;UNTIL=20261220T155959Z 20261216T090000"));
    }

    void changedAppointmentMovesItsStart()
    {
        importCalendar(*db, fixture("calendar.ics"));
        // 23:30 on 2027-01-16 in Shanghai is 15:30Z. With enable set to 0, the event's alarm must
        // be dropped.
        db->exec(QStringLiteral("update appointment set date = '2027-01-16', time = '23:30:00', enable = 0 "
                                "where place = 'Board room'"));
        const QByteArray out = exportCalendar(*db, {calendar::Kind::Appointment}).bytes;
        const qsizetype at = out.indexOf("UID:winter-meeting");
        // Takes up to 900 bytes from the BEGIN:VEVENT that precedes this UID, which is assumed to
        // cover that event.
        const QByteArray event = out.mid(out.lastIndexOf("BEGIN:VEVENT", at), 900);
        QVERIFY2(event.contains("DTSTART:20270116T153000Z"), event.constData());
        // The event's length is unaffected by the move, so it still lasts one hour.
        QVERIFY(event.contains("DURATION:PT1H"));
        // Only the part before the event's END:VEVENT is searched, so an alarm of the next event
        // cannot count.
        QVERIFY(!event.left(event.indexOf("END:VEVENT")).contains("BEGIN:VALARM"));
        QVERIFY(event.contains("LOCATION:Board room"));
    }

    void brokenCalendar_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("taken");
        QTest::addColumn<QString>("why");
        const QByteArray head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n";
        const QByteArray good = "BEGIN:VEVENT\r\nUID:g\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20270101T100000Z\r\n"
                                "SUMMARY:Good\r\nEND:VEVENT\r\n";
        // Each row adds one good event before the broken one, so exactly one item is taken every
        // time.
        QTest::newRow("bad date") << head + good
                + "BEGIN:VEVENT\r\nUID:b\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20271345T990000\r\nSUMMARY:Bad\r\n"
                  "END:VEVENT\r\nEND:VCALENDAR\r\n"
                                  << 1 << QString("\"Bad\": Its start date cannot be read");
        QTest::newRow("no start") << head + good
                + "BEGIN:VEVENT\r\nUID:n\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:None\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"
                                  << 1 << QString("\"None\": It has no start date");
        // The input stops in the middle of a property line with no END lines at all, yet the
        // complete event before it is still taken.
        QTest::newRow("cut in half") << head + good + "BEGIN:VEVENT\r\nUID:c\r\nDTSTART:2027" << 1
                                     << QString("ends before END:VCALENDAR");
    }
    void brokenCalendar()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, taken);
        QFETCH(QString, why);
        const ImportReport r = importCalendar(*db, bytes);
        QCOMPARE(r.taken, taken);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from appointment")), taken);
        // The guard allows a row to expect no particular reason; the rows given here all expect
        // one.
        if (!why.isEmpty())
            QVERIFY2(r.left.join('\n').contains(why), qPrintable(r.left.join('\n')));
        // The summary, built for a given file name, counts what was imported even when parts of
        // the file were left out.
        QVERIFY(r.summary(QStringLiteral("f.ics")).contains(QStringLiteral("1 item(s) imported")));
    }

    // Importing a calendar's history raises no alarm for what is already past.
    void pastAlarmsAreNotSwitchedOn()
    {
        const QByteArray ics
            = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:past\r\n"
              "DTSTAMP:20260101T000000Z\r\nDTSTART:20261201T100000Z\r\nSUMMARY:Past\r\nBEGIN:VALARM\r\n"
              "ACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nDESCRIPTION:Past\r\nEND:VALARM\r\nEND:VEVENT\r\n"
              "BEGIN:VEVENT\r\nUID:soon\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20261214T100000Z\r\n"
              "SUMMARY:Soon\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nDESCRIPTION:Soon\r\n"
              "END:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        // The fixed clock is 2026-12-13 20:00, so the 2026-12-01 event is past and has its alarm
        // switched off, while the 2026-12-14 event keeps its alarm on.
        QCOMPARE(importCalendar(*db, ics).taken, 2);
        QCOMPARE(firstColumnOf(*db, QStringLiteral("select content || '=' || enable from appointment order by rowid")),
            QStringList({QStringLiteral("Past=0"), QStringLiteral("Soon=1")}));
        // The past one still goes out with its alarm, as it came in.
        QCOMPARE(exportCalendar(*db, {calendar::Kind::Appointment}).bytes.count("BEGIN:VALARM"), 2);
    }

    // A row whose date cannot be read is left out of an export and named.
    void exportLeavesOutUnreadableDates()
    {
        // 'next Tuesday' cannot be read as a date, so only Bob's row can be exported.
        db->exec(QStringLiteral("insert into appointment values ('Ann', 'next Tuesday', '09:30:00', '', 'Lunch', 0)"));
        db->exec(QStringLiteral("insert into appointment values ('Bob', '2027-05-01', '09:30:00', '', 'Tea', 0)"));
        const ExportResult out = exportCalendar(*db, {calendar::Kind::Appointment});
        // The skipped row is named by its table and content, and the export still writes the row
        // that can be read.
        QCOMPARE(out.written, 1);
        QCOMPARE(out.left,
            QStringList({QStringLiteral("The appointment row \"Lunch\": Its date or time cannot be read.")}));
        QCOMPARE(out.bytes.count("BEGIN:VEVENT"), 1);
        QVERIFY(out.bytes.contains("SUMMARY:Tea"));
    }

    void brokenContacts()
    {
        // The four cards are: one with a name, one with only an email, one with only a note, and
        // one with no END:VCARD.
        const ImportReport r = importContacts(*db,
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Whole\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:x@y\r\n"
            "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:no name at "
            "all\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Cut\r\nTEL:1");
        QCOMPARE(r.taken, 2);
        QCOMPARE(r.left.size(), 2);
        QVERIFY(r.left.join('\n').contains(QStringLiteral("no name")));
        QVERIFY(r.left.join('\n').contains(QStringLiteral("ends before END:VCARD")));
        // The card with only an email takes that address as its name. The note-only card and the
        // cut-off card are left out.
        QCOMPARE(firstColumnOf(*db, QStringLiteral("select name from linkman")),
            QStringList({QStringLiteral("Whole"), QStringLiteral("x@y")}));
    }

    void importFileByContent()
    {
        const QString wrong = folder->file(QStringLiteral("cards.ics"));
        QFile f(wrong);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fixture("ios-30.vcf"));
        f.close();
        // The importer is chosen from the file's content, not from its extension.
        QCOMPARE(importFile(*db, wrong).taken, 1); // named .ics, but cards inside
        const QString png = folder->file(QStringLiteral("x.vcf"));
        QFile p(png);
        QVERIFY(p.open(QIODevice::WriteOnly));
        // These bytes are neither cards nor a calendar, so the import must throw.
        p.write("\x89PNG\r\n\x1a\n");
        p.close();
        // A file that does not exist also ends in an exception.
        QVERIFY_THROWS_EXCEPTION(Error, importFile(*db, png));
        QVERIFY_THROWS_EXCEPTION(Error, importFile(*db, folder->file(QStringLiteral("missing.vcf"))));
    }

private:
    // Collects the first column of each row as text, in the order the query gives.
    static QStringList firstColumnOf(Database &d, const QString &sql)
    {
        QStringList out;
        sqlite3_stmt *s = d.prepare(sql, {});
        while (sqlite3_step(s) == SQLITE_ROW)
            out << columnValue(s, 0).toString();
        sqlite3_finalize(s);
        return out;
    }
};

QTEST_GUILESS_MAIN(TestInterchangeStore)
#include "test_interchange_store.moc"
