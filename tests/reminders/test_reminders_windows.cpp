// The reminders as the user meets them: the tick on the main window's labels, the alert
// window, the power-off countdown through a replaced power-off, and the alerts and
// appointments panels over a real database.
#include "alertspanel.h"
#include "appointmentspanel.h"
#include "awoke.h"
#include "clock.h"
#include "datamodule.h"
#include "datetexts.h"
#include "error.h"
#include "recordgridmodel.h"
#include "reminders.h"
#include "shut.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace qm;

namespace {

const QDate kToday(2024, 5, 10);
QDateTime at(int h, int m, int s) { return QDateTime(kToday, QTime(h, m, s)); }

// Never the real one: records what would have happened.
class FakePowerOff : public PowerOff {
public:
    QStringList *log = nullptr;
    int calls = 0;
    bool refuse = false;
    void powerOff() override
    {
        ++calls;
        if (log)
            *log << QStringLiteral("power off");
        if (refuse)
            throw Error(QStringLiteral("Access denied"));
    }
};

} // namespace

class RemindersWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<qmtest::TempProgramFolder> folder;
    std::unique_ptr<qmtest::ScopedUi> ui;
    std::unique_ptr<TDataM> data;
    std::unique_ptr<QWidget> window;
    QLabel *timeLabel = nullptr, *Label11 = nullptr, *Label8 = nullptr, *Label9 = nullptr;
    FakePowerOff powerOff;
    QStringList log; // the close and the power-off, in order
    bool closeAccepted = true;
    Reminders *reminders = nullptr;

    Database &db() { return data->ADOConnection1; }
    QStringList column(const QString &sql)
    {
        QStringList out;
        RecordQuery q(&db(), QStringLiteral("check"));
        q.requery(sql);
        for (q.first(); !q.eof(); q.next())
            out << q.text(q.fieldName(0));
        return out;
    }
    // Runs f once the next modal window is up (the tick opens the countdown modally).
    void whenModal(std::function<void()> f)
    {
        QTimer::singleShot(0, this, [this, f] {
            if (!reminders->frmShut()) {
                QFAIL("no countdown window");
                return;
            }
            f();
        });
    }

private Q_SLOTS:
    void init()
    {
        DateTexts::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        Clock::fix(at(9, 0, 0));
        folder = std::make_unique<qmtest::TempProgramFolder>();
        ui = std::make_unique<qmtest::ScopedUi>();
        data = std::make_unique<TDataM>();
        window = std::make_unique<QWidget>();
        timeLabel = new QLabel(window.get());
        Label11 = new QLabel(window.get());
        Label8 = new QLabel(window.get());
        Label9 = new QLabel(window.get());
        log.clear();
        powerOff = FakePowerOff();
        powerOff.log = &log;
        closeAccepted = true;
        reminders = new Reminders(
            data.get(), timeLabel, Label11, Label8, Label9,
            [this] {
                log << QStringLiteral("close");
                return closeAccepted;
            },
            window.get(), &powerOff);
    }
    void cleanup()
    {
        window.reset(); // takes the controller and its windows
        data.reset();
        ui.reset();
        folder.reset();
        Clock::set({});
        DateTexts::resetLocale();
    }

    // --- The tick and the alert window.

    void tickFillsTheLabelsAndRaisesInOneWindow()
    {
        QCOMPARE(Label11->text(), QStringLiteral("0 days"));
        db().exec(QStringLiteral("insert into awake values ('5/9/2024', '11:00:00 PM', 'Pay the rent')"));
        db().exec(QStringLiteral("insert into appointment (linkman, \"date\", \"time\", content, enable) "
                                 "values ('Ann', '5/10/2024', '8:30:00 AM', 'Coffee with Ann', true)"));
        db().exec(QStringLiteral("insert into plan (name, todate) values ('Trip', '5/13/2024')"));
        reminders->tick();
        QCOMPARE(timeLabel->text(), QStringLiteral("9:00:00 AM"));
        QCOMPARE(Label11->text(), QStringLiteral("2 days"));
        QCOMPARE(Label8->text(), QStringLiteral("Today you have 1 appointments"));
        QCOMPARE(Label9->text(), QStringLiteral("You have setup some alerts"));
        Tfrmawoke *w = reminders->frmawoke();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Alert"));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(w->size(), QSize(417, 320));
        QCOMPARE(w->strMsg->text(), QStringLiteral("Coffee with Ann\nPay the rent\n"));
        QVERIFY(w->Timer1->isActive());
        QCOMPARE(w->Timer1->interval(), 500);

        // The blink flips the picture each half second.
        const bool shown = !w->Image1->isHidden();
        w->Timer1Timer();
        QCOMPARE(!w->Image1->isHidden(), !shown);
        w->Timer1Timer();
        QCOMPARE(!w->Image1->isHidden(), shown);

        Clock::fix(at(9, 0, 1));
        reminders->tick();
        QCOMPARE(Label8->text(), QStringLiteral("Today you have 0 appointments"));
        QCOMPARE(Label9->text(), QStringLiteral("You didn't setup any alerts"));
        QCOMPARE(w->strMsg->text(), QStringLiteral("Coffee with Ann\nPay the rent\n")); // nothing new

        // "I see" empties the window; a later item starts a fresh text.
        QTest::mouseClick(w->Button75, Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QVERIFY(!w->Timer1->isActive());
        QVERIFY(w->alertText().isEmpty());
        reminders->tick();
        QVERIFY(!w->isVisible());
        db().exec(QStringLiteral("insert into awake values ('5/10/2024', '9:00:00 AM', 'Call Bob')"));
        reminders->tick();
        QVERIFY(w->isVisible());
        QCOMPARE(w->strMsg->text(), QStringLiteral("Call Bob\n"));
        QVERIFY(ui->ui.messages.isEmpty());
        QVERIFY(ui->ui.errors.isEmpty());
    }

    void alertWindowClosedByItsFrameComesBackAtTheNextTick()
    {
        db().exec(QStringLiteral("insert into awake values ('5/10/2024', '8:00:00 AM', 'Stand up')"));
        reminders->tick();
        Tfrmawoke *w = reminders->frmawoke();
        QVERIFY(w->isVisible());
        w->close();
        QVERIFY(!w->isVisible());
        reminders->tick();
        QVERIFY(w->isVisible());
        QCOMPARE(w->alertText(), QStringLiteral("Stand up\n"));
    }

    void unreadableRowIsToldOnceAndErrorsAreNotRepeated()
    {
        db().exec(QStringLiteral("insert into awake values ('13/45/2024', '8:00:00 AM', 'Broken')"));
        db().exec(QStringLiteral("insert into awake values ('5/10/2024', '8:00:00 AM', 'Works')"));
        reminders->tick();
        reminders->tick();
        QCOMPARE(ui->ui.messages.size(), 1);
        QVERIFY(ui->ui.messages.first().contains(QLatin1String("13/45/2024")));
        QCOMPARE(reminders->frmawoke()->alertText(), QStringLiteral("Works\n"));

        db().exec(QStringLiteral("drop table awake"));
        for (int i = 0; i < 3; ++i)
            reminders->tick();
        QCOMPARE(ui->ui.errors.size(), 1); // told once, not every second
        QVERIFY(ui->ui.errors.first().contains(QLatin1String("awake")));
        QCOMPARE(timeLabel->text(), QStringLiteral("9:00:00 AM")); // the steps before it still ran
    }

    void labelClicksAskForTheirPanels()
    {
        QSignalSpy plan(reminders, &Reminders::planLabelClicked);
        QSignalSpy appointments(reminders, &Reminders::appointmentsLabelClicked);
        QSignalSpy alerts(reminders, &Reminders::alertsLabelClicked);
        window->show();
        QTest::mouseClick(Label11, Qt::LeftButton);
        QTest::mouseClick(Label8, Qt::LeftButton);
        QTest::mouseClick(Label9, Qt::LeftButton);
        QTest::mouseClick(Label9, Qt::LeftButton);
        QCOMPARE(plan.count(), 1);
        QCOMPARE(appointments.count(), 1);
        QCOMPARE(alerts.count(), 2);
    }

    // --- The scheduled power-off.

    void setupWithATimePastOpensTheCountdownAtTheNextTick()
    {
        Clock::fix(at(12, 0, 0));
        AlertsPanel panel(data.get(), reminders);
        panel.show(); // grids read their query once shown
        QVERIFY(!panel.Button85->isEnabled());
        panel.DT54->setDateTime(QDateTime(QDate(2001, 1, 1), QTime(11, 0, 0))); // the user's time of day
        QTest::mouseClick(panel.Button84, Qt::LeftButton);
        QCOMPARE(panel.DT54->dateTime(), at(11, 0, 0)); // today's date, the chosen time
        QVERIFY(panel.Button85->isEnabled());
        QVERIFY(reminders->shutdownArmed());

        QString shown;
        bool cancelEnabled = true;
        whenModal([&] {
            TfrmShut *shut = reminders->frmShut();
            shown = shut->windowTitle() + u'|' + shut->Label1->text();
            cancelEnabled = panel.Button85->isEnabled();
            QVERIFY(shut->Timer1->isActive());
            QTest::mouseClick(shut->Button2, Qt::LeftButton); // "Cancel"
        });
        reminders->tick();
        QCOMPARE(shown, QStringLiteral("alert of halt|The computer halts in 10 seconds"));
        QVERIFY(!cancelEnabled);
        QVERIFY(!reminders->frmShut()); // destroyed when it closed
        QVERIFY(!reminders->shutdownArmed());
        QCOMPARE(powerOff.calls, 0);
        QVERIFY(log.isEmpty());
        // The tick went on after the countdown window closed.
        QCOMPARE(timeLabel->text(), QStringLiteral("12:00:00 PM"));

        // No second countdown unless "Setup" is pressed again.
        Clock::fix(at(12, 0, 5));
        reminders->tick();
        QVERIFY(!reminders->frmShut());
        QCOMPARE(powerOff.calls, 0);
    }

    void groupCancelBeforeTheTimeStopsIt()
    {
        Clock::fix(at(12, 0, 0));
        AlertsPanel panel(data.get(), reminders);
        panel.show(); // grids read their query once shown
        panel.DT54->setDateTime(QDateTime(kToday, QTime(12, 30, 0)));
        QTest::mouseClick(panel.Button84, Qt::LeftButton);
        QTest::mouseClick(panel.Button85, Qt::LeftButton);
        QVERIFY(panel.Button85->isEnabled()); // stays enabled
        QVERIFY(!reminders->shutdownArmed());
        Clock::fix(at(12, 30, 1));
        reminders->tick();
        QVERIFY(!reminders->frmShut());
        QCOMPARE(powerOff.calls, 0);
    }

    void pickerChangedAfterSetupCounts()
    {
        Clock::fix(at(12, 0, 0));
        AlertsPanel panel(data.get(), reminders);
        panel.show(); // grids read their query once shown
        panel.DT54->setDateTime(QDateTime(kToday, QTime(13, 0, 0)));
        QTest::mouseClick(panel.Button84, Qt::LeftButton);
        panel.DT54->setTime(QTime(11, 0, 0)); // changed by the user, no new "Setup"
        whenModal([&] { reminders->frmShut()->close(); }); // the title-bar button
        reminders->tick();
        QCOMPARE(powerOff.calls, 0);
        QVERIFY(!reminders->frmShut());
    }

    void countdownWindowCountsAndPowersOff()
    {
        int performed = 0;
        TfrmShut shut([&] { ++performed; });
        QCOMPARE(shut.windowTitle(), QStringLiteral("alert of halt"));
        QCOMPARE(shut.size(), QSize(282, 191));
        QCOMPARE(shut.Label1->text(), QStringLiteral("The computer halts in 10 seconds"));
        QCOMPARE(shut.Button1->text(), QStringLiteral("OK"));
        QCOMPARE(shut.Button2->text(), QStringLiteral("Cancel"));
        QVERIFY(!shut.Timer1->isActive());
        shut.show();
        QVERIFY(shut.Timer1->isActive());
        QCOMPARE(shut.Timer1->interval(), 1000);
        QStringList texts;
        for (int second = 1; second <= 9; ++second) {
            shut.Timer1Timer();
            texts << shut.Label1->text().section(u' ', 4, 4);
        }
        QCOMPARE(texts.join(u','), QStringLiteral("10,9,8,7,6,5,4,3,2"));
        QCOMPARE(performed, 0);
        shut.Timer1Timer();
        QCOMPARE(shut.Label1->text(), QStringLiteral("The computer halts in 1 seconds"));
        QCOMPARE(performed, 1);
        QVERIFY(!shut.Timer1->isActive());
        QVERIFY(!shut.isVisible());
    }

    void okPostsThenPowersOff_data()
    {
        QTest::addColumn<bool>("closeAccepted");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("close accepted") << true << QStringList{QStringLiteral("close"), QStringLiteral("power off")};
        QTest::newRow("close refused: a post failed") << false << QStringList{QStringLiteral("close")};
    }
    void okPostsThenPowersOff()
    {
        QFETCH(bool, closeAccepted);
        QFETCH(QStringList, expected);
        this->closeAccepted = closeAccepted;
        Clock::fix(at(12, 0, 0));
        AlertsPanel panel(data.get(), reminders);
        panel.show(); // grids read their query once shown
        panel.DT54->setDateTime(QDateTime(kToday, QTime(11, 59, 0)));
        QTest::mouseClick(panel.Button84, Qt::LeftButton);
        whenModal([&] { QTest::mouseClick(reminders->frmShut()->Button1, Qt::LeftButton); });
        reminders->tick();
        QCOMPARE(log, expected);
        QVERIFY(!reminders->frmShut());
        // After a power-off the tick does nothing more; otherwise it goes on.
        reminders->tick();
        QCOMPARE(timeLabel->text().isEmpty(), closeAccepted);
    }

    void refusedPowerOffIsShown()
    {
        powerOff.refuse = true;
        Clock::fix(at(12, 0, 0));
        reminders->armShutdown(at(11, 0, 0));
        whenModal([&] { reminders->frmShut()->Button1Click(); });
        reminders->tick();
        QCOMPARE(ui->ui.errors, QStringList{QStringLiteral("Access denied")});
        reminders->tick(); // the program goes on
        QCOMPARE(timeLabel->text(), QStringLiteral("12:00:00 PM"));
    }

    // --- The timed alerts panel.

    void alertsPanelAddAndSave()
    {
        AlertsPanel panel(data.get(), reminders);
        panel.show(); // grids read their query once shown
        QCOMPARE(panel.objectName(), QStringLiteral("Panel5"));
        QVERIFY(panel.findChild<QLabel *>() != nullptr);
        QTest::mouseClick(panel.Button43, Qt::LeftButton); // "Add" at 9:00:00
        QCOMPARE(data->awakeQuery->state(), RecordQuery::Insert);
        QCOMPARE(panel.dt51->date(), kToday);
        Clock::fix(at(9, 5, 0));
        QTest::mouseClick(panel.Button42, Qt::LeftButton); // "Save" without a content
        QCOMPARE(ui->ui.messages, QStringList{QStringLiteral("Alert content can't be null!")});
        QCOMPARE(data->awakeQuery->state(), RecordQuery::Insert);
        QVERIFY(column(QStringLiteral("select content from awake")).isEmpty());

        QTest::keyClicks(panel.DBMemo51, QStringLiteral("Water the plants"));
        QTest::mouseClick(panel.Button42, Qt::LeftButton);
        QCOMPARE(data->awakeQuery->state(), RecordQuery::Browse);
        QCOMPARE(column(QStringLiteral("select \"date\" || ' ' || \"time\" || ' ' || content from awake")),
            QStringList{QStringLiteral("2024-05-10 09:00:00 Water the plants")});

        // "Edit" then "Save" stores whatever the pickers show.
        QTest::mouseClick(panel.Button44, Qt::LeftButton);
        panel.dt52->setTime(QTime(14, 15, 0)); // the user's change goes into the row at once
        QCOMPARE(data->awakeQuery->text(QStringLiteral("time")), QStringLiteral("14:15:00"));
        QCOMPARE(data->awakeQuery->displayText(QStringLiteral("time")), QStringLiteral("2:15:00 PM"));
        panel.dt51->setDate(kToday.addDays(1));
        QTest::mouseClick(panel.Button42, Qt::LeftButton);
        QCOMPARE(column(QStringLiteral("select \"date\" || ' ' || \"time\" from awake")),
            QStringList{QStringLiteral("2024-05-11 14:15:00")});

        // Save with nothing pending writes the pickers too.
        panel.dt52->setTime(QTime(15, 0, 0)); // browsing: not written yet
        QCOMPARE(column(QStringLiteral("select \"time\" from awake")), QStringList{QStringLiteral("14:15:00")});
        QTest::mouseClick(panel.Button42, Qt::LeftButton);
        QCOMPARE(column(QStringLiteral("select \"time\" from awake")), QStringList{QStringLiteral("15:00:00")});

        // The menu's "Timing Alarm" sets the pickers to today and now.
        Clock::fix(at(9, 30, 0));
        panel.openFromMenu();
        QCOMPARE(panel.dt51->date(), kToday);
        QCOMPARE(panel.dt52->time(), QTime(9, 30, 0));
        QCOMPARE(data->awakeQuery->state(), RecordQuery::Browse);
    }

    void alertSavedInThePastFiresAndLeavesTheGrid()
    {
        AlertsPanel panel(data.get(), reminders);
        panel.show(); // grids read their query once shown
        QTest::mouseClick(panel.Button43, Qt::LeftButton);
        panel.dt52->setTime(QTime(8, 0, 0));
        QTest::keyClicks(panel.DBMemo51, QStringLiteral("Too late"));
        QTest::mouseClick(panel.Button42, Qt::LeftButton);
        QCOMPARE(panel.DBGrid5->model()->rowCount(), 1);
        reminders->tick();
        QCOMPARE(panel.DBGrid5->model()->rowCount(), 0);
        QCOMPARE(reminders->frmawoke()->alertText(), QStringLiteral("Too late\n"));
    }

    void alertsPanelDeleteAndSearch()
    {
        AlertsPanel panel(data.get(), reminders);
        panel.show(); // grids read their query once shown
        QTest::mouseClick(panel.Button45, Qt::LeftButton);
        QCOMPARE(ui->ui.messages, QStringList{QStringLiteral("No record!")});
        QVERIFY(ui->ui.questions.isEmpty());

        db().exec(QStringLiteral("insert into awake values ('5/12/2024', '9:00:00 AM', 'A'), "
                                 "('5/13/2024', '9:00:00 AM', 'B'), ('2024-05-13', '10:00:00', 'C')"));
        QTest::mouseClick(panel.Button97, Qt::LeftButton); // "All"
        QCOMPARE(panel.DBGrid5->model()->rowCount(), 3);

        panel.dt53->setDate(QDate(2024, 5, 14)); // a day without alerts; ticks the box
        QVERIFY(panel.dt53Check->isChecked());
        QTest::mouseClick(panel.Button47, Qt::LeftButton);
        QCOMPARE(panel.DBGrid5->model()->rowCount(), 0);
        panel.dt53->setDate(QDate(2024, 5, 13)); // the day, however its text is written
        QTest::mouseClick(panel.Button47, Qt::LeftButton);
        QCOMPARE(panel.DBGrid5->model()->rowCount(), 2);
        QCOMPARE(data->awakeQuery->text(QStringLiteral("content")), QStringLiteral("B"));
        QCOMPARE(panel.DBGrid5->model()->index(1, 0).data().toString(), QStringLiteral("5/13/2024"));
        db().exec(QStringLiteral("delete from awake where content = 'C'"));
        panel.dt53Check->setChecked(false);
        QTest::mouseClick(panel.Button47, Qt::LeftButton);
        QCOMPARE(panel.DBGrid5->model()->rowCount(), 2);

        ui->ui.answer = false;
        QTest::mouseClick(panel.Button45, Qt::LeftButton);
        QCOMPARE(ui->ui.questions, QStringList{QStringLiteral("Are you sure?")});
        QCOMPARE(column(QStringLiteral("select content from awake")).size(), 2);
        ui->ui.answer = true;
        QTest::mouseClick(panel.Button45, Qt::LeftButton);
        QCOMPARE(column(QStringLiteral("select content from awake")), QStringList{QStringLiteral("B")});
    }

    // --- The appointments panel.

    void appointmentAddChooseSave()
    {
        db().exec(QStringLiteral("insert into linkman (name, kind) values ('Ann Lee', 'other'), ('Bob Ray', 'other')"));
        data->linkmanQuery->reopen();
        AppointmentsPanel panel(data.get());
        panel.show(); // grids read their query once shown
        QCOMPARE(panel.objectName(), QStringLiteral("Panel7"));
        QTest::mouseClick(panel.Button57, Qt::LeftButton); // "Add" at 9:00:00
        QVERIFY(!panel.DBCheckBox1->isChecked());
        Clock::fix(at(9, 10, 0));
        QTest::mouseClick(panel.Button60, Qt::LeftButton); // no object yet
        QCOMPARE(ui->ui.messages, QStringList{QStringLiteral("Appointment object can't be null!")});
        QCOMPARE(data->appointQuery->state(), RecordQuery::Insert);

        panel.refreshLookup();
        QCOMPARE(panel.DBLookupComboBox1->count(), 2);
        QCOMPARE(panel.DBLookupComboBox1->itemText(1), QStringLiteral("Bob Ray"));
        panel.DBLookupComboBox1->activated(1); // chosen from the list
        QCOMPARE(panel.DBEdit71->text(), QStringLiteral("Bob Ray"));
        QTest::mouseClick(panel.Button60, Qt::LeftButton);
        QCOMPARE(data->appointQuery->state(), RecordQuery::Browse);
        QCOMPARE(column(QStringLiteral("select linkman || ' ' || \"date\" || ' ' || \"time\" || ' ' || enable "
                                       "from appointment")),
            QStringList{QStringLiteral("Bob Ray 2024-05-10 09:00:00 0")});

        // "New" edits the current row; ticking Alert stores true, the pickers are written.
        QTest::mouseClick(panel.Button58, Qt::LeftButton);
        QCOMPARE(data->appointQuery->state(), RecordQuery::Edit);
        // On the box itself: the rest of a wide check box's row is not part of it.
        QTest::mouseClick(panel.DBCheckBox1, Qt::LeftButton, {}, QPoint(6, panel.DBCheckBox1->height() / 2));
        panel.dt72->setTime(QTime(16, 0, 0));
        QTest::mouseClick(panel.Button60, Qt::LeftButton);
        QCOMPARE(column(QStringLiteral("select \"time\" || ' ' || enable from appointment")),
            QStringList{QStringLiteral("16:00:00 1")});
        QVERIFY(panel.DBCheckBox1->isChecked());

        // Typed freely instead of chosen.
        QTest::mouseClick(panel.Button57, Qt::LeftButton);
        QTest::keyClicks(panel.DBEdit71, QStringLiteral("Somebody new"));
        QTest::mouseClick(panel.Button60, Qt::LeftButton);
        QCOMPARE(column(QStringLiteral("select linkman from appointment")).size(), 2);
        QCOMPARE(panel.DBGrid7->model()->rowCount(), 2);
    }

    void lookupOffersTheAddressBooksCurrentList()
    {
        db().exec(QStringLiteral("insert into linkman (name, kind) values ('Ann Lee', 'other'), ('Bob Ray', 'other')"));
        data->linkmanQuery->requery(QStringLiteral("select * from linkman where name like ?"),
            {QStringLiteral("%Ray%")});
        AppointmentsPanel panel(data.get());
        panel.show(); // grids read their query once shown
        panel.DBLookupComboBox1->showPopup(); // fills itself as it opens
        QCOMPARE(panel.DBLookupComboBox1->count(), 1);
        QCOMPARE(panel.DBLookupComboBox1->itemText(0), QStringLiteral("Bob Ray"));
        panel.DBLookupComboBox1->hidePopup();
    }

    void appointmentSearchByPrefixAndDate()
    {
        db().exec(QStringLiteral("insert into appointment (linkman, \"date\", \"time\", enable) values "
                                 "('Ann Lee', '5/10/2024', '9:00:00 AM', 0), ('Joanna', '5/10/2024', '9:00:00 AM', 0), "
                                 "('Annette', '5/11/2024', '9:00:00 AM', 0), (null, '5/10/2024', '9:00:00 AM', 0), "
                                 "('O''Neil', '5/10/2024', '9:00:00 AM', 0), ('A_B%C', '2024-05-11', '10:00:00', 0)"));
        AppointmentsPanel panel(data.get());
        panel.show(); // grids read their query once shown
        const auto found = [&] {
            QStringList out;
            for (int r = 0; r < panel.DBGrid7->model()->rowCount(); ++r)
                out << panel.DBGrid7->model()->index(r, 0).data().toString();
            return out.join(u',');
        };
        QTest::mouseClick(panel.Button61, Qt::LeftButton); // empty text, no date: everyone with a person
        QCOMPARE(found(), QStringLiteral("Ann Lee,Joanna,Annette,O'Neil,A_B%C"));
        QTest::keyClicks(panel.Edit71, QStringLiteral("ann"));
        QTest::mouseClick(panel.Button61, Qt::LeftButton);
        QCOMPARE(found(), QStringLiteral("Ann Lee,Annette")); // by prefix, not "Joanna"
        panel.dt73->setDate(QDate(2024, 5, 11));
        QTest::mouseClick(panel.Button61, Qt::LeftButton);
        QCOMPARE(found(), QStringLiteral("Annette"));
        panel.Edit71->clear(); // the day, however its text is written
        QTest::mouseClick(panel.Button61, Qt::LeftButton);
        QCOMPARE(found(), QStringLiteral("Annette,A_B%C"));
        panel.Edit71->setText(QStringLiteral("a_b%")); // taken literally
        panel.dt73Check->setChecked(false);
        QTest::mouseClick(panel.Button61, Qt::LeftButton);
        QCOMPARE(found(), QStringLiteral("A_B%C"));
        panel.Edit71->setText(QStringLiteral("a_"));
        QTest::mouseClick(panel.Button61, Qt::LeftButton);
        QCOMPARE(found(), QStringLiteral("A_B%C"));
        panel.Edit71->setText(QStringLiteral("O'N")); // a quote is just a character
        panel.dt73Check->setChecked(false);
        QTest::mouseClick(panel.Button61, Qt::LeftButton);
        QCOMPARE(found(), QStringLiteral("O'Neil"));
        QVERIFY(ui->ui.errors.isEmpty());
        QTest::mouseClick(panel.Button98, Qt::LeftButton); // "All"
        QCOMPARE(panel.DBGrid7->model()->rowCount(), 6);

        QTest::mouseClick(panel.Button56, Qt::LeftButton); // "Next"
        QCOMPARE(data->appointQuery->recNo(), 1);
        QTest::mouseClick(panel.Button55, Qt::LeftButton); // "Prior"
        QTest::mouseClick(panel.Button55, Qt::LeftButton); // at the start: nothing happens
        QCOMPARE(data->appointQuery->recNo(), 0);
    }

    void appointmentDelete()
    {
        AppointmentsPanel panel(data.get());
        panel.show(); // grids read their query once shown
        QTest::mouseClick(panel.Button59, Qt::LeftButton);
        QCOMPARE(ui->ui.messages, QStringList{QStringLiteral("No records!")});
        QVERIFY(ui->ui.questions.isEmpty());
        db().exec(QStringLiteral("insert into appointment (linkman) values ('Ann')"));
        QTest::mouseClick(panel.Button98, Qt::LeftButton);
        ui->ui.answer = false;
        QTest::mouseClick(panel.Button59, Qt::LeftButton);
        QCOMPARE(ui->ui.questions, QStringList{QStringLiteral("Are you sure\uFF1F")});
        QCOMPARE(column(QStringLiteral("select linkman from appointment")).size(), 1);
        ui->ui.answer = true;
        QTest::mouseClick(panel.Button59, Qt::LeftButton);
        QVERIFY(column(QStringLiteral("select linkman from appointment")).isEmpty());
    }
};

QTEST_MAIN(RemindersWindowsTest)
#include "test_reminders_windows.moc"
