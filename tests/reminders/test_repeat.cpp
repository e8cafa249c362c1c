// Repeat rules and snooze without windows: the next occurrence at the edges of the
// calendar (the 31st, 29 February, a change of summer time in Berlin, skipped dates,
// COUNT and UNTIL), the rule as the dialog offers it and in words, the rule kept beside
// its row, and snoozed items raised again at their moment after the program started anew.
#include "datamodule.h"
#include "datetexts.h"
#include "freshdata.h"
#include "recurrence.h"
#include "reminderrules.h"
#include "testsupport.h"

#include <QtTest>
#include <ctime>
#include <memory>

using namespace qm;
using repeat::Moment;

namespace {

// Builds a Moment, a plain pair of date and time of day, from text in the pattern every row below
// uses; for example "2025-01-31 10:00" gives 31 January and 10:00.
Moment m(const QString &text) // "yyyy-MM-dd HH:mm"
{
    const QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    return {t.date(), t.time()};
}
// Formats a Moment back into that same pattern, so found occurrences compare as strings with the
// expected lists and a mismatch prints readably.
QString text(const Moment &x) { return x.date.toString(Qt::ISODate) + u' ' + x.time.toString(QStringLiteral("HH:mm")); }

// Fixed day used as today by the words, the rows and the snooze tests, so results do not move with
// the clock; it is a Friday, two weeks before the spring change.
const QDate kToday(2025, 3, 14);

} // namespace

// Each test runs on a database opened afresh by init, with a ReminderRules built over it;
// FreshDatabase supplies data, reopenData and the open and close calls.
class RepeatTest : public QObject, qmtest::FreshDatabase {
    Q_OBJECT

    std::unique_ptr<ReminderRules> rules;
    Database &db() { return data->database; }
    // Runs one statement with bound values and returns the rowid it made, read at once on the same
    // database so it belongs to this insert.
    qint64 insert(const QString &sql, const QVariantList &values)
    {
        db().exec(sql, values);
        return db().lastInsertRowid();
    }
    // Adds a row to awake at the given moment, with date and time turned into their stored text
    // forms by DateTexts, and returns its rowid.
    qint64 alert(const QDateTime &at, const QString &content)
    {
        return insert(QStringLiteral("insert into awake (\"date\", \"time\", content) values (?, ?, ?)"),
            {DateTexts::dateToText(at.date()), DateTexts::timeToText(at.time()), content});
    }
    // Adds an enabled appointment with linkman Ann and place Room 4, which the snooze test reads
    // back from the raised item.
    qint64 appointment(const QDateTime &at, const QString &content)
    {
        return insert(QStringLiteral("insert into appointment (linkman, \"date\", \"time\", place, content, enable) "
                                     "values ('Ann', ?, ?, 'Room 4', ?, true)"),
            {DateTexts::dateToText(at.date()), DateTexts::timeToText(at.time()), content});
    }
    // Returns the first value of a query as text, so counts compare as strings such as "2".
    QString column(const QString &sql) { return db().scalar(sql).toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Summer time begins on 30 March 2025 and ends on 26 October 2025 here.
        qputenv("TZ", "Europe/Berlin");
        // tzset makes the C library read the TZ just set; without it, local time would still
        // follow the zone the process started with.
        tzset();
        // Fails the whole run if the zone gives the same offset on both days, since the
        // summer-time rows would then prove nothing.
        QVERIFY(QDateTime(QDate(2025, 3, 30), QTime(12, 0)).offsetFromUtc()
            != QDateTime(QDate(2025, 3, 29), QTime(12, 0)).offsetFromUtc());
    }
    void init()
    {
        // The database comes first because ReminderRules is handed its data.
        openFreshDatabase(qmtest::usEnglish());
        rules = std::make_unique<ReminderRules>(data.get());
    }
    void cleanup()
    {
        // The rules go before the database closes, so they never point at closed data.
        rules.reset();
        closeFreshDatabase();
    }

    // Each occurrence found from the one before, the rule anchored anew each time as the
    // tick does; fewer than asked when the rule ends.
    void nextOccurrences_data()
    {
        // rrule is the rule text, exdates the skipped moments in the same compact form, start the
        // first occurrence, and next the expected following ones in order.
        QTest::addColumn<QString>("rrule");
        QTest::addColumn<QString>("exdates");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("next");
        // February, April and June have no 31st, so each step jumps two months.
        QTest::newRow("monthly on the 31st skips short months")
            << "FREQ=MONTHLY;BYMONTHDAY=31" << QString() << "2025-01-31 10:00"
            << QStringList{"2025-03-31 10:00", "2025-05-31 10:00", "2025-07-31 10:00"};
        // With no BYMONTHDAY the 31 comes from the start, and the result must match the explicit
        // row above.
        QTest::newRow("monthly from the 31st, day taken from the start")
            << "FREQ=MONTHLY" << QString() << "2025-01-31 10:00" << QStringList{"2025-03-31 10:00", "2025-05-31 10:00"};
        // From 2024 the next leap years are 2028 and 2032; 2025 to 2027 give nothing.
        QTest::newRow("yearly on 29 February: leap years only")
            << "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29" << QString() << "2024-02-29 08:00"
            << QStringList{"2028-02-29 08:00", "2032-02-29 08:00"};
        // Wall-clock time holds at 10:00 on both sides of the change instead of shifting by the
        // hour lost.
        QTest::newRow("daily at 10:00 over the spring change")
            << "FREQ=DAILY" << QString() << "2025-03-29 10:00" << QStringList{"2025-03-30 10:00", "2025-03-31 10:00"};
        // 02:30 on 30 March does not exist locally, yet the occurrence that day is still named
        // 02:30 rather than dropped or moved.
        QTest::newRow("daily at 02:30, an hour the spring change skips")
            << "FREQ=DAILY" << QString() << "2025-03-29 02:30" << QStringList{"2025-03-30 02:30", "2025-03-31 02:30"};
        // 02:30 on 26 October happens twice locally; the rule yields it once, then 27 October.
        QTest::newRow("daily at 02:30 over the autumn change, once a day")
            << "FREQ=DAILY" << QString() << "2025-10-25 02:30" << QStringList{"2025-10-26 02:30", "2025-10-27 02:30"};
        // 7 January is a Tuesday; the EXDATE of 14 January at 09:00 removes that week, so 21
        // January follows.
        QTest::newRow("weekly with a skipped Tuesday")
            << "FREQ=WEEKLY;BYDAY=TU"
            << "20250114T090000"
            << "2025-01-07 09:00" << QStringList{"2025-01-21 09:00", "2025-01-28 09:00"};
        // A date-only EXDATE removes the whole day, whatever the time.
        QTest::newRow("a skipped whole day")
            << "FREQ=DAILY"
            << "20250102"
            << "2025-01-01 09:00" << QStringList{"2025-01-03 09:00", "2025-01-04 09:00"};
        // From 1 January the three occurrences are the 1st, 2nd and 3rd, so only two follow and
        // the loop stops on the third call.
        QTest::newRow("COUNT=3 ends after the third") << "FREQ=DAILY;COUNT=3" << QString() << "2025-01-01 07:00"
                                                      << QStringList{"2025-01-02 07:00", "2025-01-03 07:00"};
        // 2 January is skipped yet still counts as one of the three, which leaves only 3 January.
        QTest::newRow("a skipped occurrence counts in COUNT") << "FREQ=DAILY;COUNT=3"
                                                              << "20250102T070000"
                                                              << "2025-01-01 07:00" << QStringList{"2025-01-03 07:00"};
        // The UNTIL moment, 23:59:59 on 21 January, lies after 18:00 that day, so the 21st is the
        // last occurrence.
        QTest::newRow("UNTIL includes its own day")
            << "FREQ=WEEKLY;UNTIL=20250121T235959" << QString() << "2025-01-07 18:00"
            << QStringList{"2025-01-14 18:00", "2025-01-21 18:00"};
        // 2TU is the second Tuesday: 11 February, 11 March, then 8 April because 1 April is a
        // Tuesday.
        QTest::newRow("the second Tuesday of the month")
            << "FREQ=MONTHLY;BYDAY=2TU" << QString() << "2025-01-14 10:00"
            << QStringList{"2025-02-11 10:00", "2025-03-11 10:00", "2025-04-08 10:00"};
        // -1FR counts from the month's end: 28 February and 28 March 2025 are the last Fridays.
        QTest::newRow("the last Friday of the month") << "FREQ=MONTHLY;BYDAY=-1FR" << QString() << "2025-01-31 16:00"
                                                      << QStringList{"2025-02-28 16:00", "2025-03-28 16:00"};
        // From Monday 6 January: Wednesday the 8th, then the week of the 13th is left out, then
        // the 20th, the 22nd and 3 February.
        QTest::newRow("every second week on Monday and Wednesday")
            << "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE" << QString() << "2025-01-06 08:15"
            << QStringList{"2025-01-08 08:15", "2025-01-20 08:15", "2025-01-22 08:15", "2025-02-03 08:15"};
    }
    void nextOccurrences()
    {
        QFETCH(QString, rrule);
        QFETCH(QString, exdates);
        QFETCH(QString, start);
        QFETCH(QStringList, next);
        QStringList found;
        Moment at = m(start);
        // Asks for one more occurrence than the row names, to tell a rule that ends there from one
        // that goes on.
        for (int i = 0; i < next.size() + 1; ++i) {
            // nextAfter may rewrite the rule it is given, as countIsLoweredAsTheRuleMovesOn shows
            // for COUNT, so each call gets the text left by the one before.
            const std::optional<Moment> n = repeat::nextAfter(&rrule, exdates, at, at);
            // No occurrence means the rule has ended; found then holds fewer than next.size() + 1
            // entries.
            if (!n)
                break;
            found << text(*n);
            at = *n;
        }
        if (found.size() > next.size())
            found.removeLast(); // the rule goes on past what the row names
        // A rule that ended early leaves found short and fails here.
        QCOMPARE(found, next);
    }

    void countIsLoweredAsTheRuleMovesOn()
    {
        QString rule = QStringLiteral("FREQ=DAILY;COUNT=5");
        // Anchored on 1 January and asked after 3 January 12:00, the occurrences on the 1st, 2nd
        // and 3rd lie behind, so the next is the 4th.
        const std::optional<Moment> n = repeat::nextAfter(&rule, {}, m("2025-01-01 09:00"), m("2025-01-03 12:00"));
        QVERIFY(n);
        QCOMPARE(text(*n), QStringLiteral("2025-01-04 09:00"));
        QVERIFY2(rule.contains(QLatin1String("COUNT=2")), qPrintable(rule)); // the 4th and the 5th remain
        // An unknown FREQ value gives no occurrence from nextAfter and is refused by isValidRule.
        QString broken = QStringLiteral("FREQ=SOMETIMES");
        QVERIFY(!repeat::nextAfter(&broken, {}, m("2025-01-01 09:00"), m("2025-01-01 09:00")));
        QVERIFY(!repeat::isValidRule(broken));
    }

    void choicesMakeRulesAndWords_data()
    {
        // The enum choices travel as int and are cast back when fetched.
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QList<int>>("weekdays");
        QTest::addColumn<int>("monthlyBy");
        QTest::addColumn<int>("end");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("rrule");
        QTest::addColumn<QString>("words");
        using C = repeat::Choice;
        // 14 January 2025 is the second Tuesday of its month, which the ByWeekday row turns into
        // 2TU.
        const QDate tue(2025, 1, 14);
        // Interval 1 and End Never add nothing, so the rule is FREQ=DAILY alone.
        QTest::newRow("daily") << int(C::Daily) << 1 << QList<int>{} << int(C::ByDay) << int(C::Never) << tue
                               << "FREQ=DAILY"
                               << "every day";
        QTest::newRow("every 3 days, 10 times") << int(C::Daily) << 3 << QList<int>{} << int(C::ByDay) << int(C::Count)
                                                << tue << "FREQ=DAILY;INTERVAL=3;COUNT=10"
                                                << "every 3 days, 10 times";
        // Weekdays 3 and 1 become WE and MO, written in week order as MO,WE.
        QTest::newRow("weekly on two days") << int(C::Weekly) << 1 << QList<int>{3, 1} << int(C::ByDay) << int(C::Never)
                                            << tue << "FREQ=WEEKLY;BYDAY=MO,WE"
                                            << "every week on Monday, Wednesday";
        QTest::newRow("second Tuesday, 10 times") << int(C::Monthly) << 1 << QList<int>{} << int(C::ByWeekday)
                                                  << int(C::Count) << tue << "FREQ=MONTHLY;BYDAY=2TU;COUNT=10"
                                                  << "every second Tuesday of the month, 10 times";
        // 31 January is the last Friday of its month, so ByLastWeekday gives -1FR.
        QTest::newRow("last Friday every 2 months")
            << int(C::Monthly) << 2 << QList<int>{} << int(C::ByLastWeekday) << int(C::Never) << QDate(2025, 1, 31)
            << "FREQ=MONTHLY;BYDAY=-1FR;INTERVAL=2"
            << "the last Friday of every 2 months";
        // The 31 comes from the start date; the until date is written as its last second and shown
        // in US form because the database is opened with usEnglish.
        QTest::newRow("monthly on the 31st until a date")
            << int(C::Monthly) << 1 << QList<int>{} << int(C::ByDay) << int(C::Until) << QDate(2025, 1, 31)
            << "FREQ=MONTHLY;BYMONTHDAY=31;UNTIL=20251231T235959"
            << "every month on day 31, until 12/31/2025";
        // ByDay in a yearly rule takes both month and day from the start, 29 February 2024.
        QTest::newRow("yearly on 29 February") << int(C::Yearly) << 1 << QList<int>{} << int(C::ByDay) << int(C::Never)
                                               << QDate(2024, 2, 29) << "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29"
                                               << "every year on February 29";
    }
    void choicesMakeRulesAndWords()
    {
        QFETCH(int, frequency);
        QFETCH(int, interval);
        QFETCH(QList<int>, weekdays);
        QFETCH(int, monthlyBy);
        QFETCH(int, end);
        QFETCH(QDate, start);
        QFETCH(QString, rrule);
        QFETCH(QString, words);
        repeat::Choice c;
        c.frequency = repeat::Choice::Frequency(frequency);
        c.interval = interval;
        c.weekdays = weekdays;
        c.monthlyBy = repeat::Choice::MonthlyBy(monthlyBy);
        c.end = repeat::Choice::End(end);
        // count and until are set for every row, but only rows ending by Count or Until write
        // them; the daily row gives no COUNT even though count is 10.
        c.count = 10;
        c.until = QDate(2025, 12, 31);
        QCOMPARE(repeat::ruleOf(c, start), rrule);
        QCOMPARE(repeat::inWords(rrule, {}, start), words);
        // Read back, the rule gives the same choice.
        const std::optional<repeat::Choice> back = repeat::choiceOf(rrule);
        QVERIFY(back);
        // The choice read back is compared through the rule it makes again, so only what the rule
        // carries is checked.
        QCOMPARE(repeat::ruleOf(*back, start), rrule);
    }

    void wordsOfOtherRules()
    {
        // An empty rule means no repeat.
        QCOMPARE(repeat::inWords({}, {}, kToday), QStringLiteral("does not repeat"));
        // A count of one reads as "once".
        QCOMPARE(repeat::inWords(QStringLiteral("FREQ=DAILY;COUNT=1"), {}, kToday), QStringLiteral("every day, once"));
        // The EXDATE list is counted in the words, not listed.
        QCOMPARE(
            repeat::inWords(QStringLiteral("FREQ=DAILY"), QStringLiteral("20250315T090000,20250316T090000"), kToday),
            QStringLiteral("every day, 2 dates skipped"));
        // A rule names its own day, whatever day its row was moved to.
        QCOMPARE(repeat::inWords(QStringLiteral("FREQ=MONTHLY;BYDAY=2TU"), {}, QDate(2025, 1, 15)),
            QStringLiteral("every second Tuesday of the month"));
        // 15 January is neither the 5th nor a Tuesday; the words follow BYMONTHDAY alone.
        QCOMPARE(repeat::inWords(QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=5"), {}, QDate(2025, 1, 15)),
            QStringLiteral("every month on day 5"));
        // 1 March 2025 is given, yet the words keep February 29.
        QCOMPARE(repeat::inWords(QStringLiteral("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29"), {}, QDate(2025, 3, 1)),
            QStringLiteral("every year on February 29"));
        // An imported rule the dialog has no controls for is named as it stands.
        QCOMPARE(repeat::inWords(QStringLiteral("FREQ=MONTHLY;BYSETPOS=-1;BYDAY=MO,TU,WE,TH,FR"), {}, kToday),
            QStringLiteral("repeats by the rule FREQ=MONTHLY;BYSETPOS=-1;BYDAY=MO,TU,WE,TH,FR"));
        // choiceOf refuses such a rule, so the dialog gets no choice to show for it.
        QVERIFY(!repeat::choiceOf(QStringLiteral("FREQ=MONTHLY;BYSETPOS=-1;BYDAY=MO,TU,WE,TH,FR")));
    }

    // The rule goes with its row; a row made later in its place (SQLite reuses the
    // highest rowid) does not repeat.
    void ruleIsKeptBesideItsRowAndGoesWithIt()
    {
        const qint64 row = alert(QDateTime(kToday, QTime(9, 0)), QStringLiteral("Stand up"));
        // setRuleOfRow keeps the rule and its skipped dates beside the awake row, keyed by table
        // name and rowid.
        setRuleOfRow(db(), QStringLiteral("awake"), row,
            {QStringLiteral("FREQ=DAILY"), QStringLiteral("20250316T090000")});
        QCOMPARE(ruleOfRow(db(), QStringLiteral("awake"), row).rrule, QStringLiteral("FREQ=DAILY"));
        QCOMPARE(ruleOfRow(db(), QStringLiteral("awake"), row).exdates, QStringLiteral("20250316T090000"));
        // Saving a rule also gives the row a non-empty uid in calendaritem.
        QVERIFY(!column(QStringLiteral("select uid from calendaritem")).isEmpty());
        // Saving again with empty exdates replaces the old ones instead of keeping them.
        setRuleOfRow(db(), QStringLiteral("awake"), row, {QStringLiteral("FREQ=WEEKLY"), {}});
        QCOMPARE(ruleOfRow(db(), QStringLiteral("awake"), row).rrule, QStringLiteral("FREQ=WEEKLY"));
        QVERIFY(ruleOfRow(db(), QStringLiteral("awake"), row).exdates.isEmpty());
        // Deleting the row must take its rule with it, because the next insert gets the same rowid
        // and must not repeat.
        db().exec(QStringLiteral("delete from awake where rowid = ?"), {row});
        QCOMPARE(alert(QDateTime(kToday, QTime(9, 0)), QStringLiteral("new")), row);
        QVERIFY(ruleOfRow(db(), QStringLiteral("awake"), row).rrule.isEmpty());
    }

    // A file made before the column of skipped dates existed gets it when opened.
    void olderFileGainsTheColumnOfSkippedDates()
    {
        // Replaces the current table with one that has the older columns, without exdates.
        db().exec(QStringLiteral("drop table calendaritem"));
        db().exec(QStringLiteral("create table calendaritem (tbl text not null, row integer not null, "
                                 "uid text not null, rrule text, component text, zones text, imported text, "
                                 "primary key (tbl, row))"));
        // One stored rule, to show that the upgrade keeps existing rows.
        db().exec(
            QStringLiteral("insert into calendaritem (tbl, row, uid, rrule) values ('awake', 7, 'u', 'FREQ=DAILY')"));
        // Reopening runs whatever the opening does to bring an older file up to date.
        reopenData();
        // A count of 1 shows the column was added exactly once.
        QCOMPARE(
            column(QStringLiteral("select count(*) from pragma_table_info('calendaritem') where name = 'exdates'")),
            QStringLiteral("1"));
        QCOMPARE(column(QStringLiteral("select rrule from calendaritem where row = 7")), QStringLiteral("FREQ=DAILY"));
    }

    void snoozedItemsComeBackAfterARestart()
    {
        const QDateTime nine(kToday, QTime(9, 0));
        // Three items fall due at 09:00: a one-off alert, a daily alert and an appointment.
        alert(nine, QStringLiteral("Plain alert"));
        const qint64 daily = alert(nine, QStringLiteral("Daily alert"));
        setRuleOfRow(db(), QStringLiteral("awake"), daily, {QStringLiteral("FREQ=DAILY"), {}});
        appointment(nine, QStringLiteral("Budget"));
        TickOutcome out = rules->tick(nine);
        // The appointment comes first although it was inserted last, then the alerts in insertion
        // order.
        QCOMPARE(out.raised, (QStringList{"Budget", "Plain alert", "Daily alert"}));
        QCOMPARE(out.items.at(0).linkman, QStringLiteral("Ann"));
        QCOMPARE(out.items.at(0).place, QStringLiteral("Room 4"));
        // kept tells whether the item's row stays after raising: the appointment and the repeating
        // alert stay, while the one-off alert's row is removed.
        QVERIFY(out.items.at(0).kept);
        QVERIFY(!out.items.at(1).kept); // the plain alert's row is gone
        QVERIFY(out.items.at(2).kept);

        // Snoozes all three items by 600 s, to 09:10.
        snoozeItems(db(), out.items, nine.addSecs(600));
        // The plain alert is a row again at its new moment; the others keep theirs.
        QCOMPARE(
            qmtest::firstColumn(db(), QStringLiteral("select \"time\" || ' ' || content from awake order by content")),
            (QStringList{"09:00:00 Daily alert", "09:10:00 Plain alert"}));
        // The daily alert has already moved to its next occurrence, 15 March.
        QCOMPARE(column(QStringLiteral("select \"date\" from awake where content = 'Daily alert'")),
            QStringLiteral("2025-03-15"));
        // The appointment is disabled, so its own 09:00 does not raise it again; the snooze raises
        // it instead.
        QCOMPARE(column(QStringLiteral("select enable from appointment")), QStringLiteral("0"));
        // Two snooze rows, for the appointment and for the daily occurrence; the one-off alert
        // needs none because its row holds 09:10.
        QCOMPARE(column(QStringLiteral("select count(*) from snooze")), QStringLiteral("2"));

        // The program ends and starts again.
        rules.reset();
        // Reopened after the rules were dropped, so they never point at replaced data; the new
        // ReminderRules meets the database as a freshly started program would.
        reopenData();
        rules = std::make_unique<ReminderRules>(data.get());
        // At 09:09:59 nothing is due yet.
        QVERIFY(rules->tick(nine.addSecs(599)).raised.isEmpty());
        out = rules->tick(nine.addSecs(600));
        QCOMPARE(out.raised, (QStringList{"Budget", "Plain alert", "Daily alert"}));
        QCOMPARE(out.items.at(0).time, QTime(9, 0)); // the appointment's own time
        QCOMPARE(out.items.at(1).time, QTime(9, 10)); // the plain alert's new moment
        QCOMPARE(out.items.at(2).time, QTime(9, 10)); // the snoozed occurrence
        // Raising the items used up both snooze rows.
        QCOMPARE(column(QStringLiteral("select count(*) from snooze")), QStringLiteral("0"));
        // A second later nothing comes back, so each snoozed item is raised once.
        QVERIFY(rules->tick(nine.addSecs(601)).raised.isEmpty());
        QCOMPARE(column(QStringLiteral("select \"date\" from awake where content = 'Daily alert'")),
            QStringLiteral("2025-03-15")); // its next occurrence stands
    }

    // A snooze of a row the user deleted meanwhile goes nowhere; the row's snooze goes
    // with the row.
    void snoozeOfADeletedRowIsDropped()
    {
        const QDateTime nine(kToday, QTime(9, 0));
        appointment(nine, QStringLiteral("Gone"));
        // The appointment is raised at 09:00, and its RaisedItem still names the row.
        const TickOutcome out = rules->tick(nine);
        QCOMPARE(out.items.size(), 1);
        db().exec(QStringLiteral("delete from appointment"));
        // Snoozing after the row is gone stores nothing.
        snoozeItems(db(), out.items, nine.addSecs(300));
        QCOMPARE(column(QStringLiteral("select count(*) from snooze")), QStringLiteral("0"));
        // A new appointment one minute before nine, snoozed from a hand-built item with kept set.
        const qint64 row = appointment(nine.addSecs(-60), QStringLiteral("Kept"));
        snoozeItems(db(), {RaisedItem{RaisedItem::Appointment, row, QStringLiteral("Kept"), {}, {}, {}, {}, true}},
            nine.addSecs(300));
        QCOMPARE(column(QStringLiteral("select count(*) from snooze")), QStringLiteral("1"));
        // Deleting the row takes its snooze row with it.
        db().exec(QStringLiteral("delete from appointment"));
        QCOMPARE(column(QStringLiteral("select count(*) from snooze")), QStringLiteral("0"));
    }

    void itemLines()
    {
        // Fields in order: kind, row, content, date, time, linkman, place, kept.
        RaisedItem a{RaisedItem::Appointment, 1, QStringLiteral("Budget"), kToday, QTime(9, 30), QStringLiteral("Ann"),
            QStringLiteral("Room 4"), true};
        // The time in US form and two spaces, then the content with linkman and place in
        // parentheses.
        QCOMPARE(itemLine(a, kToday), QStringLiteral("9:30 AM  Budget (with Ann, at Room 4)"));
        a.place.clear();
        QCOMPARE(itemLine(a, kToday), QStringLiteral("9:30 AM  Budget (with Ann)"));
        a.linkman.clear();
        a.place = QStringLiteral("Cafe");
        // Shown against the next day, the item's own date comes first, in US short form.
        QCOMPARE(itemLine(a, kToday.addDays(1)), QStringLiteral("3/14/2025 9:30 AM  Budget (at Cafe)"));
        const RaisedItem alert{RaisedItem::Alert, 2, QStringLiteral("Call Bob"), kToday, QTime(17, 0), {}, {}, false};
        // An alert has neither linkman nor place, so the line has no parentheses.
        QCOMPARE(itemLine(alert, kToday), QStringLiteral("5:00 PM  Call Bob"));
    }
};

// QTEST_GUILESS_MAIN gives the tests a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(RepeatTest)
#include "test_repeat.moc"
