// The cost of one reminder tick with 10,000 rows each in plan, appointment and awake:
// with nothing due, and with 1,000 appointments and 1,000 alerts due at once. Beside it,
// the same reads done the plain way (the scratch query re-queried with cdate() and every
// alert's texts read through the date unit) for comparison. Goal: under 5 ms with
// nothing due.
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

    // Nothing due.
    qm::ReminderRules rules(&data);
    QElapsedTimer t;
    t.start();
    qm::TickOutcome out = rules.tick(kNow);
    const double first = ms(t);
    std::vector<double> rulesMs, controllerMs, plainMs;
    for (int r = 0; r < runs; ++r) {
        t.restart();
        out = rules.tick(kNow);
        rulesMs.push_back(ms(t));
        t.restart();
        reminders->tick();
        controllerMs.push_back(ms(t));
    }
    for (int r = 0; r < 5; ++r) {
        t.restart();
        plainTick(data);
        plainMs.push_back(ms(t));
    }
    // The tick after a change (one alert saved): the three tables are read again.
    std::vector<double> changedMs;
    for (int r = 0; r < (qEnvironmentVariableIsSet("PROF") ? 500 : 21); ++r) {
        data.database.exec(QStringLiteral("insert into awake values ('12/31/2025', '9:00:00 AM', 'new')"));
        t.restart();
        out = rules.tick(kNow);
        changedMs.push_back(ms(t));
    }
    data.database.exec(QStringLiteral("delete from awake where content = 'new'"));
    out = rules.tick(kNow);
    if (!out.raised.isEmpty() || !out.error.isEmpty() || out.alertCount != rows)
        std::fprintf(stderr, "unexpected: %lld raised, %d alerts, error '%s'\n", qlonglong(out.raised.size()),
            out.alertCount, qPrintable(out.error));

    // 1,000 appointments and 1,000 alerts due at once (awakeQuery open, as on screen).
    std::vector<double> dueRulesMs, dueControllerMs;
    qsizetype raised = 0;
    for (int r = 0; r < 5; ++r) {
        addDue(data.database, due);
        data.awakeQuery->reopen();
        t.restart();
        raised = rules.tick(kNow).raised.size();
        dueRulesMs.push_back(ms(t));
        addDue(data.database, due);
        reminders->alertWindow()->acknowledge();
        t.restart();
        reminders->tick();
        dueControllerMs.push_back(ms(t));
    }

    std::printf("Reminder tick over %d rows each in plan, appointment and awake (median of %d ticks)\n", rows, runs);
    std::printf("  nothing due, first tick (texts read once):   %8.2f ms\n", first);
    std::printf("  nothing due, rules only:                     %8.2f ms\n", qmbench::median(rulesMs));
    std::printf("  nothing due, whole tick with the labels:     %8.2f ms   (goal: under 5 ms)\n",
        qmbench::median(controllerMs));
    std::printf("  the tick after a change (tables read again): %8.2f ms\n", qmbench::median(changedMs));
    std::printf("  the plain way (scratch query, cdate):        %8.2f ms\n", qmbench::median(plainMs));
    std::printf("  %d + %d due at once, rules (%lld raised):   %8.2f ms\n", due, due, qlonglong(raised),
        qmbench::median(dueRulesMs));
    std::printf("  %d + %d due at once, with the alert window: %8.2f ms\n", due, due, qmbench::median(dueControllerMs));
    return 0;
}
