// The reminder tick's decisions at chosen moments over a real database: the due rule,
// the countdown, today's appointments, the timed alerts, unreadable rows and a row being
// typed; and the rules of the scheduled power-off.
#include "datamodule.h"
#include "datetexts.h"
#include "freshdata.h"
#include "reminderrules.h"
#include "shutdownrules.h"
#include "testsupport.h"
#include "translations.h"

#include <QtTest>
#include <memory>

using namespace qm;

namespace {

// A fixed day for every test, so due times and countdowns never depend on the clock.
const QDate kToday(2024, 5, 10);

// A moment on kToday; ms lets a row sit a millisecond before or after a due time.
QDateTime at(int h, int m, int s, int ms = 0) { return QDateTime(kToday, QTime(h, m, s, ms)); }

} // namespace

// FreshDatabase opens a new database under US English for each test, and rules is rebuilt in init,
// so what a ReminderRules keeps between ticks, such as the last countdown or the unreadable rows
// already told, never carries from one test to the next.
class ReminderRulesTest : public QObject, qmtest::FreshDatabase {
    Q_OBJECT

    std::unique_ptr<ReminderRules> rules;

    Database &db() { return data->database; }
    // Stores the date and time as texts in the current DateTexts locale, so a test that switches
    // locale first also changes what is stored.
    void alert(const QDate &d, const QTime &t, const QString &content)
    {
        alertTexts(DateTexts::dateToText(d), DateTexts::timeToText(t), content);
    }
    // Stores the texts as given, which lets a test put unreadable values in a row.
    void alertTexts(const QString &d, const QString &t, const QString &content)
    {
        db().exec(QStringLiteral("insert into awake (\"date\", \"time\", content) values (?, ?, ?)"), {d, t, content});
    }
    // Appointments are switched on unless enable is false; the linkman is always "Ann".
    void appointment(const QDate &d, const QTime &t, const QString &content, bool enable = true)
    {
        appointmentTexts(DateTexts::dateToText(d), DateTexts::timeToText(t), content, enable);
    }
    void appointmentTexts(const QString &d, const QString &t, const QString &content, bool enable = true)
    {
        db().exec(QStringLiteral("insert into appointment (linkman, \"date\", \"time\", content, enable) "
                                 "values ('Ann', ?, ?, ?, ?)"),
            {d, t, content, enable});
    }
    void plan(const QString &todate, const QString &name = QStringLiteral("p"))
    {
        db().exec(QStringLiteral("insert into plan (name, todate) values (?, ?)"), {name, todate});
    }
    // Gives the first column of each row of sql, in the order the engine returns them.
    QStringList stored(const QString &sql) { return qmtest::firstColumn(db(), sql); }
    // A row's repeat rule as the repeat dialog and the calendar import keep it.
    void repeatEvery(const QString &table, const QString &rrule)
    {
        // last_insert_rowid() ties the rule to the row inserted just before on this connection, so
        // this must come straight after the alert or appointment insert it belongs to; the uid is
        // built from the same row id.
        db().exec(QStringLiteral("insert into calendaritem (tbl, row, uid, rrule) values (?, last_insert_rowid(), "
                                 "'uid-' || last_insert_rowid(), ?)"),
            {table, rrule});
    }

private Q_SLOTS:
    void init()
    {
        openFreshDatabase(qmtest::usEnglish());
        rules = std::make_unique<ReminderRules>(data.get());
    }
    void cleanup()
    {
        // rules goes before the database it reads.
        rules.reset();
        closeFreshDatabase();
    }

    // Due means a date before today at any time, or today at a time not later than now; a future
    // date is never due.
    void dueRule_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");
        const QTime ten(10, 0, 0);
        QTest::newRow("past date, later time") << kToday.addDays(-1) << QTime(23, 0) << at(9, 0, 0) << true;
        QTest::newRow("past year") << QDate(2023, 12, 31) << ten << at(0, 0, 0) << true;
        // One millisecond before 10:00 is not yet due.
        QTest::newRow("today, before the time") << kToday << ten << at(9, 59, 59, 999) << false;
        QTest::newRow("today, at the time") << kToday << ten << at(10, 0, 0) << true;
        QTest::newRow("today, after the time") << kToday << ten << at(10, 0, 1) << true;
        // A time earlier than now does not make a future date due.
        QTest::newRow("future date, earlier time") << kToday.addDays(1) << QTime(8, 0) << at(23, 0, 0) << false;
        QTest::newRow("future date, same time") << kToday.addDays(1) << ten << at(10, 0, 0) << false;
    }
    void dueRule()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QDateTime, now);
        QFETCH(bool, due);
        QCOMPARE(isDue(date, time, now), due);
    }

    // The texts as an English user reads them (the program's English catalogue gives the
    // plural forms).
    void labelTexts_data()
    {
        QTest::addColumn<int>("appointments");
        QTest::addColumn<QString>("text");
        // Zero takes the plural form in English, as two does.
        QTest::newRow("none") << 0 << QStringLiteral("Today you have 0 appointments");
        QTest::newRow("one") << 1 << QStringLiteral("Today you have 1 appointment");
        QTest::newRow("two") << 2 << QStringLiteral("Today you have 2 appointments");
    }
    void labelTexts()
    {
        QFETCH(int, appointments);
        QFETCH(QString, text);
        // Asking for en-GB loads the English catalogue, and the call returns "en".
        QCOMPARE(installTranslations({QStringLiteral("en-GB")}), QStringLiteral("en"));
        QCOMPARE(countdownText(0), QStringLiteral("0 days"));
        QCOMPARE(appointmentsText(appointments), text);
        QCOMPARE(alertsText(0), QStringLiteral("You didn't setup any alerts"));
        QCOMPARE(alertsText(3), QStringLiteral("You have setup some alerts"));
    }

    // Row names give the format each locale writes; the last two rows store under one locale and
    // tick under another, so the rule must still read a date written in a different format.
    void alertDatedYesterdayFiresAndIsDeleted_data()
    {
        QTest::addColumn<QLocale>("writtenUnder");
        QTest::addColumn<QLocale>("locale");
        const QLocale us(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany),
            zh(QLocale::Chinese, QLocale::China);
        QTest::newRow("M/d/yyyy h:mm:ss AP") << us << us;
        QTest::newRow("dd.MM.yyyy HH:mm:ss") << de << de;
        QTest::newRow("yyyy/M/d HH:mm:ss") << zh << zh;
        QTest::newRow("written under en_US, read under de_DE") << us << de;
        QTest::newRow("written under de_DE, read under zh_CN") << de << zh;
    }
    void alertDatedYesterdayFiresAndIsDeleted()
    {
        QFETCH(QLocale, writtenUnder);
        QFETCH(QLocale, locale);
        DateTexts::setLocale(writtenUnder);
        alert(kToday.addDays(-1), QTime(23, 30), QStringLiteral("Pay the rent"));
        DateTexts::setLocale(locale);
        QCOMPARE(data->awakeQuery->recordCount(), 1);

        // At 9:00 the alert from yesterday 23:30 is due, since any past date is due whatever its
        // time.
        TickOutcome out = rules->tick(at(9, 0, 0));
        QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
        QCOMPARE(out.raised, QStringList{QStringLiteral("Pay the rent")});
        QVERIFY(out.alertsDone);
        QCOMPARE(out.alertCount, 1); // counted before raising
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from awake")).toInt(), 0);
        QCOMPARE(data->awakeQuery->recordCount(), 0); // the panel's query was reopened

        out = rules->tick(at(9, 0, 1));
        QVERIFY(out.raised.isEmpty());
        // No alerts are left, and a count of 0 gives the "didn't setup" text.
        QCOMPARE(alertsText(out.alertCount), QStringLiteral("You didn't setup any alerts"));
        // timeText shows the moment the tick was given, not the clock.
        QCOMPARE(out.timeText, DateTexts::showTime(QTime(9, 0, 1)));
    }

    // A repeating alert is not deleted when it fires: it moves to its next occurrence and
    // fires again there; when its rule ends it is deleted with its rule.
    void repeatingAlertMovesOnAndEndsWithItsRule()
    {
        alert(kToday, QTime(9, 0), QStringLiteral("Stand up"));
        // COUNT=2 means two occurrences: today's and tomorrow's.
        repeatEvery(QStringLiteral("awake"), QStringLiteral("FREQ=DAILY;COUNT=2"));
        QCOMPARE(rules->tick(at(9, 0, 0)).raised, QStringList{QStringLiteral("Stand up")});
        // After firing, the row keeps its time and its date moves to tomorrow.
        QCOMPARE(stored(QStringLiteral("select \"date\" || ' ' || \"time\" from awake")),
            QStringList{DateTexts::dateToText(kToday.addDays(1)) + QStringLiteral(" 09:00:00")});
        QCOMPARE(data->awakeQuery->recordCount(), 1);
        // A second later nothing fires again: the row now belongs to tomorrow.
        QVERIFY(rules->tick(at(9, 0, 1)).raised.isEmpty());
        QVERIFY(rules->tick(QDateTime(kToday.addDays(1), QTime(8, 59, 59))).raised.isEmpty());
        QCOMPARE(rules->tick(QDateTime(kToday.addDays(1), QTime(9, 0))).raised,
            QStringList{QStringLiteral("Stand up")});
        // Tomorrow's firing was the last occurrence under COUNT=2, so the alert is deleted and the
        // calendaritem rule with it.
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from awake")).toInt(), 0);
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from calendaritem")).toInt(), 0);
    }

    // A repeating appointment stays switched on and moves to its next occurrence.
    void repeatingAppointmentMovesOnAndStaysOn()
    {
        appointment(kToday, QTime(10, 0), QStringLiteral("Team meeting"));
        repeatEvery(QStringLiteral("appointment"), QStringLiteral("FREQ=WEEKLY"));
        TickOutcome out = rules->tick(at(10, 0, 0));
        QCOMPARE(out.raised, QStringList{QStringLiteral("Team meeting")});
        QCOMPARE(out.appointmentCount, 1);
        // The date moves 7 days on, the time is kept, and enable stays 1.
        QCOMPARE(stored(QStringLiteral("select \"date\" || ' ' || \"time\" || ' ' || enable from appointment")),
            QStringList{DateTexts::dateToText(kToday.addDays(7)) + QStringLiteral(" 10:00:00 1")});
        out = rules->tick(at(10, 0, 1));
        QVERIFY(out.raised.isEmpty());
        QCOMPARE(out.appointmentCount, 0); // next week's
        QCOMPARE(rules->tick(QDateTime(kToday.addDays(7), QTime(10, 0))).raised,
            QStringList{QStringLiteral("Team meeting")});
    }

    // Days the program did not run: a repeating appointment moves on to today's
    // occurrence, raised at its time; a missed alert is raised once, not once a day.
    void repeatingRowsMissedWhileTheProgramWasOff()
    {
        // The appointment and the alert are both three days old and repeat daily.
        appointment(kToday.addDays(-3), QTime(10, 0), QStringLiteral("Daily call"));
        repeatEvery(QStringLiteral("appointment"), QStringLiteral("FREQ=DAILY"));
        alert(kToday.addDays(-3), QTime(8, 0), QStringLiteral("Pills"));
        repeatEvery(QStringLiteral("awake"), QStringLiteral("FREQ=DAILY"));
        // At 9:00 only Pills fires: the appointment moves to today at 10:00, still ahead, while
        // the alert, raised once, moves on to tomorrow 08:00 since today's 08:00 is past.
        QCOMPARE(rules->tick(at(9, 0, 0)).raised, QStringList{QStringLiteral("Pills")});
        QCOMPARE(stored(QStringLiteral("select \"date\" || ' ' || \"time\" from appointment")),
            QStringList{DateTexts::dateToText(kToday) + QStringLiteral(" 10:00:00")});
        QCOMPARE(stored(QStringLiteral("select \"date\" || ' ' || \"time\" from awake")),
            QStringList{DateTexts::dateToText(kToday.addDays(1)) + QStringLiteral(" 08:00:00")});
        QVERIFY(rules->tick(at(9, 0, 1)).raised.isEmpty());
        QCOMPARE(rules->tick(at(10, 0, 0)).raised, QStringList{QStringLiteral("Daily call")});
    }

    // Four alerts; at 10:00 the two dated today at or before it fire in the order they were
    // inserted, not in time order.
    void dueAlertsFireTogetherInTableOrder()
    {
        alert(kToday, QTime(8, 0), QStringLiteral("second in time, first in table"));
        alert(kToday.addDays(1), QTime(7, 0), QStringLiteral("tomorrow"));
        alert(kToday, QTime(7, 0), QStringLiteral("first in time"));
        // Its time is one second after 10:00, so it is not yet due.
        alert(kToday, QTime(10, 0, 1), QStringLiteral("a second too early"));
        const TickOutcome out = rules->tick(at(10, 0, 0));
        QCOMPARE(out.raised,
            (QStringList{QStringLiteral("second in time, first in table"), QStringLiteral("first in time")}));
        // All four are counted, before the two raised ones are deleted.
        QCOMPARE(out.alertCount, 4);
        QCOMPARE(stored(QStringLiteral("select content from awake")),
            (QStringList{QStringLiteral("tomorrow"), QStringLiteral("a second too early")}));
        QCOMPARE(data->awakeQuery->recordCount(), 2);
    }

    void appointmentIsRaisedOnceAtItsTime()
    {
        appointment(kToday, QTime(10, 0), QStringLiteral("Dentist"));
        appointment(kToday, QTime(8, 0), QStringLiteral("switched off"), false);
        appointment(kToday.addDays(1), QTime(8, 0), QStringLiteral("tomorrow"));
        // A switched-off appointment and those of other days are neither counted nor raised.
        appointment(kToday.addDays(-1), QTime(8, 0), QStringLiteral("yesterday, not today's"));

        TickOutcome out = rules->tick(at(9, 59, 59));
        // Only Dentist counts: today's, switched on and not yet raised.
        QCOMPARE(out.appointmentCount, 1);
        QVERIFY(out.raised.isEmpty());

        out = rules->tick(at(10, 0, 0)); // a time of exactly now is due
        QCOMPARE(out.appointmentCount, 1); // the count is taken before raising
        QCOMPARE(out.raised, QStringList{QStringLiteral("Dentist")});
        // Raising switches the appointment off instead of deleting it.
        QCOMPARE(db().scalar(QStringLiteral("select enable from appointment where content = 'Dentist'")).toInt(), 0);
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from appointment")).toInt(), 4); // the row stays

        out = rules->tick(at(10, 0, 1));
        // Once switched off it is no longer counted.
        QCOMPARE(out.appointmentCount, 0);
        QVERIFY(out.raised.isEmpty());
        QCOMPARE(appointmentsText(out.appointmentCount), QStringLiteral("Today you have 0 appointments"));
    }

    void appointmentsComeBeforeAlerts()
    {
        alert(kToday, QTime(9, 0), QStringLiteral("alert"));
        appointment(kToday, QTime(9, 30), QStringLiteral("appointment"));
        const TickOutcome out = rules->tick(at(9, 30, 0));
        // Within one tick appointments are raised before alerts, even an alert that fell due
        // earlier.
        QCOMPARE(out.raised, (QStringList{QStringLiteral("appointment"), QStringLiteral("alert")}));
    }

    void countdownTakesTheFirstFuturePlanAndKeepsItsLastValue()
    {
        TickOutcome out = rules->tick(at(10, 0, 0));
        QVERIFY(out.planDone);
        // With no plans the tick still completes and the count is 0.
        QCOMPARE(out.planDays, 0);

        plan(DateTexts::dateToText(kToday.addDays(-3)), QStringLiteral("past"));
        // The first plan ahead in table order counts: 1 June 00:00 minus 10 May 10:00 is 21 days
        // and 14 hours, given as 21.
        plan(DateTexts::dateToText(QDate(2024, 6, 1)), QStringLiteral("June"));
        // Nearer, but after June in the table, so it does not count while June is there.
        plan(DateTexts::dateToText(kToday.addDays(2)), QStringLiteral("nearer, but later in the table"));
        out = rules->tick(at(10, 0, 0));
        QCOMPARE(out.planDays, 21); // 21 days and 14 hours: the fraction is dropped

        db().exec(QStringLiteral("delete from plan where name = 'June'"));
        out = rules->tick(at(10, 0, 0));
        // 12 May 00:00 minus 10 May 10:00 is 1 day and 14 hours, given as 1.
        QCOMPARE(out.planDays, 1); // 1 day and 14 hours

        db().exec(QStringLiteral("delete from plan where name <> 'past'"));
        out = rules->tick(at(10, 0, 0));
        QVERIFY(out.planDone);
        QCOMPARE(out.planDays, 1); // no plan qualifies: the last number stays
        QCOMPARE(rules->planDays(), 1);

        // A plan due at this very moment no longer lies ahead: the next one counts.
        db().exec(QStringLiteral("delete from plan"));
        plan(DateTexts::dateToText(kToday), QStringLiteral("due now"));
        plan(DateTexts::dateToText(kToday.addDays(5)), QStringLiteral("in five days"));
        out = rules->tick(at(0, 0, 0));
        // At midnight today's plan is exactly now, so the plan five days on counts: 15 May minus
        // 10 May 00:00 is 5.
        QCOMPARE(out.planDays, 5);
    }

    void unreadableRowsArePassedOverAndToldOnce()
    {
        // 31/31/2024 is no date in the US format M/d/yyyy.
        alertTexts(QStringLiteral("31/31/2024"), QStringLiteral("9:00:00 AM"), QStringLiteral("bad date"));
        alertTexts(DateTexts::dateToText(kToday), QStringLiteral("nine"), QStringLiteral("bad time"));
        alert(kToday, QTime(9, 0), QStringLiteral("good alert"));
        appointmentTexts(DateTexts::dateToText(kToday), QStringLiteral("25:99"), QStringLiteral("bad appointment"));
        appointmentTexts(QStringLiteral("someday"), QStringLiteral("9:00:00 AM"), QStringLiteral("bad day"));
        appointment(kToday, QTime(9, 0), QStringLiteral("good appointment"));
        plan(QStringLiteral("soon"), QStringLiteral("bad plan"));
        plan(QString(), QStringLiteral("no realize date")); // allowed by the plan dialog: not a fault
        // Blank text is not a fault either, so five rows are unreadable: two alerts, two
        // appointments and the plan "soon".
        plan(QStringLiteral("  "), QStringLiteral("blank realize date"));
        plan(DateTexts::dateToText(kToday.addDays(5)));

        TickOutcome out = rules->tick(at(10, 0, 0));
        QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
        QCOMPARE(out.raised, (QStringList{QStringLiteral("good appointment"), QStringLiteral("good alert")}));
        // The readable plan is 5 days ahead of midnight; from 10:00 that is 4 days and 14 hours,
        // given as 4.
        QCOMPARE(out.planDays, 4);
        QCOMPARE(out.unreadable.size(), 5);
        const QString all = out.unreadable.join(u'\n');
        // Each message carries the text it could not read, and the plan's message also names the
        // plan.
        for (const char *text : {"31/31/2024", "'nine'", "'25:99'", "'someday'", "'soon'", "bad plan"})
            QVERIFY2(all.contains(QLatin1String(text)), text);
        // Three alerts are counted before the good one is raised and deleted.
        QCOMPARE(out.alertCount, 3);

        // Still there, still passed over, but not told again.
        out = rules->tick(at(10, 0, 1));
        QVERIFY(out.unreadable.isEmpty());
        QVERIFY(out.raised.isEmpty());
        QCOMPARE(out.alertCount, 2);
        QCOMPARE(stored(QStringLiteral("select content from awake")),
            (QStringList{QStringLiteral("bad date"), QStringLiteral("bad time")}));

        // Mended, it fires; changed to another unreadable text, it is told again.
        db().exec(QStringLiteral("update awake set \"time\" = '8:00:00 AM' where content = 'bad time'"));
        // Mending the time makes that row due; changing the date to another unreadable text counts
        // as new and is told again.
        db().exec(QStringLiteral("update awake set \"date\" = '0/0/0' where content = 'bad date'"));
        out = rules->tick(at(10, 0, 2));
        QCOMPARE(out.raised, QStringList{QStringLiteral("bad time")});
        QCOMPARE(out.unreadable.size(), 1);
        QVERIFY(out.unreadable.first().contains(QLatin1String("0/0/0")));
    }

    void rowBeingTypedSurvivesTheTick_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("a new alert") << true;
        QTest::newRow("an alert being edited") << false;
    }
    void rowBeingTypedSurvivesTheTick()
    {
        QFETCH(bool, adding);
        alert(kToday, QTime(9, 0), QStringLiteral("due now"));
        alert(kToday, QTime(18, 0), QStringLiteral("evening"));
        RecordQuery *q = data->awakeQuery;
        if (adding) {
            // Both cases leave the panel's query in Insert or Edit with typed content not yet
            // posted.
            q->append();
        } else {
            q->last();
            q->edit();
        }
        q->setText(QStringLiteral("content"), QStringLiteral("being typed"));

        // The tick deletes the row due now, but must leave the query's state and pending text as
        // they were.
        const TickOutcome out = rules->tick(at(10, 0, 0));
        QCOMPARE(out.raised, QStringList{QStringLiteral("due now")});
        QCOMPARE(q->state(), adding ? RecordQuery::Insert : RecordQuery::Edit);
        QCOMPARE(q->text(QStringLiteral("content")), QStringLiteral("being typed"));
        q->setText(QStringLiteral("date"), DateTexts::dateToText(kToday.addDays(1)));
        q->setText(QStringLiteral("time"), DateTexts::timeToText(QTime(7, 0)));
        q->post();
        // Posting after the tick stores the typed row: added, it sits beside "evening"; edited, it
        // was "evening" (the last row after "due now"), which it replaces.
        QCOMPARE(stored(QStringLiteral("select content from awake")),
            adding ? (QStringList{QStringLiteral("evening"), QStringLiteral("being typed")})
                   : QStringList{QStringLiteral("being typed")});
    }

    // Between changes the tick works from what it read; any change is seen at the next tick.
    void changesAreSeenAtTheNextTick()
    {
        alert(kToday.addDays(1), QTime(9, 0), QStringLiteral("tomorrow"));
        QVERIFY(rules->tick(at(9, 0, 0)).raised.isEmpty());

        // Through the panel's query on the same connection.
        RecordQuery *q = data->awakeQuery;
        // Reopen and first so the panel's query holds the row before its date is changed to today
        // and posted.
        q->reopen();
        q->first();
        q->setText(QStringLiteral("date"), DateTexts::dateToText(kToday));
        q->post();
        QCOMPARE(rules->tick(at(9, 0, 1)).raised, QStringList{QStringLiteral("tomorrow")});

        // Through another connection (another copy of the engine on the same file).
        Database other;
        other.open(folder->databasePath());
        // The insert names no columns, so the values follow awake's column order: date, time,
        // content.
        other.exec(QStringLiteral("insert into awake values (?, ?, 'from elsewhere')"),
            {DateTexts::dateToText(kToday), DateTexts::timeToText(QTime(8, 0))});
        QCOMPARE(rules->tick(at(9, 0, 2)).raised, QStringList{QStringLiteral("from elsewhere")});
        other.exec(QStringLiteral("insert into plan (name, todate) values ('x', ?)"),
            {DateTexts::dateToText(kToday.addDays(4))});
        // 14 May 00:00 minus 10 May 09:00 is 3 days and 15 hours, given as 3.
        QCOMPARE(rules->tick(at(9, 0, 3)).planDays, 3);
        other.close();
    }

    // Another file put in place while the connection was closed, as a restore does, with
    // nothing written through the connection before or after.
    void restoredFileIsSeenAtTheNextTick()
    {
        {
            Database other;
            other.open(folder->databasePath());
            // A row two days ahead, written through another connection before ours is reopened;
            // neither tick finds it due.
            other.exec(QStringLiteral("insert into awake values (?, ?, 'before the restore')"),
                {DateTexts::dateToText(kToday.addDays(2)), DateTexts::timeToText(QTime(9, 0))});
        }
        data->database.close();
        data->database.open(folder->databasePath());
        QVERIFY(rules->tick(at(9, 0, 0)).raised.isEmpty());
        QVERIFY(rules->tick(at(9, 0, 1)).raised.isEmpty());

        const QString backup = folder->file(QStringLiteral("backup.db"));
        // The backup is built from the schema and holds two alerts three days ahead.
        QVERIFY(createDatabaseFile(backup, qmtest::schemaSql()));
        {
            Database b;
            b.open(backup);
            for (const char *content : {"restored", "also restored"})
                b.exec(QStringLiteral("insert into awake values (?, ?, ?)"),
                    {DateTexts::dateToText(kToday.addDays(3)), DateTexts::timeToText(QTime(7, 0)),
                        QString::fromLatin1(content)});
        }
        data->database.close();
        // The side files of the old file are removed too, so no log left from it is applied to the
        // copy.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(folder->databasePath() + QLatin1String(suffix));
        QVERIFY(QFile::copy(backup, folder->databasePath()));
        data->database.open(folder->databasePath());
        const TickOutcome out = rules->tick(at(9, 0, 2));
        QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
        // Two alerts: the row written before the restore is gone and only the restored ones count.
        QCOMPARE(out.alertCount, 2);
        QCOMPARE(rules->tick(QDateTime(kToday.addDays(3), QTime(7, 0))).raised,
            (QStringList{QStringLiteral("restored"), QStringLiteral("also restored")}));
    }

    void engineErrorEndsTheTickKeepingWhatWasRaised()
    {
        appointment(kToday, QTime(9, 0), QStringLiteral("raised before the error"));
        // With awake dropped the alert step fails after the appointment step has run.
        db().exec(QStringLiteral("drop table awake"));
        const TickOutcome out = rules->tick(at(10, 0, 0));
        // The error names the missing table, and what the appointment step raised is kept.
        QVERIFY(out.error.contains(QLatin1String("awake")));
        QVERIFY(out.appointmentsDone);
        QVERIFY(!out.alertsDone);
        QCOMPARE(out.raised, QStringList{QStringLiteral("raised before the error")});
    }

    void shutdownSchedule()
    {
        ShutdownSchedule s;
        QVERIFY(!s.isArmed());
        // A new schedule is not armed and never reports due.
        QVERIFY(!s.takeDue(at(23, 0, 0))); // off at start

        // "Setup" takes the time's next coming: today, or tomorrow once it has passed.
        const QDateTime moment = ShutdownSchedule::nextAt(at(9, 0, 0), QTime(10, 0, 0));
        QCOMPARE(moment, at(10, 0, 0));
        // A time equal to now still gives today.
        QCOMPARE(ShutdownSchedule::nextAt(at(10, 0, 0), QTime(10, 0, 0)), at(10, 0, 0));
        // 00:30 has passed at 23:00, so the next coming is tomorrow.
        QCOMPARE(ShutdownSchedule::nextAt(at(23, 0, 0), QTime(0, 30)), QDateTime(kToday.addDays(1), QTime(0, 30)));
        s.arm(moment);
        QVERIFY(!s.takeDue(at(10, 0, 0))); // only once later than the moment
        // Due only strictly after the moment: one millisecond later it fires and disarms.
        QVERIFY(s.takeDue(at(10, 0, 0, 1)));
        QVERIFY(!s.isArmed());
        QVERIFY(!s.takeDue(at(10, 0, 2))); // once only

        s.arm(at(12, 0, 0));
        // setMoment moves an armed schedule's moment without arming it again.
        s.setMoment(at(11, 0, 0)); // the picker changed after "Setup"
        QVERIFY(s.takeDue(at(11, 0, 1)));

        s.arm(at(12, 0, 0));
        s.cancel();
        // After cancel a moment long past is not reported.
        QVERIFY(!s.takeDue(at(13, 0, 0)));
    }

    void haltCountdown()
    {
        HaltCountdown c;
        c.start();
        QStringList texts;
        int powerOffAt = 0;
        // One step per simulated second, ten in all; powerOffAt keeps the first step that asks to
        // power off.
        for (int second = 1; second <= 10; ++second) {
            const HaltCountdown::Step s = c.step();
            texts << s.text;
            if (s.powerOff && !powerOffAt)
                powerOffAt = second;
        }
        QCOMPARE(HaltCountdown::text(10), QStringLiteral("The computer halts in 10 seconds"));
        QCOMPARE(texts.first(), HaltCountdown::text(10)); // 10 for the first two seconds
        QCOMPARE(texts.at(1), HaltCountdown::text(9));
        // The last text keeps "seconds" even for 1.
        QCOMPARE(texts.last(), QStringLiteral("The computer halts in 1 seconds"));
        // Power-off is first asked for at the tenth step.
        QCOMPARE(powerOffAt, 10);
    }
};

QTEST_GUILESS_MAIN(ReminderRulesTest)
#include "test_reminder_rules.moc"
