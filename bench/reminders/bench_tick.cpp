// The cost of one reminder tick with 10,000 rows each in plan, appointment and awake:
// with nothing due, and with 1,000 appointments and 1,000 alerts due at once; first with
// plain alerts and appointments, then with every one repeating (a rule beside each row,
// iterated only when it fires). Beside it, the same reads done the plain way (the scratch
// query re-queried with cdate() and every alert's texts read through the date unit) for
// comparison. Goal: under 5 ms with nothing due.
#include "alertwindow.h"
#include "benchutil.h"
#include "clock.h"
#include "datamodule.h"
#include "datetexts.h"
#include "reminderrules.h"
#include "reminders.h"
#include "testsupport.h"

#include <QApplication>
#include <QLabel>
#include <cstdio>

namespace {

const QDateTime kNow(QDate(2025, 3, 14), QTime(10, 0, 0));

class NoPowerOff : public qm::PowerOff {
public:
    void powerOff() override { }
};

// Rows that are not due: plans realised before now (so the countdown reads them all,
// the worst case, and the last one after now), appointments and alerts spread over the
// coming year, today's later in the day.
void fill(qm::Database &db, int rows)
{
    db.exec(QStringLiteral("begin"));
    for (int i = 0; i < rows; ++i) {
        const QDate past = kNow.date().addDays(-1 - i % 400);
        const QDate ahead = kNow.date().addDays(i % 365);
        const QTime later(11 + i % 12, i % 60, (i * 7) % 60);
        const QString todate = qm::DateTexts::dateToText(i == rows - 1 ? kNow.date().addDays(30) : past);
        db.exec(QStringLiteral("insert into plan (name, content, fromdate, todate, author) values (?, ?, ?, ?, 'me')"),
            {QStringLiteral("Plan %1").arg(i), QStringLiteral("What plan %1 is about.").arg(i), todate, todate});
        db.exec(QStringLiteral("insert into appointment (linkman, \"date\", \"time\", place, content, enable) "
                               "values (?, ?, ?, 'Room', ?, true)"),
            {QStringLiteral("Person %1").arg(i), qm::DateTexts::dateToText(ahead), qm::DateTexts::timeToText(later),
                QStringLiteral("Meeting %1").arg(i)});
        db.exec(QStringLiteral("insert into awake (\"date\", \"time\", content) values (?, ?, ?)"),
            {qm::DateTexts::dateToText(ahead), qm::DateTexts::timeToText(later), QStringLiteral("Alert %1").arg(i)});
    }
    db.exec(QStringLiteral("commit"));
}

void addDue(qm::Database &db, int rows)
{
    db.exec(QStringLiteral("begin"));
    const QString date = qm::DateTexts::dateToText(kNow.date());
    for (int i = 0; i < rows; ++i) {
        const QString time = qm::DateTexts::timeToText(QTime(9, i % 60, i / 60 % 60));
        db.exec(QStringLiteral("insert into appointment (linkman, \"date\", \"time\", content, enable) "
                               "values ('Due', ?, ?, ?, true)"),
            {date, time, QStringLiteral("Due appointment %1").arg(i)});
        db.exec(QStringLiteral("insert into awake (\"date\", \"time\", content) values (?, ?, ?)"),
            {date, time, QStringLiteral("Due alert %1").arg(i)});
    }
    db.exec(QStringLiteral("commit"));
}

// The reads of a tick done the plain way, through the scratch query and cdate().
void plainTick(qm::DataModule &data)
{
    qm::RecordQuery *q = data.ExecQuery;
    q->requery(QStringLiteral("select * from plan where cdate(todate) > now()"));
    if (!q->isEmpty())
        qm::DateTexts::toDateTime(q->text(QStringLiteral("todate")));
    q->requery(QStringLiteral("select * from appointment where cdate(\"date\") = today() and enable = true"));
    for (q->first(); !q->eof(); q->next())
        qm::isDue(qm::DateTexts::toDate(q->text(QStringLiteral("date"))),
            qm::DateTexts::toTime(q->text(QStringLiteral("time"))), kNow);
    q->requery(QStringLiteral("select * from awake"));
    for (q->first(); !q->eof(); q->next())
        qm::isDue(qm::DateTexts::toDate(q->text(QStringLiteral("date"))),
            qm::DateTexts::toTime(q->text(QStringLiteral("time"))), kNow);
}

double ms(QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// Repeat rules as users make them, one per row: daily, on weekdays, the second Tuesday
// for a year, yearly; some with a skipped date.
QString ruleFor(qint64 i)
{
    switch (i % 4) {
    case 0:
        return QStringLiteral("FREQ=DAILY");
    case 1:
        return QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE,FR");
    case 2:
        return QStringLiteral("FREQ=MONTHLY;BYDAY=2TU;COUNT=12");
    }
    return QStringLiteral("FREQ=YEARLY");
}

// Gives every alert and appointment without one a repeat rule.
void makeRepeating(qm::Database &db)
{
    db.exec(QStringLiteral("begin"));
    for (const QString &table : {QStringLiteral("awake"), QStringLiteral("appointment")}) {
        const QList<qint64> rowids = [&] {
            QList<qint64> ids;
            for (const QString &id : qmtest::firstColumn(db,
                     QStringLiteral("select rowid from %1 where rowid not in (select row from calendaritem where "
                                    "tbl = '%1')")
                         .arg(table)))
                ids << id.toLongLong();
            return ids;
        }();
        for (qint64 id : rowids)
            db.exec(QStringLiteral("insert into calendaritem (tbl, row, uid, rrule, exdates) values (?, ?, ?, ?, ?)"),
                {table, id, QStringLiteral("bench-%1-%2").arg(table).arg(id), ruleFor(id),
                    id % 10 == 0 ? QVariant(QStringLiteral("20250401T100000")) : QVariant()});
    }
    db.exec(QStringLiteral("commit"));
}

struct Figures {
    double first = 0, rules = 0, controller = 0, changed = 0, dueRules = 0, dueController = 0;
    qsizetype raised = 0;
};

struct Bench {
    qm::DataModule &data;
    qm::Reminders *reminders;
    int rows, due, runs;
    bool repeating;

    void addDueRows()
    {
        addDue(data.database, due);
        if (repeating)
            makeRepeating(data.database);
    }

    Figures measure()
    {
        Figures f;
        qm::ReminderRules rules(&data);
        QElapsedTimer t;
        t.start();
        qm::TickOutcome out = rules.tick(kNow);
        f.first = ms(t);
        std::vector<double> rulesMs, controllerMs, changedMs, dueRulesMs, dueControllerMs;
        for (int r = 0; r < runs; ++r) {
            t.restart();
            out = rules.tick(kNow);
            rulesMs.push_back(ms(t));
            t.restart();
            reminders->tick();
            controllerMs.push_back(ms(t));
        }
        // The tick after a change (one alert saved): the tables are read again.
        for (int r = 0; r < 21; ++r) {
            data.database.exec(QStringLiteral("insert into awake values ('2025-12-31', '09:00:00', 'new')"));
            t.restart();
            out = rules.tick(kNow);
            changedMs.push_back(ms(t));
        }
        data.database.exec(QStringLiteral("delete from awake where content = 'new'"));
        out = rules.tick(kNow);
        if (!out.raised.isEmpty() || !out.error.isEmpty() || out.alertCount != rows)
            std::fprintf(stderr, "unexpected: %lld raised, %d alerts, error '%s'\n", qlonglong(out.raised.size()),
                out.alertCount, qPrintable(out.error));
        // 1,000 appointments and 1,000 alerts due at once (awakeQuery open, as on screen):
        // plain ones are switched off and deleted, repeating ones move to their next day.
        for (int r = 0; r < 5; ++r) {
            addDueRows();
            data.awakeQuery->reopen();
            t.restart();
            f.raised = rules.tick(kNow).raised.size();
            dueRulesMs.push_back(ms(t));
            addDueRows();
            reminders->alertWindow()->acknowledge();
            t.restart();
            reminders->tick();
            dueControllerMs.push_back(ms(t));
        }
        f.rules = qmbench::median(rulesMs);
        f.controller = qmbench::median(controllerMs);
        f.changed = qmbench::median(changedMs);
        f.dueRules = qmbench::median(dueRulesMs);
        f.dueController = qmbench::median(dueControllerMs);
        return f;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qm::DateTexts::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    qm::Clock::fix(kNow);
    qmtest::TempProgramFolder folder;
    qmtest::ScopedUi ui;
    qm::DataModule data;
    const int rows = 10000, due = 1000, runs = 101;
    fill(data.database, rows);

    QWidget window;
    auto *timeLabel = new QLabel(&window), *label11 = new QLabel(&window), *label8 = new QLabel(&window),
         *label9 = new QLabel(&window);
    NoPowerOff noPowerOff;
    auto *reminders = new qm::Reminders(
        &data, [] { return false; }, [] {}, &window, &noPowerOff);
    // The tick's lines go to labels, as in the main window's top panel.
    QObject::connect(reminders, &qm::Reminders::ticked, &window,
        [=](const qm::TickOutcome &outcome) { qm::showTickIn(outcome, timeLabel, label11, label8, label9); });

    QElapsedTimer t;
    std::vector<double> plainMs;
    for (int r = 0; r < 5; ++r) {
        t.restart();
        plainTick(data);
        plainMs.push_back(ms(t));
    }
    const Figures plain = Bench{data, reminders, rows, due, runs, false}.measure();
    // The same rows, each alert and appointment now repeating (the due ones of the plain
    // run are gone or switched off).
    makeRepeating(data.database);
    const Figures repeating = Bench{data, reminders, rows, due, runs, true}.measure();

    std::printf("Reminder tick over %d rows each in plan, appointment and awake (median of %d ticks)\n", rows, runs);
    std::printf("                                                 plain      repeating\n");
    const auto line = [](const char *what, double a, double b, const char *goal = "") {
        std::printf("  %-44s %8.2f ms %8.2f ms %s\n", what, a, b, goal);
    };
    line("nothing due, first tick (texts read once):", plain.first, repeating.first);
    line("nothing due, rules only:", plain.rules, repeating.rules);
    line("nothing due, whole tick with the labels:", plain.controller, repeating.controller, "(goal: under 5 ms)");
    line("the tick after a change (tables read again):", plain.changed, repeating.changed);
    std::printf("  %-44s %8.2f ms\n", "the plain way (scratch query, cdate):", qmbench::median(plainMs));
    line(qPrintable(QStringLiteral("%1 + %1 due at once, rules (%2 / %3 raised):")
                        .arg(due)
                        .arg(plain.raised)
                        .arg(repeating.raised)),
        plain.dueRules, repeating.dueRules);
    line(qPrintable(QStringLiteral("%1 + %1 due at once, with the alert window:").arg(due)), plain.dueController,
        repeating.dueController);
    return 0;
}
