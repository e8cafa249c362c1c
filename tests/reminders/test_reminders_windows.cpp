// The reminders as the user meets them: the tick on the main window's labels, the alert
// window, the power-off countdown through a replaced power-off, and the alerts and
// appointments panels over a real database.
#include "alertspanel.h"
#include "alertwindow.h"
#include "appointmentspanel.h"
#include "clock.h"
#include "countdownwindow.h"
#include "datamodule.h"
#include "datetexts.h"
#include "dbgrid.h"
#include "error.h"
#include "freshdata.h"
#include "nextdialog.h"
#include "recurrence.h"
#include "reminderrules.h"
#include "reminders.h"
#include "testsupport.h"
#include "translations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace qm;

namespace {

// Every fixed clock moment in these tests falls on this day or counts days from it, so dates shown
// in texts such as "5/9/2024" stay the same on every run.
const QDate kToday(2024, 5, 10);
// Builds a moment on the fixed day; for example at(9, 0, 0) is 9:00:00 on 5/10/2024, the moment
// init fixes the clock to.
QDateTime at(int h, int m, int s) { return QDateTime(kToday, QTime(h, m, s)); }

// Never the real one: records what would have happened.
class FakePowerOff : public PowerOff {
public:
    // Stays null unless a test points it somewhere; init points it at the test's log so "power
    // off" lands between the "post" and "quit" entries that the callbacks write.
    QStringList *log = nullptr;
    // Counts each call, refused ones included, because the increment comes before the throw.
    int calls = 0;
    // When set, the call still counts and logs, then throws Error with "Access denied", so a test
    // sees a power-off that was tried and failed.
    bool refuse = false;
    // The order inside is count, log, then maybe throw, which is why a refused row in
    // okPostsThenPowersOff still expects "power off" in the log.
    void powerOff() override
    {
        ++calls;
        if (log)
            *log << QStringLiteral("power off");
        if (refuse)
            throw Error(QStringLiteral("Access denied"));
    }
};

// One of the two panels that keep rows in place, as the tests drive it.
struct InPlacePanel {
    // Owns the panel, so the panel is destroyed when the InPlacePanel value goes out of scope at
    // the end of a test.
    std::unique_ptr<QWidget> panel;
    // The record query the panel edits; tests read its state, modified flag and field texts, and
    // cancel it directly.
    RecordQuery *query = nullptr;
    // The table name, put into SQL by arg() to count or list what the panel stored.
    QString table;
    DBGrid *grid = nullptr;
    QDateEdit *day = nullptr;
    QTimeEdit *time = nullptr;
    // The four buttons both panels have, found by object name in inPlace; search is the panel's
    // Query button and all its All button.
    QPushButton *add = nullptr, *save = nullptr, *search = nullptr, *all = nullptr;
    QWidget *box = nullptr; // the box Save requires: the alert's content, the appointment's person
    // boxColumn is the table column the required box writes to; refusal is the exact message Save
    // gives when that box is empty.
    QString boxColumn, refusal;

    // A real mouse click, so the button's clicked signal runs as it would for the user.
    void click(QPushButton *b) const { QTest::mouseClick(b, Qt::LeftButton); }
    void clickRow(int row) const
    {
        // visualRect is in viewport coordinates, so the click goes to the viewport at the centre
        // of the row's first cell, which selects that row.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
            grid->visualRect(grid->model()->index(row, 0)).center());
    }
    // Joins the date and time pickers into one moment, comparable with the moments given to
    // storeRow or with the fixed clock.
    QDateTime pickers() const { return QDateTime(day->date(), time->time()); }
};

} // namespace

// FreshData gives the tests their data object and database, which init, cleanup and the restart
// test open, close and reopen through its functions.
class RemindersWindowsTest : public QObject, qmtest::FreshData {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // Created anew in each init as children of the window, so resetting the window frees them
    // along with the controller.
    QLabel *timeLabel = nullptr, *Label11 = nullptr, *Label8 = nullptr, *Label9 = nullptr;
    // Kept by value and reset in init; the controller gets its address, and it lives as long as
    // the test object.
    FakePowerOff powerOff;
    // Filled by the post and quit callbacks given to the controller and by FakePowerOff, so one
    // list shows the order of all three.
    QStringList log; // the close and the power-off, in order
    // What the post callback returns; okPostsThenPowersOff sets it false to check that a refused
    // post stops before any power-off.
    bool closeAccepted = true;
    // Parented to the window, so this pointer is left dangling once the window is reset and must
    // be reassigned, as snoozeAcrossARestart does.
    Reminders *reminders = nullptr;

    // Shorthand for the database inside the data object that FreshData opened.
    Database &db() { return data->database; }
    // Returns the first column of each row as text; tests compare whole lists, so row order and
    // count both matter.
    QStringList column(const QString &sql) { return qmtest::firstColumn(db(), sql); }
    // Builds one of the two panels and fills InPlacePanel by aggregate initialisation, so the
    // values must follow the member order: panel, query, table, grid, day, time, add, save,
    // search, all, box, boxColumn, refusal.
    InPlacePanel inPlace(bool alerts)
    {
        InPlacePanel p;
        if (alerts) {
            // The alerts panel is also given the controller, while the appointments panel below
            // takes only the data.
            auto *a = new AlertsPanel(data.get(), reminders);
            p = {std::unique_ptr<QWidget>(a), data->awakeQuery, QStringLiteral("awake"),
                qmtest::child<DBGrid>(a, "DBGrid5"), qmtest::child<QDateEdit>(a, "dt51"),
                qmtest::child<QTimeEdit>(a, "dt52"), qmtest::child<QPushButton>(a, "Button43"),
                qmtest::child<QPushButton>(a, "Button42"), qmtest::child<QPushButton>(a, "Button47"),
                qmtest::child<QPushButton>(a, "Button97"), qmtest::child<QPlainTextEdit>(a, "DBMemo51"),
                QStringLiteral("content"), QStringLiteral("Alert content can't be null!")};
        } else {
            auto *a = new AppointmentsPanel(data.get());
            p = {std::unique_ptr<QWidget>(a), data->appointQuery, QStringLiteral("appointment"),
                qmtest::child<DBGrid>(a, "DBGrid7"), qmtest::child<QDateEdit>(a, "dt71"),
                qmtest::child<QTimeEdit>(a, "dt72"), qmtest::child<QPushButton>(a, "Button57"),
                qmtest::child<QPushButton>(a, "Button60"), qmtest::child<QPushButton>(a, "Button61"),
                qmtest::child<QPushButton>(a, "Button98"), qmtest::child<QLineEdit>(a, "DBEdit71"),
                QStringLiteral("linkman"), QStringLiteral("Appointment object can't be null!")};
        }
        // Without show the grid stays empty, so every test goes through this before clicking rows
        // or reading counts.
        p.panel->show(); // grids read their query once shown
        // The unique_ptr member makes InPlacePanel move-only, and it is returned by move.
        return p;
    }
    // Rows with a person, a moment and a content, in both tables.
    void storeRow(const QString &table, const QDateTime &moment, const QString &text)
    {
        // The awake insert fills the table's three columns by position (date, time, content); the
        // appointment insert names its columns, uses text as both person and content, and sets
        // enable true. Both store date and time through DateTexts so they match what the program
        // itself writes.
        if (table == QLatin1String("awake"))
            db().exec(QStringLiteral("insert into awake values (?, ?, ?)"),
                {DateTexts::dateToText(moment.date()), DateTexts::timeToText(moment.time()), text});
        else
            db().exec(QStringLiteral("insert into appointment (linkman, \"date\", \"time\", content, enable) "
                                     "values (?, ?, ?, ?, true)"),
                {text, DateTexts::dateToText(moment.date()), DateTexts::timeToText(moment.time()), text});
    }
    // Not a slot, so QtTest does not run it; each _data slot that calls it gives its test one
    // "alerts" row and one "appointments" row.
    void panels_data()
    {
        QTest::addColumn<bool>("alerts");
        QTest::newRow("alerts") << true;
        QTest::newRow("appointments") << false;
    }

    // Runs f once the next modal window is up (the tick opens the countdown modally).
    void whenModal(std::function<void()> f)
    {
        // The tick blocks inside the modal countdown window's event loop, and a zero-delay single
        // shot first runs inside that loop; f must close the window, or the tick it was queued
        // before will not return.
        QTimer::singleShot(0, this, [this, f] {
            // The controller's countdown pointer is only set while its window is open, so a null
            // here means the tick opened none.
            if (!reminders->countdownWindow()) {
                QFAIL("no countdown window");
                return;
            }
            // Runs with the countdown still on screen, so f can read its texts and press its
            // buttons.
            f();
        });
    }

private Q_SLOTS:
    // Each test starts at 9:00:00 on the fixed day, with US English texts, a fresh database, new
    // labels, an empty log, a reset power-off and a new controller.
    void init()
    {
        // Fixed before the data opens, so anything that reads the clock during setup sees the same
        // moment.
        Clock::fix(at(9, 0, 0));
        installTranslations({QStringLiteral("en-US")}); // as the program does for English
        openFreshData(qmtest::usEnglish());
        window = std::make_unique<QWidget>();
        timeLabel = new QLabel(window.get());
        Label11 = new QLabel(window.get());
        Label8 = new QLabel(window.get());
        Label9 = new QLabel(window.get());
        log.clear();
        // The assignment also sets log back to null, so the pointer is set again on the next line.
        powerOff = FakePowerOff();
        powerOff.log = &log;
        // A data row may have set it false, so each test starts from true.
        closeAccepted = true;
        // The controller takes the data, a post callback that logs "post" and returns
        // closeAccepted, a quit callback that logs "quit", the window as parent, and the fake
        // power-off.
        reminders = new Reminders(
            data.get(),
            [this] {
                log << QStringLiteral("post");
                return closeAccepted;
            },
            [this] { log << QStringLiteral("quit"); }, window.get(), &powerOff);
        // The labels stand in for the main window's top panel, which shows each line a
        // step ran to its end.
        Label11->setText(countdownText(0));
        // The window is the context object, so this connection is dropped when the window is
        // destroyed in cleanup or in the restart test.
        connect(reminders, &Reminders::ticked, window.get(),
            [this](const TickOutcome &outcome) { showTickIn(outcome, timeLabel, Label11, Label8, Label9); });
    }
    void cleanup()
    {
        // The window goes before the data closes, so nothing parented to it outlives the data it
        // was built on.
        window.reset(); // takes the controller and its windows
        closeFreshData();
        // Each init fixes the clock again, so no test depends on the moment the one before it
        // left.
        Clock::set({});
    }

    // --- The tick and the alert window.

    void tickFillsTheLabelsAndRaisesInOneWindow()
    {
        // Still the text init wrote; no tick has run yet.
        QCOMPARE(Label11->text(), QStringLiteral("0 days"));
        // Dated the day before at 11 PM, so it is already past and the first tick raises it, shown
        // with its date because it is not today's.
        db().exec(QStringLiteral("insert into awake values ('5/9/2024', '11:00:00 PM', 'Pay the rent')"));
        db().exec(QStringLiteral("insert into appointment (linkman, \"date\", \"time\", content, enable) "
                                 "values ('Ann', '5/10/2024', '8:30:00 AM', 'Coffee with Ann', true)"));
        // With this plan as its only row, Label11 changes from "0 days" to the "2 days" checked
        // below after the tick.
        db().exec(QStringLiteral("insert into plan (name, todate) values ('Trip', '5/13/2024')"));
        reminders->tick();
        // The fixed 9:00:00 clock, written in the US English form that init chose.
        QCOMPARE(timeLabel->text(), QStringLiteral("9:00:00 AM"));
        QCOMPARE(Label11->text(), QStringLiteral("2 days"));
        // Counts the one enabled appointment dated today, Ann's at 8:30.
        QCOMPARE(Label8->text(), QStringLiteral("Today you have 1 appointment"));
        QCOMPARE(Label9->text(), QStringLiteral("You have setup some alerts"));
        // The window is created by the controller and kept by it; its text lists the appointment
        // before the alert even though the alert's moment is earlier.
        AlertWindow *w = reminders->alertWindow();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Alert"));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(w->size(), QSize(417, 320));
        // Each item with its time (and its date when not today's), an appointment with whom.
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("strMsg"))->text(),
            QStringLiteral("8:30 AM  Coffee with Ann (with Ann)\n5/9/2024 11:00 PM  Pay the rent\n"));
        // The blink timer runs while the window shows, every 500 ms.
        QVERIFY(w->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
        QCOMPARE(w->findChild<QTimer *>(QStringLiteral("Timer1"))->interval(), 500);

        // The blink flips the picture each half second.
        const bool shown = !w->findChild<QLabel *>(QStringLiteral("Image1"))->isHidden();
        // Called directly rather than waiting for the timer, so the test does not depend on real
        // time passing.
        w->blink();
        QCOMPARE(!w->findChild<QLabel *>(QStringLiteral("Image1"))->isHidden(), !shown);
        w->blink();
        QCOMPARE(!w->findChild<QLabel *>(QStringLiteral("Image1"))->isHidden(), shown);

        // One second later, after both items were raised, the counts on Label8 and Label9 fall to
        // zero while the alert text keeps what it already showed.
        Clock::fix(at(9, 0, 1));
        reminders->tick();
        QCOMPARE(Label8->text(), QStringLiteral("Today you have 0 appointments"));
        QCOMPARE(Label9->text(), QStringLiteral("You didn't setup any alerts"));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("strMsg"))->text(),
            QStringLiteral("8:30 AM  Coffee with Ann (with Ann)\n5/9/2024 11:00 PM  Pay the rent\n")); // nothing new

        // "I see" empties the window; a later item starts a fresh text.
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Button75")), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QVERIFY(!w->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
        QVERIFY(w->alertText().isEmpty());
        // Nothing is due, so an empty window stays hidden.
        reminders->tick();
        QVERIFY(!w->isVisible());
        // Due at 9:00:00 while the clock reads 9:00:01, so the next tick raises it.
        db().exec(QStringLiteral("insert into awake values ('5/10/2024', '9:00:00 AM', 'Call Bob')"));
        reminders->tick();
        QVERIFY(w->isVisible());
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("strMsg"))->text(), QStringLiteral("9:00 AM  Call Bob\n"));
        QVERIFY(ui->ui.messages.isEmpty());
        QVERIFY(ui->ui.errors.isEmpty());
    }

    void alertWindowClosedByItsFrameComesBackAtTheNextTick()
    {
        // Due at 8:00 with the clock at 9:00, so the first tick raises it.
        db().exec(QStringLiteral("insert into awake values ('5/10/2024', '8:00:00 AM', 'Stand up')"));
        reminders->tick();
        AlertWindow *w = reminders->alertWindow();
        QVERIFY(w->isVisible());
        w->close();
        QVERIFY(!w->isVisible());
        reminders->tick();
        // Shown again although nothing new is due, with the kept text.
        QVERIFY(w->isVisible());
        QCOMPARE(w->alertText(), QStringLiteral("8:00 AM  Stand up\n"));
    }

    // Snooze puts off every item the window shows, each to be raised again at its new
    // moment; the window names who and where for the appointment.
    void snoozeWithTwoItemsDueAtOnce()
    {
        // Both rows are written in the ISO form "2024-05-10" and "09:00:00" rather than the US
        // text form, and both are due at 9:00, so one tick raises the two together.
        db().exec(QStringLiteral("insert into appointment (linkman, \"date\", \"time\", place, content, enable) "
                                 "values ('Ann', '2024-05-10', '09:00:00', 'Room 4', 'Budget', true)"));
        db().exec(QStringLiteral("insert into awake values ('2024-05-10', '09:00:00', 'Call Bob')"));
        reminders->tick();
        AlertWindow *w = reminders->alertWindow();
        QVERIFY(w->isVisible());
        auto *label = w->findChild<QLabel *>(QStringLiteral("strMsg"));
        // The place is appended as ", at Room 4"; neither item shows a date, since both are
        // today's.
        QCOMPARE(label->text(), QStringLiteral("9:00 AM  Budget (with Ann, at Room 4)\n9:00 AM  Call Bob\n"));
        auto *snooze = w->findChild<QPushButton *>(QStringLiteral("snoozeButton"));
        QVERIFY(snooze->isEnabled());
        // The button's menu holds four snooze choices, each a QAction found by object name.
        QCOMPARE(snooze->menu()->actions().size(), 4);
        // Snoozed at the fixed 9:00:00, so the items come back at 9:10:00.
        snooze->menu()->findChild<QAction *>(QStringLiteral("snooze1"))->trigger(); // 10 minutes
        QVERIFY(!w->isVisible());
        QVERIFY(w->alertText().isEmpty());
        // Snooze is disabled once the window holds nothing.
        QVERIFY(!snooze->isEnabled());

        // One second before 9:00:00 plus ten minutes, so nothing is raised yet.
        Clock::fix(at(9, 9, 59));
        reminders->tick();
        QVERIFY(!w->isVisible());
        QCOMPARE(Label9->text(), QStringLiteral("You have setup some alerts")); // the alert is a row again
        Clock::fix(at(9, 10, 0));
        // At 9:10:00 exactly, the snoozed items are raised again.
        reminders->tick();
        QVERIFY(w->isVisible());
        // The alert now shows its new 9:10 while the appointment keeps its own 9:00.
        QCOMPARE(label->text(), QStringLiteral("9:00 AM  Budget (with Ann, at Room 4)\n9:10 AM  Call Bob\n"));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Button75")), Qt::LeftButton);
        // Ten minutes after the return, nothing shows, so the snooze did not arm itself again.
        Clock::fix(at(9, 20, 0));
        reminders->tick();
        QVERIFY(!w->isVisible()); // each snooze is raised once
        QVERIFY(ui->ui.errors.isEmpty());
    }

    // A daily alert fires on two days as the clock moves on, and stays in the panel.
    void dailyAlertFiresOnTwoDays()
    {
        // A one-time alert at 9:00 today; the next line gives it a daily rule.
        db().exec(QStringLiteral("insert into awake values ('2024-05-10', '09:00:00', 'Stand up')"));
        // Attaches the rule to the row just inserted, found by lastInsertRowid.
        setRuleOfRow(db(), QStringLiteral("awake"), db().lastInsertRowid(), {QStringLiteral("FREQ=DAILY"), {}});
        AlertsPanel panel(data.get(), reminders);
        panel.show();
        // The panel describes the current alert's rule in words.
        QCOMPARE(qmtest::child<QLabel>(&panel, "repeatWords")->text(), QStringLiteral("Repeats: every day"));
        AlertWindow *w = reminders->alertWindow();
        // For today and then tomorrow, 8:59:59 raises nothing and 9:00:00 raises the alert.
        for (const QDate &day : {kToday, kToday.addDays(1)}) {
            Clock::fix(QDateTime(day, QTime(8, 59, 59)));
            reminders->tick();
            QVERIFY(!w->isVisible());
            Clock::fix(QDateTime(day, QTime(9, 0, 0)));
            reminders->tick();
            QVERIFY(w->isVisible());
            QCOMPARE(w->alertText(), QStringLiteral("9:00 AM  Stand up\n"));
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Button75")), Qt::LeftButton);
            // The row stays after firing and its stored date moves on one day: 5/11 after today's
            // firing, 5/12 after tomorrow's.
            QCOMPARE(qmtest::child<DBGrid>(&panel, "DBGrid5")->model()->rowCount(), 1);
            QCOMPARE(column(QStringLiteral("select \"date\" from awake")),
                QStringList{DateTexts::dateToText(day.addDays(1))});
        }
    }

    // Snoozed until tomorrow, the alert comes back after the program was closed and
    // started again.
    void snoozeAcrossARestart()
    {
        // Due at 8:30 today, so it is already past at 9:00 and the first tick raises it.
        db().exec(QStringLiteral("insert into appointment (linkman, \"date\", \"time\", place, content, enable) "
                                 "values ('Ann', '2024-05-10', '08:30:00', '', 'Dentist', true)"));
        reminders->tick();
        // snooze3 moves it to tomorrow at the current 9:00, that is 5/11/2024 9:00:00.
        reminders->alertWindow()
            ->findChild<QPushButton *>(QStringLiteral("snoozeButton"))
            ->menu()
            ->findChild<QAction *>(QStringLiteral("snooze3")) // tomorrow at this time
            ->trigger();
        QVERIFY(!reminders->alertWindow()->isVisible());

        // The program ends: its windows and the database close; a new start opens them.
        window.reset();
        // Closes and opens the same database again, as a new start of the program would.
        reopenData();
        window = std::make_unique<QWidget>();
        // A new controller with do-nothing callbacks; the old one went with the old window, so the
        // snooze can only come back from what the reopened data holds.
        reminders = new Reminders(
            data.get(), [] { return true; }, [] {}, window.get(), &powerOff);
        // One second before the snoozed 9:00 on the next day.
        Clock::fix(QDateTime(kToday.addDays(1), QTime(8, 59, 59)));
        reminders->tick();
        QVERIFY(!reminders->alertWindow()->isVisible());
        Clock::fix(QDateTime(kToday.addDays(1), QTime(9, 0, 0)));
        reminders->tick();
        QVERIFY(reminders->alertWindow()->isVisible());
        // The appointment's own day and time, not the snooze's.
        QCOMPARE(reminders->alertWindow()->alertText(), QStringLiteral("5/10/2024 8:30 AM  Dentist (with Ann)\n"));
    }

    // The repeat dialog through the alerts panel: a new alert takes its rule when saved.
    void repeatChosenForANewAlert()
    {
        // The alerts panel builds its repeat text from the current row; with no rule it reads
        // "does not repeat".
        AlertsPanel panel(data.get(), reminders);
        panel.show();
        auto *words = qmtest::child<QLabel>(&panel, "repeatWords");
        QCOMPARE(words->text(), QStringLiteral("Repeats: does not repeat"));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button43"), Qt::LeftButton); // Add
        // 5/14/2024 is the second Tuesday of May, which the monthly-by-weekday choice below takes
        // as its pattern.
        qmtest::child<QDateEdit>(&panel, "dt51")->setDate(QDate(2024, 5, 14)); // a second Tuesday
        QTest::keyClicks(qmtest::child<QPlainTextEdit>(&panel, "DBMemo51"), QStringLiteral("Board meeting"));
        QString shownWords;
        qmtest::onNextDialog([&](QDialog *d) {
            qmtest::child<QComboBox>(d, "repeatFrequency")->setCurrentIndex(3); // Monthly
            qmtest::child<QRadioButton>(d, "repeatMonthWeekday")->setChecked(true);
            qmtest::child<QRadioButton>(d, "repeatEndCount")->setChecked(true);
            // Ten occurrences are listed once the end is a count of 10.
            qmtest::child<QSpinBox>(d, "repeatCount")->setValue(10);
            auto *list = qmtest::child<QListWidget>(d, "repeatOccurrences");
            QCOMPARE(list->count(), 10);
            // Item 1 is the second occurrence, 2024-06-11, the second Tuesday of June.
            list->item(1)->setCheckState(Qt::Unchecked); // skip June's
            shownWords = qmtest::child<QLabel>(d, "repeatWords")->text();
            d->accept();
        });
        // The repeat button opens the dialog, and onNextDialog's callback runs while it is up,
        // then accepts it.
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "repeatButton"), Qt::LeftButton);
        QCOMPARE(shownWords, QStringLiteral("Repeats: every second Tuesday of the month, 10 times, one date skipped"));
        // The chosen rule is held by the panel until Save; nothing has reached the table yet.
        QCOMPARE(column(QStringLiteral("select count(*) from calendaritem")), QStringList{"0"}); // not saved yet
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button42"), Qt::LeftButton); // Save
        // The stored rule and its excluded dates, joined by a space; the excluded value is built
        // by repeat::exdateValue from June 11 at the panel's time.
        QCOMPARE(column(QStringLiteral("select rrule || ' ' || exdates from calendaritem")),
            QStringList{QStringLiteral("FREQ=MONTHLY;BYDAY=2TU;COUNT=10 ")
                + QString(
                    repeat::exdateValue({QDate(2024, 6, 11), qmtest::child<QTimeEdit>(&panel, "dt52")->time()}))});
        // After the save the panel still shows the rule it stored.
        QCOMPARE(words->text(),
            QStringLiteral("Repeats: every second Tuesday of the month, 10 times, one date skipped"));
    }

    // A row whose date cannot be read is reported once, not at every tick, and does not stop the
    // good row from being raised.
    void unreadableRowIsToldOnceAndErrorsAreNotRepeated()
    {
        // Month 13 and day 45 cannot be read as a date.
        db().exec(QStringLiteral("insert into awake values ('13/45/2024', '8:00:00 AM', 'Broken')"));
        db().exec(QStringLiteral("insert into awake values ('5/10/2024', '8:00:00 AM', 'Works')"));
        reminders->tick();
        reminders->tick();
        // Two ticks, yet one message.
        QCOMPARE(ui->ui.messages.size(), 1);
        QVERIFY(ui->ui.messages.first().contains(QLatin1String("13/45/2024")));
        QCOMPARE(reminders->alertWindow()->alertText(), QStringLiteral("8:00 AM  Works\n"));

        // Without the table, the alert step fails at every tick.
        db().exec(QStringLiteral("drop table awake"));
        for (int i = 0; i < 3; ++i)
            reminders->tick();
        // The failure is reported once, however many ticks fail the same way.
        QCOMPARE(ui->ui.errors.size(), 1); // told once, not every second
        QVERIFY(ui->ui.errors.first().contains(QLatin1String("awake")));
        QCOMPARE(timeLabel->text(), QStringLiteral("9:00:00 AM")); // the steps before it still ran
    }

    // --- The scheduled power-off.

    void setupTakesTheTimesNextComing_data()
    {
        // Each row gives the locale for texts, the clock moment, the time typed into the picker,
        // the moment Setup should arm, and the messages expected.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QTime>("picked");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QStringList>("messages");
        const QLocale us(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany);
        const QDate tomorrow = kToday.addDays(1);
        // At noon, 11:00 has passed, so Setup takes tomorrow at 11:00 and says so in the US form.
        QTest::newRow("past today: tomorrow") << us << at(12, 0, 0) << QTime(11, 0) << QDateTime(tomorrow, QTime(11, 0))
                                              << QStringList{"The computer will be switched off tomorrow at 11:00 AM."};
        // With the German locale at 23:00, 00:30 comes after midnight, so it is tomorrow, written
        // "00:30" in 24-hour form.
        QTest::newRow("23:00 with 00:30: the coming night")
            << de << at(23, 0, 0) << QTime(0, 30) << QDateTime(tomorrow, QTime(0, 30))
            << QStringList{"The computer will be switched off tomorrow at 00:30."};
        // 12:00:30 is still ahead at noon, so it stays today and nothing is said.
        QTest::newRow("later today: today, no message")
            << us << at(12, 0, 0) << QTime(12, 0, 30) << at(12, 0, 30) << QStringList();
    }
    void setupTakesTheTimesNextComing()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDateTime, now);
        QFETCH(QTime, picked);
        QFETCH(QDateTime, moment);
        QFETCH(QStringList, messages);
        // Changes how dates and times are written, so the message text follows the row's locale.
        DateTexts::setLocale(locale);
        Clock::fix(now);
        AlertsPanel panel(data.get(), reminders);
        panel.show(); // grids read their query once shown
        // The cancel button stays disabled until something is armed.
        QVERIFY(!qmtest::child<QPushButton>(&panel, "Button85")->isEnabled());
        // The date part 2001-01-01 does not matter; the moment checked after Setup takes its date
        // from the clock and only this time of day.
        qmtest::child<QDateTimeEdit>(&panel, "DT54")
            ->setDateTime(QDateTime(QDate(2001, 1, 1), picked)); // the user's time of day
        // Setup arms the power-off at the next coming moment with the picked time.
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button84"), Qt::LeftButton);
        // Setup writes the full moment back into the picker.
        QCOMPARE(qmtest::child<QDateTimeEdit>(&panel, "DT54")->dateTime(), moment);
        QCOMPARE(ui->ui.messages, messages);
        QVERIFY(qmtest::child<QPushButton>(&panel, "Button85")->isEnabled());
        QVERIFY(reminders->shutdownArmed());

        // Nothing until the moment has come.
        Clock::fix(moment);
        // At the moment itself nothing opens; the countdown needs the clock strictly past it.
        reminders->tick();
        QVERIFY(!reminders->countdownWindow());
        QVERIFY(reminders->shutdownArmed());
        // One second past the moment, so the next tick opens the countdown.
        const QDateTime due = moment.addSecs(1);
        Clock::fix(due);

        QString shown;
        bool cancelEnabled = true;
        // Captures by reference, so shown and cancelEnabled are read after the tick returns.
        whenModal([&] {
            CountdownWindow *shut = reminders->countdownWindow();
            shown = shut->windowTitle() + u'|' + shut->findChild<QLabel *>(QStringLiteral("Label1"))->text();
            // Read while the countdown is open, when the panel's cancel button is expected to be
            // disabled.
            cancelEnabled = qmtest::child<QPushButton>(&panel, "Button85")->isEnabled();
            QVERIFY(shut->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
            QTest::mouseClick(shut->findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton); // "Cancel"
        });
        reminders->tick();
        // The window's title and its first count, read while it was open.
        QCOMPARE(shown, QStringLiteral("alert of halt|The computer halts in 10 seconds"));
        QVERIFY(!cancelEnabled);
        QVERIFY(!reminders->countdownWindow()); // destroyed when it closed
        // Cancelling the countdown also disarms the power-off.
        QVERIFY(!reminders->shutdownArmed());
        QCOMPARE(powerOff.calls, 0);
        // Neither the post nor the power-off ran.
        QVERIFY(log.isEmpty());
        // The tick went on after the countdown window closed.
        QCOMPARE(timeLabel->text(), DateTexts::showTime(due.time()));

        // No second countdown unless "Setup" is pressed again.
        Clock::fix(due.addSecs(5));
        // Five seconds later the moment has still passed, yet no second countdown opens without a
        // new Setup.
        reminders->tick();
        QVERIFY(!reminders->countdownWindow());
        QCOMPARE(powerOff.calls, 0);
    }

    // The panel's cancel, pressed before the moment, disarms it, so nothing happens when the
    // moment passes.
    void groupCancelBeforeTheTimeStopsIt()
    {
        Clock::fix(at(12, 0, 0));
        AlertsPanel panel(data.get(), reminders);
        panel.show(); // grids read their query once shown
        qmtest::child<QDateTimeEdit>(&panel, "DT54")->setDateTime(QDateTime(kToday, QTime(12, 30, 0)));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button84"), Qt::LeftButton);
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button85"), Qt::LeftButton);
        // The button stays enabled after being pressed.
        QVERIFY(qmtest::child<QPushButton>(&panel, "Button85")->isEnabled()); // stays enabled
        QVERIFY(!reminders->shutdownArmed());
        // Past 12:30, yet nothing opens.
        Clock::fix(at(12, 30, 1));
        reminders->tick();
        QVERIFY(!reminders->countdownWindow());
        QCOMPARE(powerOff.calls, 0);
    }

    // The picker is changed after Setup: 12:30 is still ahead at noon and stays today; 11:00 has
    // passed and moves to tomorrow.
    void pickerChangedAfterSetupCounts_data()
    {
        QTest::addColumn<QTime>("changed");
        QTest::addColumn<QDateTime>("moment");
        QTest::newRow("earlier today") << QTime(12, 30) << at(12, 30, 0);
        QTest::newRow("already past: tomorrow") << QTime(11, 0) << QDateTime(kToday.addDays(1), QTime(11, 0));
    }
    void pickerChangedAfterSetupCounts()
    {
        QFETCH(QTime, changed);
        QFETCH(QDateTime, moment);
        Clock::fix(at(12, 0, 0));
        AlertsPanel panel(data.get(), reminders);
        panel.show(); // grids read their query once shown
        // Armed first for 13:00, then changed below without a new Setup.
        qmtest::child<QDateTimeEdit>(&panel, "DT54")->setDateTime(QDateTime(kToday, QTime(13, 0, 0)));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button84"), Qt::LeftButton);
        qmtest::child<QDateTimeEdit>(&panel, "DT54")->setTime(changed); // changed by the user, no new "Setup"

        // At the new moment itself the countdown does not open yet.
        Clock::fix(moment);
        reminders->tick(); // not yet
        QVERIFY(reminders->shutdownArmed());
        bool opened = false;
        whenModal([&] {
            opened = true;
            // Closing by the title bar ends the countdown without any power-off.
            reminders->countdownWindow()->close(); // the title-bar button
        });
        Clock::fix(moment.addSecs(1));
        reminders->tick();
        // It opened one second past the changed moment, not at 13:00.
        QVERIFY(opened); // the countdown opened at the changed moment
        QCOMPARE(powerOff.calls, 0);
        QVERIFY(!reminders->countdownWindow());
    }

    // A countdown window on its own, whose callback only counts how often it is performed.
    void countdownWindowCountsAndPowersOff()
    {
        int performed = 0;
        CountdownWindow shut([&] { ++performed; });
        QCOMPARE(shut.windowTitle(), QStringLiteral("alert of halt"));
        QCOMPARE(shut.size(), QSize(282, 191));
        auto *countdownLabel = shut.findChild<QLabel *>(QStringLiteral("Label1"));
        auto *timer = shut.findChild<QTimer *>(QStringLiteral("Timer1"));
        QCOMPARE(countdownLabel->text(), QStringLiteral("The computer halts in 10 seconds"));
        QCOMPARE(shut.findChild<QPushButton *>(QStringLiteral("Button1"))->text(), QStringLiteral("OK"));
        QCOMPARE(shut.findChild<QPushButton *>(QStringLiteral("Button2"))->text(), QStringLiteral("Cancel"));
        // The timer starts when the window is shown, not when it is built.
        QVERIFY(!timer->isActive());
        shut.show();
        QVERIFY(timer->isActive());
        // One count per second.
        QCOMPARE(timer->interval(), 1000);
        QStringList texts;
        for (int second = 1; second <= 9; ++second) {
            // The label read after the n-th tick shows 11 minus n, so the first tick still shows
            // 10.
            shut.tick();
            // section(' ', 4, 4) takes the fifth word: in "The computer halts in 10 seconds" that
            // is "10".
            texts << countdownLabel->text().section(u' ', 4, 4);
        }
        QCOMPARE(texts.join(u','), QStringLiteral("10,9,8,7,6,5,4,3,2"));
        QCOMPARE(performed, 0);
        // The tenth tick shows 1 and performs the callback once.
        shut.tick();
        QCOMPARE(countdownLabel->text(), QStringLiteral("The computer halts in 1 seconds"));
        QCOMPARE(performed, 1);
        // After performing, the window stops its timer and hides.
        QVERIFY(!timer->isActive());
        QVERIFY(!shut.isVisible());
    }

    // Each row gives what the post callback returns, the log expected, and whether the power-off
    // throws.
    void okPostsThenPowersOff_data()
    {
        QTest::addColumn<bool>("closeAccepted");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("refuse");
        // Everything goes through: the post, the power-off, then quit.
        QTest::newRow("accepted: post, power off, then quit")
            << true << QStringList{"post", "power off", "quit"} << false;
        // The post callback returns false, so nothing after it runs.
        QTest::newRow("a post refused: no power-off") << false << QStringList{"post"} << false;
        // The power-off throws, so quit never runs.
        QTest::newRow("power-off refused: no quit") << true << QStringList{"post", "power off"} << true;
    }
    void okPostsThenPowersOff()
    {
        QFETCH(bool, closeAccepted);
        QFETCH(QStringList, expected);
        QFETCH(bool, refuse);
        // this-> is needed because the fetched local of the same name hides the member.
        this->closeAccepted = closeAccepted;
        powerOff.refuse = refuse;
        Clock::fix(at(12, 0, 0));
        AlertsPanel panel(data.get(), reminders);
        panel.show(); // grids read their query once shown
        // 12:00:30 is later today, so the power-off is armed for today, and 12:00:31 is past it.
        qmtest::child<QDateTimeEdit>(&panel, "DT54")->setDateTime(QDateTime(kToday, QTime(12, 0, 30)));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button84"), Qt::LeftButton);
        Clock::fix(at(12, 0, 31));
        whenModal([&] {
            // OK runs the post and power-off path while the tick is still inside the countdown's
            // modal loop.
            QTest::mouseClick(reminders->countdownWindow()->findChild<QPushButton *>(QStringLiteral("Button1")),
                Qt::LeftButton);
        });
        reminders->tick();
        // The log shows how far the path went.
        QCOMPARE(log, expected);
        QVERIFY(!reminders->countdownWindow());
        // After a power-off the tick does nothing more; otherwise it goes on.
        const bool poweredOff = expected.contains(QStringLiteral("quit"));
        // After quit, neither tick writes the time label, so it stays empty; otherwise the tick
        // fills it.
        reminders->tick();
        QCOMPARE(timeLabel->text().isEmpty(), poweredOff);
        // The power-off's Error text is shown as an error only in the refused row.
        QCOMPARE(ui->ui.errors, refuse ? QStringList{"Access denied"} : QStringList());
    }

    // The controller is armed directly with 11:00 while the clock reads noon; a moment already
    // past counts as due at the next tick.
    void refusedPowerOffIsShown()
    {
        powerOff.refuse = true;
        Clock::fix(at(12, 0, 0));
        reminders->armShutdown(at(11, 0, 0));
        // confirm() does what the OK button does.
        whenModal([&] { reminders->countdownWindow()->confirm(); });
        reminders->tick();
        QCOMPARE(ui->ui.errors, QStringList{QStringLiteral("Access denied")});
        reminders->tick(); // the program goes on
        // The tick after the refused power-off still runs and writes the noon time.
        QCOMPARE(timeLabel->text(), QStringLiteral("12:00:00 PM"));
    }

    // --- What the two in-place panels share.

    void savedRowKeepsItsMoment_data() { panels_data(); }
    // Two rows, tomorrow at 8:00 and the day after at 21:15:30, so each row's moment can be told
    // apart in the pickers.
    void savedRowKeepsItsMoment()
    {
        QFETCH(bool, alerts);
        const QDateTime first(kToday.addDays(1), QTime(8, 0)), second(kToday.addDays(2), QTime(21, 15, 30));
        const QString table = alerts ? QStringLiteral("awake") : QStringLiteral("appointment");
        storeRow(table, first, QStringLiteral("Ann"));
        storeRow(table, second, QStringLiteral("Bob"));
        InPlacePanel p = inPlace(alerts);
        QCOMPARE(p.pickers(), first); // the current row's moment, from the start
        // Clicking the second row moves the pickers to its moment.
        p.clickRow(1);
        QCOMPARE(p.pickers(), second);
        QTest::keyClicks(p.box, QStringLiteral("!")); // one character, then Save
        // The Save changes only the box, so both stored moments are expected unchanged.
        p.click(p.save);
        QVERIFY(ui->ui.messages.isEmpty());
        // Both rows keep their first moments.
        QCOMPARE(column(QStringLiteral("select \"date\" || ' ' || \"time\" from %1").arg(table)),
            (QStringList{DateTexts::dateTimeToText(first), DateTexts::dateTimeToText(second)}));
        // Both rows are in the future, so the tick raises nothing.
        reminders->tick();
        QVERIFY(reminders->alertWindow()->alertText().isEmpty());
        p.clickRow(0);
        QCOMPARE(p.pickers(), first);

        // Opening the panel shows the current row's moment; only an empty list shows now.
        p.day->setDate(kToday);
        // The day picker was changed without editing; opening the panel from the menu puts back
        // the current row's moment.
        alerts ? static_cast<AlertsPanel *>(p.panel.get())->openFromMenu()
               : static_cast<AppointmentsPanel *>(p.panel.get())->openFromMenu();
        QCOMPARE(p.pickers(), first);
        // With the table empty, All leaves no row, so the pickers show the fixed 9:00:00.
        db().exec(QStringLiteral("delete from %1").arg(table));
        p.click(p.all);
        QCOMPARE(p.pickers(), at(9, 0, 0));

        // Add writes its moment into the new row, so a row settled by a move keeps it.
        Clock::fix(at(9, 20, 0));
        // With the clock at 9:20, Add puts 9:20 into the pickers and into the new row.
        p.click(p.add);
        QCOMPARE(p.pickers(), at(9, 20, 0));
        QTest::keyClicks(p.box, QStringLiteral("Cy"));
        // All settles the typed row, which is stored in the ISO form with 09:20:00.
        p.click(p.all);
        QCOMPARE(column(QStringLiteral("select \"date\" || ' ' || \"time\" from %1").arg(table)),
            QStringList{QStringLiteral("2024-05-10 09:20:00")});
    }

    void refusedSaveStoresNothing_data() { panels_data(); }
    // The panel's required box is left empty, so Save refuses and the table stays empty.
    void refusedSaveStoresNothing()
    {
        QFETCH(bool, alerts);
        InPlacePanel p = inPlace(alerts);
        p.click(p.add);
        // A change to the picker goes into the row at once, so the query reports it modified.
        p.time->setTime(QTime(11, 0)); // the user's own change goes in at once
        QVERIFY(p.query->modified());
        // Cancelled straight away, the row being added is dropped and the next Add starts clean.
        p.query->cancel();
        p.click(p.add);
        // Save with an empty box gives the panel's refusal message.
        p.click(p.save);
        QCOMPARE(ui->ui.messages, QStringList{p.refusal});
        QCOMPARE(p.query->state(), RecordQuery::Insert); // the row stays for mending
        // Nothing was typed since the second Add, so the row is not modified.
        QVERIFY(!p.query->modified());
        p.click(p.add); // the next Add settles it: unchanged, so dropped
        p.query->cancel();
        // Neither cancelled row nor refused row reached the table.
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from %1").arg(p.table)).toInt(), 0);
    }

    // Each panel with each button that searches, Query or All.
    void searchKeepsTheRowBeingTyped_data()
    {
        QTest::addColumn<bool>("alerts");
        QTest::addColumn<bool>("all");
        QTest::newRow("alerts, Query") << true << false;
        QTest::newRow("alerts, All") << true << true;
        QTest::newRow("appointments, Query") << false << false;
        QTest::newRow("appointments, All") << false << true;
    }
    void searchKeepsTheRowBeingTyped()
    {
        QFETCH(bool, alerts);
        QFETCH(bool, all);
        InPlacePanel p = inPlace(alerts);
        p.click(p.add);
        QTest::keyClicks(p.box, QStringLiteral("kept"));
        // The typed row is stored before the search runs, and the query goes back to browsing.
        p.click(all ? p.all : p.search);
        QCOMPARE(column(QStringLiteral("select %1 from %2").arg(p.boxColumn, p.table)), QStringList{"kept"});
        QCOMPARE(p.query->state(), RecordQuery::Browse);

        // A row the database refuses: its error, and no search.
        db().exec(QStringLiteral("create trigger refuse before insert on %1 "
                                 "begin select raise(abort, 'refused'); end")
                      .arg(p.table));
        // The trigger created above aborts every insert into the table with the message "refused".
        p.click(p.add);
        QTest::keyClicks(p.box, QStringLiteral("refused"));
        p.click(all ? p.all : p.search);
        // The database's message is shown as the error.
        QCOMPARE(ui->ui.errors, QStringList{"refused"});
        // The search does not run, and the row stays in insert state with its text.
        QCOMPARE(p.query->state(), RecordQuery::Insert);
        QCOMPARE(p.query->text(p.boxColumn), QStringLiteral("refused"));
        // The grid shows the stored "kept" row and the pending one.
        QCOMPARE(p.grid->model()->rowCount(), 2);
    }

    // A tick that raises an alert and reopens the panel's query keeps the row the user is typing.
    void tickKeepsTheCaretAndUndoOfTheRowBeingTyped()
    {
        AlertsPanel panel(data.get(), reminders);
        panel.show();
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button43"), Qt::LeftButton);
        QTest::keyClicks(qmtest::child<QPlainTextEdit>(&panel, "DBMemo51"), QStringLiteral("abc"));
        db().exec(QStringLiteral("insert into awake values ('5/10/2024', '8:00:00 AM', 'due')"));
        // The alert at 8:00 is due at 9:00, so this tick raises it.
        reminders->tick(); // raises "due" and reopens the panel's query
        QCOMPARE(reminders->alertWindow()->alertText(), QStringLiteral("8:00 AM  due\n"));
        // Still in insert state after the tick.
        QCOMPARE(data->awakeQuery->state(), RecordQuery::Insert);
        QTest::keyClicks(qmtest::child<QPlainTextEdit>(&panel, "DBMemo51"), QStringLiteral("XYZ"));
        QCOMPARE(qmtest::child<QPlainTextEdit>(&panel, "DBMemo51")->toPlainText(), QStringLiteral("abcXYZ"));
        // Undo is still available, so the editor was not refilled by the tick.
        QVERIFY(qmtest::child<QPlainTextEdit>(&panel, "DBMemo51")->document()->isUndoAvailable());
        // The query's row holds all six typed characters.
        QCOMPARE(data->awakeQuery->text(QStringLiteral("content")), QStringLiteral("abcXYZ"));
    }

    // --- The timed alerts panel.

    void alertsPanelAddAndSave()
    {
        // Adds an alert, shows Save refusing an empty one, then edits and stores the pickers.
        AlertsPanel panel(data.get(), reminders);
        panel.show(); // grids read their query once shown
        QCOMPARE(panel.objectName(), QStringLiteral("Panel5"));
        QVERIFY(panel.findChild<QLabel *>() != nullptr);
        // The new row takes the fixed 9:00:00.
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button43"), Qt::LeftButton); // "Add" at 9:00:00
        QCOMPARE(data->awakeQuery->state(), RecordQuery::Insert);
        QCOMPARE(qmtest::child<QDateEdit>(&panel, "dt51")->date(), kToday);
        // The clock moves to 9:05 before Save, and the stored time below stays the 9:00 from Add.
        Clock::fix(at(9, 5, 0));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button42"), Qt::LeftButton); // "Save" without a content
        QCOMPARE(ui->ui.messages, QStringList{QStringLiteral("Alert content can't be null!")});
        QCOMPARE(data->awakeQuery->state(), RecordQuery::Insert);
        // Nothing is in the table after the refusal.
        QVERIFY(column(QStringLiteral("select content from awake")).isEmpty());

        QTest::keyClicks(qmtest::child<QPlainTextEdit>(&panel, "DBMemo51"), QStringLiteral("Water the plants"));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button42"), Qt::LeftButton);
        // The Save succeeded, so the query is back to browsing.
        QCOMPARE(data->awakeQuery->state(), RecordQuery::Browse);
        // Stored in ISO form, whatever form the pickers show.
        QCOMPARE(column(QStringLiteral("select \"date\" || ' ' || \"time\" || ' ' || content from awake")),
            QStringList{QStringLiteral("2024-05-10 09:00:00 Water the plants")});

        // "Edit" then "Save" stores whatever the pickers show.
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button44"), Qt::LeftButton);
        // In edit state the change goes straight into the row.
        qmtest::child<QTimeEdit>(&panel, "dt52")
            ->setTime(QTime(14, 15, 0)); // the user's change goes into the row at once
        // The row holds the 24-hour text, while displayText gives the US form.
        QCOMPARE(data->awakeQuery->text(QStringLiteral("time")), QStringLiteral("14:15:00"));
        QCOMPARE(data->awakeQuery->displayText(QStringLiteral("time")), QStringLiteral("2:15:00 PM"));
        // Tomorrow, so the stored date becomes 2024-05-11.
        qmtest::child<QDateEdit>(&panel, "dt51")->setDate(kToday.addDays(1));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button42"), Qt::LeftButton);
        QCOMPARE(column(QStringLiteral("select \"date\" || ' ' || \"time\" from awake")),
            QStringList{QStringLiteral("2024-05-11 14:15:00")});

        // Save with nothing pending writes the pickers too.
        qmtest::child<QTimeEdit>(&panel, "dt52")->setTime(QTime(15, 0, 0)); // browsing: not written yet
        // The table still holds 14:15 until Save.
        QCOMPARE(column(QStringLiteral("select \"time\" from awake")), QStringList{QStringLiteral("14:15:00")});
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button42"), Qt::LeftButton);
        // Save with nothing pending stores what the pickers show.
        QCOMPARE(column(QStringLiteral("select \"time\" from awake")), QStringList{QStringLiteral("15:00:00")});

        // The menu's "Timing Alarm" shows the current alert's moment.
        Clock::fix(at(9, 30, 0));
        // Changed to 16:00 before opening from the menu, which puts back the row's 5/11 15:00.
        qmtest::child<QTimeEdit>(&panel, "dt52")->setTime(QTime(16, 0, 0));
        panel.openFromMenu();
        QCOMPARE(qmtest::child<QDateEdit>(&panel, "dt51")->date(), kToday.addDays(1));
        QCOMPARE(qmtest::child<QTimeEdit>(&panel, "dt52")->time(), QTime(15, 0, 0));
        // Opening from the menu leaves the query browsing.
        QCOMPARE(data->awakeQuery->state(), RecordQuery::Browse);
    }

    // An alert saved for 8:00 today, already past at 9:00, is raised at the next tick and drops
    // out of the grid.
    void alertSavedInThePastFiresAndLeavesTheGrid()
    {
        AlertsPanel panel(data.get(), reminders);
        panel.show(); // grids read their query once shown
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button43"), Qt::LeftButton);
        qmtest::child<QTimeEdit>(&panel, "dt52")->setTime(QTime(8, 0, 0));
        QTest::keyClicks(qmtest::child<QPlainTextEdit>(&panel, "DBMemo51"), QStringLiteral("Too late"));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button42"), Qt::LeftButton);
        // Shown in the grid until the tick raises it.
        QCOMPARE(qmtest::child<DBGrid>(&panel, "DBGrid5")->model()->rowCount(), 1);
        reminders->tick();
        // Gone from the grid once raised.
        QCOMPARE(qmtest::child<DBGrid>(&panel, "DBGrid5")->model()->rowCount(), 0);
        QCOMPARE(reminders->alertWindow()->alertText(), QStringLiteral("8:00 AM  Too late\n"));
    }

    // Delete and the date search in the alerts panel, including a day written in two text forms.
    void alertsPanelDeleteAndSearch()
    {
        AlertsPanel panel(data.get(), reminders);
        panel.show(); // grids read their query once shown
        // Delete on an empty table gives a message and asks nothing.
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button45"), Qt::LeftButton);
        QCOMPARE(ui->ui.messages, QStringList{QStringLiteral("No record!")});
        QVERIFY(ui->ui.questions.isEmpty());

        // Three rows, two of them on 5/13, written in two different text forms.
        db().exec(QStringLiteral("insert into awake values ('5/12/2024', '9:00:00 AM', 'A'), "
                                 "('5/13/2024', '9:00:00 AM', 'B'), ('2024-05-13', '10:00:00', 'C')"));
        // All shows the three rows.
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button97"), Qt::LeftButton); // "All"
        QCOMPARE(qmtest::child<DBGrid>(&panel, "DBGrid5")->model()->rowCount(), 3);

        qmtest::child<QDateEdit>(&panel, "dt53")->setDate(QDate(2024, 5, 14)); // a day without alerts; ticks the box
        QVERIFY(qmtest::child<QCheckBox>(&panel, "dt53Check")->isChecked());
        // Query with the ticked date finds nothing on 5/14.
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button47"), Qt::LeftButton);
        QCOMPARE(qmtest::child<DBGrid>(&panel, "DBGrid5")->model()->rowCount(), 0);
        qmtest::child<QDateEdit>(&panel, "dt53")->setDate(QDate(2024, 5, 13)); // the day, however its text is written
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button47"), Qt::LeftButton);
        // Both 5/13 rows are found.
        QCOMPARE(qmtest::child<DBGrid>(&panel, "DBGrid5")->model()->rowCount(), 2);
        // The first found row is the current one.
        QCOMPARE(data->awakeQuery->text(QStringLiteral("content")), QStringLiteral("B"));
        // The ISO-stored row is shown in the US form in the grid.
        QCOMPARE(qmtest::child<DBGrid>(&panel, "DBGrid5")->model()->index(1, 0).data().toString(),
            QStringLiteral("5/13/2024"));
        db().exec(QStringLiteral("delete from awake where content = 'C'"));
        // With C deleted and the date unticked, Query lists A and B.
        qmtest::child<QCheckBox>(&panel, "dt53Check")->setChecked(false);
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button47"), Qt::LeftButton);
        QCOMPARE(qmtest::child<DBGrid>(&panel, "DBGrid5")->model()->rowCount(), 2);

        // With the answer no, the question is asked and nothing is deleted.
        ui->ui.answer = false;
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button45"), Qt::LeftButton);
        QCOMPARE(ui->ui.questions, QStringList{QStringLiteral("Are you sure?")});
        QCOMPARE(column(QStringLiteral("select content from awake")).size(), 2);
        ui->ui.answer = true;
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button45"), Qt::LeftButton);
        // The current row, A, is deleted, leaving B.
        QCOMPARE(column(QStringLiteral("select content from awake")), QStringList{QStringLiteral("B")});
    }

    // --- The appointments panel.

    void appointmentAddChooseSave()
    {
        // Two people in the address book; the reopen lets the lookup see them.
        db().exec(QStringLiteral("insert into linkman (name, kind) values ('Ann Lee', 'other'), ('Bob Ray', 'other')"));
        data->linkmanQuery->reopen();
        AppointmentsPanel panel(data.get());
        panel.show(); // grids read their query once shown
        QCOMPARE(panel.objectName(), QStringLiteral("Panel7"));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button57"), Qt::LeftButton); // "Add" at 9:00:00
        // A new appointment starts with Alert unticked.
        QVERIFY(!qmtest::child<QCheckBox>(&panel, "DBCheckBox1")->isChecked());
        // The clock moves to 9:10, while the stored time below stays the 9:00 from Add.
        Clock::fix(at(9, 10, 0));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button60"), Qt::LeftButton); // no object yet
        // Save with no person gives the refusal message, and the row stays in insert state.
        QCOMPARE(ui->ui.messages, QStringList{QStringLiteral("Appointment object can't be null!")});
        QCOMPARE(data->appointQuery->state(), RecordQuery::Insert);

        // Fills the lookup from the address book's query.
        panel.refreshLookup();
        QCOMPARE(qmtest::child<LookupComboBox>(&panel, "DBLookupComboBox1")->count(), 2);
        QCOMPARE(qmtest::child<LookupComboBox>(&panel, "DBLookupComboBox1")->itemText(1), QStringLiteral("Bob Ray"));
        // Emitted directly, as a choice from the list, which writes the name into the person box.
        qmtest::child<LookupComboBox>(&panel, "DBLookupComboBox1")->activated(1); // chosen from the list
        QCOMPARE(qmtest::child<QLineEdit>(&panel, "DBEdit71")->text(), QStringLiteral("Bob Ray"));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button60"), Qt::LeftButton);
        QCOMPARE(data->appointQuery->state(), RecordQuery::Browse);
        QCOMPARE(column(QStringLiteral("select linkman || ' ' || \"date\" || ' ' || \"time\" || ' ' || enable "
                                       "from appointment")),
            QStringList{QStringLiteral("Bob Ray 2024-05-10 09:00:00 0")});

        // "New" edits the current row; ticking Alert stores true, the pickers are written.
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button58"), Qt::LeftButton);
        // "New" puts the current row into edit state.
        QCOMPARE(data->appointQuery->state(), RecordQuery::Edit);
        // On the box itself: the rest of a wide check box's row is not part of it.
        QTest::mouseClick(qmtest::child<QCheckBox>(&panel, "DBCheckBox1"), Qt::LeftButton, {},
            QPoint(6, qmtest::child<QCheckBox>(&panel, "DBCheckBox1")->height() / 2));
        // The time change is stored by the Save that follows.
        qmtest::child<QTimeEdit>(&panel, "dt72")->setTime(QTime(16, 0, 0));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button60"), Qt::LeftButton);
        QCOMPARE(column(QStringLiteral("select \"time\" || ' ' || enable from appointment")),
            QStringList{QStringLiteral("16:00:00 1")});
        // The ticked box stays ticked after the Save.
        QVERIFY(qmtest::child<QCheckBox>(&panel, "DBCheckBox1")->isChecked());

        // Typed freely instead of chosen.
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button57"), Qt::LeftButton);
        // A name not in the address book is stored as typed.
        QTest::keyClicks(qmtest::child<QLineEdit>(&panel, "DBEdit71"), QStringLiteral("Somebody new"));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button60"), Qt::LeftButton);
        // Two appointments now, both shown in the grid.
        QCOMPARE(column(QStringLiteral("select linkman from appointment")).size(), 2);
        QCOMPARE(qmtest::child<DBGrid>(&panel, "DBGrid7")->model()->rowCount(), 2);
    }

    // The lookup lists what the address book's query currently holds, so the filter on "%Ray%"
    // leaves only Bob Ray.
    void lookupOffersTheAddressBooksCurrentList()
    {
        db().exec(QStringLiteral("insert into linkman (name, kind) values ('Ann Lee', 'other'), ('Bob Ray', 'other')"));
        data->linkmanQuery->requery(QStringLiteral("select * from linkman where name like ?"),
            {QStringLiteral("%Ray%")});
        AppointmentsPanel panel(data.get());
        panel.show(); // grids read their query once shown
        qmtest::child<LookupComboBox>(&panel, "DBLookupComboBox1")->showPopup(); // fills itself as it opens
        // Only the one filtered name.
        QCOMPARE(qmtest::child<LookupComboBox>(&panel, "DBLookupComboBox1")->count(), 1);
        QCOMPARE(qmtest::child<LookupComboBox>(&panel, "DBLookupComboBox1")->itemText(0), QStringLiteral("Bob Ray"));
        qmtest::child<LookupComboBox>(&panel, "DBLookupComboBox1")->hidePopup();
    }

    // Six rows, covering a null person, a quote in a name, and a name with the SQL wildcard
    // characters _ and %.
    void appointmentSearchByPrefixAndDate()
    {
        db().exec(QStringLiteral("insert into appointment (linkman, \"date\", \"time\", enable) values "
                                 "('Ann Lee', '5/10/2024', '9:00:00 AM', 0), ('Joanna', '5/10/2024', '9:00:00 AM', 0), "
                                 "('Annette', '5/11/2024', '9:00:00 AM', 0), (null, '5/10/2024', '9:00:00 AM', 0), "
                                 "('O''Neil', '5/10/2024', '9:00:00 AM', 0), ('A_B%C', '2024-05-11', '10:00:00', 0)"));
        AppointmentsPanel panel(data.get());
        panel.show(); // grids read their query once shown
        // Joins the first grid column of every row with commas, in grid order.
        const auto found = [&] {
            QStringList out;
            for (int r = 0; r < qmtest::child<DBGrid>(&panel, "DBGrid7")->model()->rowCount(); ++r)
                out << qmtest::child<DBGrid>(&panel, "DBGrid7")->model()->index(r, 0).data().toString();
            return out.join(u',');
        };
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button61"),
            Qt::LeftButton); // empty text, no date: everyone with a person
        // The row with a null person is left out.
        QCOMPARE(found(), QStringLiteral("Ann Lee,Joanna,Annette,O'Neil,A_B%C"));
        QTest::keyClicks(qmtest::child<QLineEdit>(&panel, "Edit71"), QStringLiteral("ann"));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button61"), Qt::LeftButton);
        QCOMPARE(found(), QStringLiteral("Ann Lee,Annette")); // by prefix, not "Joanna"
        // "ann" with the day 5/11 leaves only Annette.
        qmtest::child<QDateEdit>(&panel, "dt73")->setDate(QDate(2024, 5, 11));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button61"), Qt::LeftButton);
        QCOMPARE(found(), QStringLiteral("Annette"));
        // With no text, the day alone finds Annette and A_B%C, stored in two text forms.
        qmtest::child<QLineEdit>(&panel, "Edit71")->clear(); // the day, however its text is written
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button61"), Qt::LeftButton);
        QCOMPARE(found(), QStringLiteral("Annette,A_B%C"));
        // Searched as plain text and without regard to case, "a_b%" matches only A_B%C.
        qmtest::child<QLineEdit>(&panel, "Edit71")->setText(QStringLiteral("a_b%")); // taken literally
        qmtest::child<QCheckBox>(&panel, "dt73Check")->setChecked(false);
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button61"), Qt::LeftButton);
        QCOMPARE(found(), QStringLiteral("A_B%C"));
        // If "_" were a wildcard, "a_" would also match Ann Lee and Annette; taken literally, it
        // matches only A_B%C.
        qmtest::child<QLineEdit>(&panel, "Edit71")->setText(QStringLiteral("a_"));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button61"), Qt::LeftButton);
        QCOMPARE(found(), QStringLiteral("A_B%C"));
        qmtest::child<QLineEdit>(&panel, "Edit71")->setText(QStringLiteral("O'N")); // a quote is just a character
        qmtest::child<QCheckBox>(&panel, "dt73Check")->setChecked(false);
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button61"), Qt::LeftButton);
        QCOMPARE(found(), QStringLiteral("O'Neil"));
        // No search above gave an error.
        QVERIFY(ui->ui.errors.isEmpty());
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button98"), Qt::LeftButton); // "All"
        // All lists the six rows, the null person included.
        QCOMPARE(qmtest::child<DBGrid>(&panel, "DBGrid7")->model()->rowCount(), 6);

        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button56"), Qt::LeftButton); // "Next"
        // Next moves the current record from 0 to 1.
        QCOMPARE(data->appointQuery->recNo(), 1);
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button55"), Qt::LeftButton); // "Prior"
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button55"),
            Qt::LeftButton); // at the start: nothing happens
        // Two Priors from 1 stop at the first record, 0.
        QCOMPARE(data->appointQuery->recNo(), 0);
    }

    // Delete in the appointments panel: a message when there are no rows, and a question before
    // deleting.
    void appointmentDelete()
    {
        AppointmentsPanel panel(data.get());
        panel.show(); // grids read their query once shown
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button59"), Qt::LeftButton);
        // Its message differs from the alerts panel's "No record!".
        QCOMPARE(ui->ui.messages, QStringList{QStringLiteral("No records!")});
        QVERIFY(ui->ui.questions.isEmpty());
        db().exec(QStringLiteral("insert into appointment (linkman) values ('Ann')"));
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button98"), Qt::LeftButton);
        ui->ui.answer = false;
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button59"), Qt::LeftButton);
        // The question, with its escaped character, checked exactly.
        QCOMPARE(ui->ui.questions, QStringList{QStringLiteral("Are you sure\uFF1F")});
        QCOMPARE(column(QStringLiteral("select linkman from appointment")).size(), 1);
        ui->ui.answer = true;
        QTest::mouseClick(qmtest::child<QPushButton>(&panel, "Button59"), Qt::LeftButton);
        // The one row is gone after a yes.
        QVERIFY(column(QStringLiteral("select linkman from appointment")).isEmpty());
    }
};

// Builds main, which creates the application object the widgets need and runs each private slot,
// with init before and cleanup after each one.
QTEST_MAIN(RemindersWindowsTest)
#include "test_reminders_windows.moc"
