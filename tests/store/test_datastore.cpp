// The schema as built, the date texts under fixed locales, the SQL date functions on
// fixed clocks, and the data module's opening, failures and posting at close.
#include "clock.h"
#include "database.h"
#include "datamodule.h"
#include "datetexts.h"
#include "error.h"
#include "ownschema.h"
#include "recordquery.h"
#include "testsupport.h"

#include <QFile>
#include <QtTest>

using namespace qm;

namespace {
// Fixed locales keep the expected date texts independent of the machine running the tests.
QLocale usLocale() { return QLocale(QLocale::English, QLocale::UnitedStates); }
QLocale germanLocale() { return QLocale(QLocale::German, QLocale::Germany); }
QLocale chineseLocale() { return QLocale(QLocale::Chinese, QLocale::China); }
} // namespace

class DataStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function. It undoes the fixed clock and the date-text locale that
    // several tests set, so neither leaks into the next test.
    void cleanup()
    {
        Clock::set({});
        DateTexts::resetLocale();
    }

    void schemaHasTheElevenTablesInColumnOrder()
    {
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        const QMap<QString, QString> expected{
            {"plan", "NAME,CONTENT,FROMDATE,TODATE,AUTHOR"},
            {"workMemo", "TITLE,CONTENT,DATE"},
            {"diary", "DATE,HEART,CONTENT"},
            {"linkman", "NAME,TEL,FAX,EMAIL,ADDR,COMPANY,QQ,KIND"},
            {"awake", "DATE,TIME,CONTENT"},
            {"appointment", "LINKMAN,DATE,TIME,PLACE,CONTENT,ENABLE"},
            {"links", "NAME,KIND,LINK"},
            {"mail", "FROM,TO,CC,SUBJECT,ATTACH,CONTENT,DATE,KIND"},
            {"mailid", "msgid"},
            {"account", "USER,PASSWORD,POP,SMTP"},
            {"doc", "fname,path,KIND,TITLE"},
        };
        // Beside them only tables of our own (a shadow table belongs to its virtual table).
        int parts = 0;
        // Lists the tables in sqlite_master, leaving out SQLite's shadow tables, which store a
        // virtual table's contents. Tables that isOwnSchemaObject reports are not counted either.
        for (const QString &table : qmtest::firstColumn(db,
                 QStringLiteral("select name from sqlite_master where type = 'table' and name not in "
                                "(select name from pragma_table_list where type = 'shadow')")))
            parts += isOwnSchemaObject(table) ? 0 : 1;
        // Exactly the eleven tables in the expected map may remain.
        QCOMPARE(parts, 11);
        // "select *" returns columns in declaration order, so the comma-joined field names must
        // match the expected text in order and case.
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            RecordQuery q(&db, it.key());
            q.requery(QStringLiteral("select * from %1").arg(it.key()));
            QCOMPARE(q.fieldNames().join(u','), it.value());
        }
    }

    void databaseFillsDatesAndKind()
    {
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        // Taken a second early, so the mail date stored just after it is compared against a
        // slightly earlier moment.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        db.exec(QStringLiteral("insert into workMemo (TITLE) values ('m')"));
        db.exec(QStringLiteral("insert into diary (HEART) values ('ok')"));
        db.exec(QStringLiteral("insert into mail (SUBJECT) values ('s')"));
        db.exec(QStringLiteral("insert into appointment (LINKMAN) values ('x')"));
        // workMemo and diary get today's date as a date-only ISO text.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(db.scalar(QStringLiteral("select date from workMemo")).toString(), today);
        QCOMPARE(db.scalar(QStringLiteral("select date from diary")).toString(), today);
        // Local time, not UTC: within a few seconds of the local clock.
        const QDateTime stored = QDateTime::fromString(db.scalar(QStringLiteral("select date from mail")).toString(),
            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(stored.isValid());
        // Five seconds covers the one-second offset and a slow run. A UTC stamp would be off by
        // the zone offset in any zone away from UTC.
        QVERIFY(qAbs(stored.secsTo(before)) <= 5);
        // Mail kind defaults to '0', the received kind. Appointment enable defaults to false.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from mail where kind='0'")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from appointment where enable=false")).toInt(), 1);
        // Text compares without regard to case, as the searches need.
        db.exec(QStringLiteral("insert into plan (NAME) values ('Quarterly Report')"));
        // Both "=" and like find 'Quarterly Report' from text in another case.
        QCOMPARE(
            db.scalar(QStringLiteral("select count(*) from plan where name = ?"), {QStringLiteral("quarterly report")})
                .toInt(),
            1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from plan where name like ?"), {QStringLiteral("%REPORT%")})
                     .toInt(),
            1);
    }

    void makingTheDatabaseNeverTouchesAnExistingFile()
    {
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        db.exec(QStringLiteral("insert into plan (NAME) values ('keep me')"));
        db.close();
        // Making the file over an existing database must report failure, and the stored row
        // survives the attempt.
        QVERIFY(!createDatabaseFile(folder.databasePath(), qmtest::schemaSql()));
        db.open(folder.databasePath());
        QCOMPARE(db.scalar(QStringLiteral("select name from plan")).toString(), QStringLiteral("keep me"));
    }

    void dateTexts_data()
    {
        // Each row gives the locale, the short date format DateTexts must derive from it, and the
        // date and time shown for 2 September 2026, 14:05:09. An empty time skips the checks of
        // the shown time.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        // 2 September 2026, 14:05:09
        QTest::newRow("en_US widens the two-digit year") << usLocale() << "M/d/yyyy"
                                                         << "9/2/2026"
                                                         << "2:05:09 PM";
        QTest::newRow("de_DE widens the two-digit year") << germanLocale() << "dd.MM.yyyy"
                                                         << "02.09.2026"
                                                         << "14:05:09";
        QTest::newRow("zh_CN") << chineseLocale() << "yyyy/M/d"
                               << "2026/9/2" << QString();
        QTest::newRow("C, month names") << QLocale::c() << "d MMM yyyy"
                                        << "2 Sep 2026"
                                        << "14:05:09";
    }

    void dateTexts()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, dateFormat);
        QFETCH(QString, date);
        QFETCH(QString, time);
        DateTexts::setLocale(locale);
        const QDate d(2026, 9, 2);
        const QTime t(14, 5, 9);
        QCOMPARE(DateTexts::shortDateFormat(), dateFormat);
        // Shown in the locale's formats, stored as ISO texts whatever the locale.
        QCOMPARE(DateTexts::showDate(d), date);
        QCOMPARE(DateTexts::textToDate(date), d);
        QCOMPARE(DateTexts::dateToText(d), QStringLiteral("2026-09-02"));
        QCOMPARE(DateTexts::timeToText(t), QStringLiteral("14:05:09"));
        QCOMPARE(DateTexts::dateTimeToText(QDateTime(d, t)), QStringLiteral("2026-09-02 14:05:09"));
        // In Qt formats 't' is the time zone, so shown times must carry no zone name.
        QVERIFY2(!DateTexts::longTimeFormat().contains(u't'), qPrintable(DateTexts::longTimeFormat()));
        if (!time.isEmpty()) {
            QCOMPARE(DateTexts::showTime(t), time);
            QCOMPARE(DateTexts::display(QStringLiteral("14:05:09")), time);
        }
        // Shown and stored texts both parse back to the same value under every locale, zh_CN
        // included, whose shown time is not compared.
        QCOMPARE(DateTexts::textToTime(DateTexts::showTime(t)), t);
        QCOMPARE(DateTexts::textToTime(DateTexts::timeToText(t)), t);
        QCOMPARE(DateTexts::textToDateTime(DateTexts::showDateTime(QDateTime(d, t))), QDateTime(d, t));
        QCOMPARE(DateTexts::textToDateTime(DateTexts::dateTimeToText(QDateTime(d, t))), QDateTime(d, t));
        // Database-filled ISO dates read and show in the locale's form.
        QCOMPARE(DateTexts::textToDate(QStringLiteral("2026-09-02")), d);
        QCOMPARE(DateTexts::display(QStringLiteral("2026-09-02")), date);
        // textToDate answers unreadable text with an invalid date, while toDate throws Error.
        QVERIFY(!DateTexts::textToDate(QStringLiteral("not a date")).isValid());
        QVERIFY_THROWS_EXCEPTION(Error, DateTexts::toDate(QStringLiteral("31/31/31/31")));
    }

    void twoDigitYearTextsReadInThisCentury_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        // The rows pin a window of 1930 to 2029: years 26 and 29 read as 20xx, and 30 reads as
        // 1930.
        QTest::newRow("inside the window") << "9/2/26" << QDate(2026, 9, 2);
        QTest::newRow("last year of the window") << "9/2/29" << QDate(2029, 9, 2);
        QTest::newRow("first year of the window") << "9/2/30" << QDate(1930, 9, 2);
        QTest::newRow("four digits, padded") << "09/02/2026" << QDate(2026, 9, 2);
    }

    void twoDigitYearTextsReadInThisCentury()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        DateTexts::setLocale(usLocale());
        QCOMPARE(DateTexts::textToDate(text), date);
    }

    void reminderTextsOnFixedClocks()
    {
        DateTexts::setLocale(usLocale());
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        // Clock::fix sets the moment that now() and today() use inside SQL.
        Clock::fix(QDateTime(QDate(2026, 9, 2), QTime(10, 0)));
        const QStringList dates{"9/1/2026", "9/2/2026", "9/3/2026", "9/20/2026"};
        for (const QString &d : dates) {
            // Each date is also the row's name (or linkman), so the names returned show which
            // dates passed the filter.
            db.exec(QStringLiteral("insert into plan (NAME, TODATE) values (?, ?)"), {d, d});
            db.exec(QStringLiteral("insert into appointment (LINKMAN, DATE, ENABLE) values (?, ?, true)"), {d, d});
        }
        // A disabled appointment dated today must be left out of today's list.
        db.exec(QStringLiteral("insert into appointment (LINKMAN, DATE, ENABLE) values ('off', '9/2/2026', false)"));

        // Reads the "name" column where the table has one, otherwise "linkman".
        auto names = [&](const QString &sql) {
            RecordQuery q(&db, QStringLiteral("ExecQuery"));
            q.requery(sql);
            QStringList out;
            for (q.first(); !q.eof(); q.next())
                out << q.text(
                    q.fieldIndex(QStringLiteral("name")) >= 0 ? QStringLiteral("name") : QStringLiteral("linkman"));
            return out;
        };
        // The realisation date (at midnight) lies after the present moment.
        QCOMPARE(names(QStringLiteral("select * from plan where cdate(todate)>now()")),
            (QStringList{"9/3/2026", "9/20/2026"}));
        // Today's appointments still to be raised.
        QCOMPARE(names(QStringLiteral("select * from appointment where cdate(date)=today() and enable=true")),
            (QStringList{"9/2/2026"}));
        // At midnight a plan due today is no longer in the future either.
        Clock::fix(QDateTime(QDate(2026, 9, 2), QTime(0, 0)));
        // At exactly midnight, 9/2 equals now rather than lying after it, so it is still excluded.
        QCOMPARE(names(QStringLiteral("select * from plan where cdate(todate)>now()")),
            (QStringList{"9/3/2026", "9/20/2026"}));
        Clock::fix(QDateTime(QDate(2026, 9, 1), QTime(23, 59, 59)));
        // One second before midnight on 9/1, midnight of 9/2 lies after now and joins the list.
        QCOMPARE(names(QStringLiteral("select * from plan where cdate(todate)>now()")),
            (QStringList{"9/2/2026", "9/3/2026", "9/20/2026"}));
        // A date with a time of day keeps its time.
        Clock::fix(QDateTime(QDate(2026, 9, 2), QTime(9, 0)));
        QCOMPARE(db.scalar(QStringLiteral("select cdate('9/2/2026 10:00:00 AM') > now()")).toInt(), 1);
        // Differences of cdate values are in seconds: 10 hours × 3600 = 36000, for the US text and
        // the ISO text alike.
        QCOMPARE(db.scalar(QStringLiteral("select cdate('9/2/2026 10:00:00 AM') - cdate('9/2/2026')")).toLongLong(),
            36000);
        QCOMPARE(db.scalar(QStringLiteral("select cdate('2026-09-02 10:00:00') - cdate('2026-09-02')")).toLongLong(),
            36000);
        // A date text that cannot be read is an error of the query, not a crash.
        db.exec(QStringLiteral("insert into plan (NAME, TODATE) values ('bad', 'someday')"));
        RecordQuery q(&db, QStringLiteral("ExecQuery"));
        try {
            q.requery(QStringLiteral("select * from plan where cdate(todate)>now()"));
            QFAIL("an unreadable date must fail the query");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QLatin1String("someday")), qPrintable(e.message()));
        }
        QVERIFY(!q.isActive());
    }

    void dataModuleOpensEveryQueryInOrder()
    {
        qmtest::TempProgramFolder folder;
        DataModule data;
        QStringList names, texts;
        // queries() has a fixed order, and each query is already open once the module is built.
        for (RecordQuery *q : data.queries()) {
            QVERIFY(q->isActive());
            names << q->objectName();
            texts << q->sql();
        }
        QCOMPARE(names,
            (QStringList{"planQuery", "appointQuery", "memoQuery", "diaryQuery", "awakeQuery", "mailQuery",
                "linksQuery", "linkmanQuery", "ExecQuery", "docQuery", "msgIDQuery", "accountQuery"}));
        // Index 5 is mailQuery, showing received mail only. Index 8 is ExecQuery, whose 1=2
        // returns no rows. Index 9 is docQuery, showing music only.
        QCOMPARE(texts[5], QStringLiteral("select * from mail where kind='0'"));
        QCOMPARE(texts[8], QStringLiteral("select * from awake where 1=2"));
        QCOMPARE(texts[9], QStringLiteral("select * from doc where kind='Music'"));
    }

    void dataModuleFailsClearlyOnABadFile_data()
    {
        // "missing" writes nothing. "not a database" writes 4096 bytes of 'x', which SQLite cannot
        // read as a database.
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a database") << QByteArray(4096, 'x');
    }

    void dataModuleFailsClearlyOnABadFile()
    {
        QFETCH(QByteArray, content);
        // With false, the folder gets no database, as the "missing" row needs.
        qmtest::TempProgramFolder folder(false);
        if (!content.isEmpty()) {
            QFile f(folder.databasePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        try {
            DataModule data;
            QFAIL("opening must fail");
        } catch (const Error &e) {
            // The error must name the database path, data/orgdb.db.
            QVERIFY2(e.message().contains(QLatin1String("data/orgdb.db")), qPrintable(e.message()));
        }
        // A missing file still has size 0, so it must not have been created, and the bad file
        // keeps its 4096 bytes.
        QCOMPARE(QFile(folder.databasePath()).size(), qint64(content.size())); // nothing made or changed
    }

    void closingPostsChangedRowsOnly()
    {
        qmtest::TempProgramFolder folder;
        {
            // In its own scope, so the module is destroyed and the file closed before the counts
            // are read.
            DataModule data;
            data.planQuery->append();
            data.planQuery->setText(QStringLiteral("NAME"), QStringLiteral("typed"));
            // Only rows where something was typed are stored: one plan, and no memo or diary row.
            data.memoQuery->append(); // Add pressed, nothing typed
            data.diaryQuery->edit(); // empty table: a new row, nothing typed
            // The plan row must be posted here, leaving its query in Browse.
            data.postPendingEdits();
            QCOMPARE(data.planQuery->state(), RecordQuery::Browse);
        }
        Database db;
        db.open(folder.databasePath());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from plan")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from workMemo")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from diary")).toInt(), 0);
    }
    void caseIgnoredBeyondAscii_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("same"); // equal under NOCASE, and found by like
        QTest::newRow("French") << "ÉCOLE Été"
                                << "école été" << true;
        QTest::newRow("Cyrillic") << "Иван Петров"
                                  << "иван петров" << true;
        QTest::newRow("Greek") << "ΑΘΗΝΑ"
                               << "αθηνα" << true;
        QTest::newRow("German") << "ÄRGER über"
                                << "ärger ÜBER" << true;
        QTest::newRow("ASCII") << "Quarterly"
                               << "qUARTERLY" << true;
        // NOCASE folds case only. 'É' and 'e' stay different letters, so none of the three
        // searches finds the row.
        QTest::newRow("accents still count") << "École"
                                             << "ecole" << false;
    }

    void caseIgnoredBeyondAscii()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, same);
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        db.exec(QStringLiteral("insert into linkman (NAME) values (?)"), {stored});
        // Checked three ways: "=", like with no wildcard, and like on the first three characters
        // between '%' signs.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from linkman where name = ?"), {typed}).toInt(), int(same));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from linkman where name like ?"), {typed}).toInt(),
            int(same));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from linkman where name like ? escape '\\'"),
                       {u'%' + typed.left(3) + u'%'})
                     .toInt(),
            int(same));
        if (!same)
            return;
        // "_" stands for one character, also beyond ASCII; the escape makes it literal.
        QCOMPARE(
            db.scalar(QStringLiteral("select count(*) from linkman where name like ?"), {u'_' + typed.mid(1)}).toInt(),
            int(same));
        // "\\_" in the C++ text is a backslash and an underscore, so the pattern asks for a
        // literal '_' first, which no stored name has, giving 0.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from linkman where name like ? escape '\\'"),
                       {QStringLiteral("\\_") + typed.mid(1)})
                     .toInt(),
            0);
    }

    void longSearchTextsAreNoEngineError_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("found");
        // 20000 copies of U+4E2D, found inside the stored name of 20001 copies, so the count is 1.
        const QString han(20000, QChar(0x4E2D));
        QTest::newRow("20000 Han characters") << u'%' + han + u'%' << 1;
        // Every '_' doubles to "\_", so this pattern looks for 32767 literal underscores. No
        // stored name has one, giving 0.
        QTest::newRow("32767 literal underscores")
            << u'%' + QString(32767, u'_').replace(QStringLiteral("_"), QStringLiteral("\\_")) + u'%' << 0;
        // Matches only names of exactly 32767 characters. The stored ones are 20001 and 5 long,
        // giving 0.
        QTest::newRow("32767 underscores as wildcards") << QString(32767, u'_') << 0;
        // No stored name contains 'x', so the count is 0. The test needs a count back, not an
        // engine error.
        QTest::newRow("many runs of any text") << QString(5000, u'%') + u'x' + QString(5000, u'%') << 0;
    }

    void longSearchTextsAreNoEngineError()
    {
        QFETCH(QString, pattern);
        QFETCH(int, found);
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        db.exec(QStringLiteral("insert into plan (NAME) values (?), ('short')"), {QString(20001, QChar(0x4E2D))});
        QCOMPARE(
            db.scalar(QStringLiteral("select count(*) from plan where name like ? escape '\\'"), {pattern}).toInt(),
            found);
    }

    // Texts an older version wrote in the locale's formats become ISO texts when the file
    // is opened; what cannot be read stays as it is, for the tick to name.
    void olderLocaleTextsBecomeIsoOnOpen()
    {
        // The old texts below are in US forms, so the rewrite on open must read them under the US
        // locale.
        DateTexts::setLocale(usLocale());
        qmtest::TempProgramFolder folder;
        {
            Database db;
            db.open(folder.databasePath());
            // '12/31/26' widens to 2026-12-31. 'someday' and the empty string stay as they are.
            // ISO text is left alone, and null stays null, shown as '-'.
            db.exec(QStringLiteral("insert into plan (NAME, FROMDATE, TODATE) values ('a', '9/2/2026', '12/31/26'), "
                                   "('b', 'someday', ''), ('c', '2026-09-03', null)"));
            // '2:05:09 PM' becomes 14:05:09, while 'nine' cannot be read and stays.
            db.exec(
                QStringLiteral("insert into awake values ('9/3/2026', '2:05:09 PM', 'x'), ('9/4/2026', 'nine', 'y')"));
            // '7:00 AM' becomes "07:00:00": the hour is padded and the seconds added.
            db.exec(
                QStringLiteral("insert into appointment (LINKMAN, DATE, TIME) values ('p', '09/05/2026', '7:00 AM')"));
        }
        Database db;
        db.open(folder.databasePath());
        const auto rows = [&](const QString &sql) {
            RecordQuery q(&db, QStringLiteral("check"));
            q.requery(sql);
            QStringList out;
            for (q.first(); !q.eof(); q.next())
                out << q.text(q.fieldName(0));
            return out.join(u',');
        };
        QCOMPARE(rows(QStringLiteral("select fromdate || '|' || coalesce(todate, '-') from plan")),
            QStringLiteral("2026-09-02|2026-12-31,someday|,2026-09-03|-"));
        QCOMPARE(rows(QStringLiteral("select \"date\" || '|' || \"time\" from awake")),
            QStringLiteral("2026-09-03|14:05:09,2026-09-04|nine"));
        QCOMPARE(rows(QStringLiteral("select \"date\" || '|' || \"time\" from appointment")),
            QStringLiteral("2026-09-05|07:00:00"));
        // Only row c's todate is null. The empty text of row b did not turn into null.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from plan where todate is null")).toInt(), 1);
        // Nothing is left to do on the next opening.
        QCOMPARE(db.rewriteDatesAsIso(), 0);
        // The SQL texts with cdate() read them.
        Clock::fix(QDateTime(QDate(2026, 9, 2), QTime(12, 0)));
        // At noon on 9/2, plan a's todate of 2026-12-31 lies after now, so the count is 1.
        QCOMPARE(
            db.scalar(QStringLiteral("select count(*) from plan where name = 'a' and cdate(todate) > now()")).toInt(),
            1);
    }

    // Dates the program writes under one locale read and show under another.
    void writtenUnderOneLocaleReadsUnderAnother()
    {
        // The rows are written under the US locale and read back under the German one.
        DateTexts::setLocale(usLocale());
        qmtest::TempProgramFolder folder;
        {
            DataModule data;
            data.awakeQuery->append();
            // dateToText and timeToText store ISO texts whatever the locale.
            data.awakeQuery->setText(QStringLiteral("date"), DateTexts::dateToText(QDate(2026, 9, 3)));
            data.awakeQuery->setText(QStringLiteral("time"), DateTexts::timeToText(QTime(14, 5, 9)));
            data.awakeQuery->setText(QStringLiteral("content"), QStringLiteral("picked"));
            data.awakeQuery->post();
            data.planQuery->append();
            data.planQuery->setText(QStringLiteral("name"), QStringLiteral("typed"));
            // The US shown form goes in through setDisplayText, so it must be stored in a form
            // that reads under another locale.
            data.planQuery->setDisplayText(QStringLiteral("todate"), QStringLiteral("9/20/2026"));
            data.planQuery->post();
        }
        DateTexts::setLocale(germanLocale());
        DataModule data;
        data.awakeQuery->first();
        // Shown in the German forms: 03.09.2026, and 14:05:09 with no AM/PM.
        QCOMPARE(data.awakeQuery->displayText(QStringLiteral("date")), QStringLiteral("03.09.2026"));
        QCOMPARE(data.awakeQuery->displayText(QStringLiteral("time")), QStringLiteral("14:05:09"));
        QCOMPARE(DateTexts::textToDate(data.awakeQuery->text(QStringLiteral("date"))), QDate(2026, 9, 3));
        QCOMPARE(DateTexts::textToTime(data.awakeQuery->text(QStringLiteral("time"))), QTime(14, 5, 9));
        data.planQuery->first();
        QCOMPARE(data.planQuery->displayText(QStringLiteral("todate")), QStringLiteral("20.09.2026"));
        Clock::fix(QDateTime(QDate(2026, 9, 2), QTime(12, 0)));
        // At noon on 9/2, the plan due on 9/20 lies after now, so the count is 1.
        QCOMPARE(
            data.database.scalar(QStringLiteral("select count(*) from plan where cdate(todate) > now()")).toInt(),
            1);
    }
};

QTEST_MAIN(DataStoreTest)
#include "test_datastore.moc"
