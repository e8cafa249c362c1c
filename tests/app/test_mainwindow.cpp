// The main window's close: pending edits written in order, untouched new rows not
// written, a refused post keeping the window open; the tray icon and the timer.
#include "browserseam.h"
#include "datamodule.h"
#include "linkedmodules.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "testsupport.h"

#include "alertspanel.h"
#include "alertwindow.h"
#include "autostart.h"
#include "clicklabel.h"
#include "clock.h"
#include "countdownwindow.h"
#include "datetexts.h"
#include "dbgrid.h"
#include "endpoint.h"
#include "error.h"
#include "messengerpanel.h"
#include "notepaperwindow.h"
#include "painterwindow.h"
#include "recordpanel.h"
#include "reminders.h"
#include "secretstore.h"
#include "webbrowser.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimeEdit>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

using namespace qm;

namespace {

// One second of the window's reminder timer.
void tickOnce(MainWindow &w) { QVERIFY(QMetaObject::invokeMethod(qmtest::child<QTimer>(&w, "Timer1"), "timeout")); }

} // namespace

// Each private slot is a QtTest case, run in declaration order after initTestCase. A slot whose
// name ends in _data supplies the rows for the slot of the same name without it, which then runs
// once per row. Most cases build a fresh MainWindow inside a qmtest::TempProgramFolder, so the
// database and files land in a scratch folder.
class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The browser, the mail panel and the library are linked into this test in place of
    // the modules the program loads.
    void initTestCase()
    {
        // initTestCase runs once, before every other slot, so these links hold for every window
        // the cases below create.
        browserEntry.set(&createWebBrowser);
        linkModulesIn();
    }
    void creationSetsTheScene()
    {
        // The folder object is made before the window so that it outlives it.
        qmtest::TempProgramFolder folder;
        // The working directory is moved elsewhere first, so the later path check shows that the
        // constructor itself moved it into the program folder.
        QDir::setCurrent(QDir::tempPath());
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("My Office"));
        // Compared through canonicalPath, so a temp location reached through a symbolic link still
        // matches.
        QCOMPARE(QDir::currentPath(), QDir(folder.path()).canonicalPath());
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.trayIcon()->toolTip(), QStringLiteral("Quillmate"));
        QVERIFY(!qmtest::child<QTimer>(&w, "Timer1")->isActive()); // off until the first activation
        QCOMPARE(qmtest::child<QTimer>(&w, "Timer1")->interval(), 1000);
        w.show();
        w.activateWindow();
        // qWaitForWindowActive spins the event loop until the window is active. Only then must the
        // timer run, so activation, not construction or show, starts the reminders.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(qmtest::child<QTimer>(&w, "Timer1")->isActive());
    }

    // The messenger and the tray wait for the first frame; once it is up they work as
    // ever: a peer's message arrives, the tray icon shows, and the tick runs.
    void partsMadeAfterTheFirstFrameStillWork()
    {
        qmtest::TempProgramFolder folder;
        DataModule data;
        MainWindow w;
        // Stubbing trayAvailable makes the tray icon expected to appear even on a machine without
        // a system tray.
        w.trayAvailable = [] { return true; };
        // A free UDP port for each case keeps this window's messenger from colliding with another
        // listener.
        w.lanPort = qmtest::freeUdpPort();
        w.attachData(&data);
        // attachData alone does not finish the start: startFinished stays false and the tray icon
        // stays hidden until the window has been shown.
        QVERIFY(!w.startFinished());
        QVERIFY(!w.trayIcon()->isVisible());
        // Both spies are made before show, so neither the started emission nor the first timeout
        // can be missed.
        QSignalSpy started(&w, &MainWindow::started);
        QSignalSpy ticks(qmtest::child<QTimer>(&w, "Timer1"), &QTimer::timeout);
        w.show();
        w.activateWindow();
        // started.wait processes events for up to five seconds. It returns true only once the
        // deferred start work has emitted started.
        QVERIFY(started.wait(5000));
        QVERIFY(w.startFinished());
        QVERIFY(w.trayIcon()->isVisible());
        auto *lan = w.findChild<MessengerPanel *>(QStringLiteral("Panel13"));
        QVERIFY(lan);
        QVERIFY(lan->endpoint()->isReceiving());
        QUdpSocket peer;
        const QByteArray datagram = "PEER says>> hello after the frame";
        // writeDatagram returns the number of bytes sent. Equality with the datagram size shows
        // that the whole message went to the window's port on the loopback address.
        QCOMPARE(peer.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), w.lanPort), datagram.size());
        // QTRY_VERIFY keeps processing events until the memo shows the text, because the datagram
        // arrives asynchronously.
        QTRY_VERIFY(lan->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))
                        ->toPlainText()
                        .contains(QStringLiteral("hello after the frame")));
        // Waiting for one more timeout proves the one-second tick runs, and no alert window is
        // expected from it.
        QVERIFY(ticks.wait(3000));
        QVERIFY(!w.reminders()->alertWindow()->isVisible());
        // started fired exactly once, even after all the events the waits above processed.
        QCOMPARE(started.count(), 1);
    }

    // Passwords an older database kept in the account table move to the secret store once
    // the window is up, and the start never waits for the store: here one that never answers.
    void olderPasswordsDoNotHoldUpTheStart()
    {
        // SilentStore counts calls and stores nothing. The blocking read, write and remove add to
        // waited. writeLater adds only to asked and never calls its Written callback, so the store
        // never answers.
        struct SilentStore : SecretStore {
            int waited = 0, asked = 0; // calls that wait for an answer, and ones that do not
            QString read(const QString &) override { return ++waited, QString(); }
            bool write(const QString &, const QString &) override { return ++waited, false; }
            void remove(const QString &) override { ++waited; }
            void writeLater(const QString &, const QString &, const Written &) override { ++asked; }
        } store;
        // Installed as the store before the window exists, and uninstalled at the end of the case
        // before store goes out of scope.
        SecretStore::install(&store);
        qmtest::TempProgramFolder folder;
        DataModule data;
        // Seeds an account row whose password still sits in the table, the older layout the window
        // moves into the store.
        data.database.exec(
            QStringLiteral("insert into account (\"user\", \"password\", pop, smtp) values ('ann', 'pa', 'h', 's')"));
        MainWindow w;
        w.lanPort = qmtest::freeUdpPort();
        w.attachData(&data);
        QCOMPARE(store.waited + store.asked, 0); // nothing before the first frame
        QSignalSpy started(&w, &MainWindow::started);
        w.show();
        QVERIFY(started.wait(5000));
        // QTRY_COMPARE polls because the move runs after the first frame. Exactly one writeLater
        // is expected for the one seeded account.
        QTRY_COMPARE(store.asked, 1);
        // No blocking call was made, which is what lets the start complete with a store that never
        // answers.
        QCOMPARE(store.waited, 0);
        // Until the store has taken it, the table keeps the password.
        QCOMPARE(data.database.scalar(QStringLiteral("select \"password\" from account")).toString(),
            QStringLiteral("pa"));
        SecretStore::install(nullptr);
    }

    void closePostsChangesAndDropsUntouchedRows()
    {
        qmtest::TempProgramFolder folder;
        // ScopedUi records the messages the program would show instead of displaying them; its
        // errors list is checked once the window is gone.
        qmtest::ScopedUi ui;
        {
            // The DataModule and the window live in an inner block, so both are destroyed before
            // the file is opened again through a separate Database.
            DataModule data;
            MainWindow w;
            w.attachData(&data);
            w.show();
            // A change typed into a plan row whose row was not yet left.
            data.planQuery->append();
            data.planQuery->setText(QStringLiteral("NAME"), QStringLiteral("typed"));
            data.appointQuery->append(); // Add pressed, nothing typed
            data.awakeQuery->append();
            data.awakeQuery->setText(QStringLiteral("content"), QStringLiteral("ring"));
            // close returns true only when the pending rows post. The appointment row, appended
            // but never given a value, is expected to be dropped rather than written as an empty
            // row.
            QVERIFY(w.close());
        }
        QVERIFY(ui.ui.errors.isEmpty());
        // A separate Database on the same file reads what reached disk rather than what the
        // queries hold in memory.
        Database db;
        db.open(folder.databasePath());
        QCOMPARE(db.scalar(QStringLiteral("select name from plan")).toString(), QStringLiteral("typed"));
        QCOMPARE(db.scalar(QStringLiteral("select content from awake")).toString(), QStringLiteral("ring"));
        // Zero rows: close discarded the untouched append in appointQuery.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from appointment")).toInt(), 0);
    }

    // The panels other than the plans are made when first shown: they list their rows
    // then, follow the current row, keep what is typed while the user goes elsewhere, and
    // the close posts it.
    void panelsMadeOnFirstShowKeepRowsAndEdits()
    {
        qmtest::TempProgramFolder folder;
        qmtest::ScopedUi ui;
        {
            DataModule data;
            // Rows go straight into the table, and reopen makes memoQuery list them before any
            // memo panel exists.
            data.database.exec(QStringLiteral("insert into workMemo (title) values ('one'), ('two'), ('three')"));
            data.memoQuery->reopen();
            MainWindow w;
            w.attachData(&data);
            w.show();
            QVERIFY(!w.findChild<RecordPanel *>(QStringLiteral("Panel2"))); // not made yet
            // Clicking Button2 builds the memo panel and makes it current.
            QTest::mouseClick(w.findChild<QPushButton *>("Button2"), Qt::LeftButton);
            auto *memos = qobject_cast<RecordPanel *>(w.currentPanel());
            QVERIFY(memos);
            QCOMPARE(memos->objectName(), QStringLiteral("Panel2"));
            // The panel works on the data module's own memoQuery, so moving that query moves the
            // grid.
            QCOMPARE(memos->query(), data.memoQuery);
            DBGrid *grid = memos->grid();
            QCOMPARE(grid->model()->rowCount(), 3);
            QCOMPARE(grid->model()->index(2, 0).data().toString(), QStringLiteral("three"));
            // next moves the query from row 0 to row 1, and the grid's current index follows it to
            // row 1.
            data.memoQuery->next();
            QCOMPARE(grid->currentIndex().row(), 1);
            // An edit through the grid model goes into the query unposted. Switching to Button1
            // and back must neither rebuild the panel nor lose the value.
            QVERIFY(grid->model()->setData(grid->model()->index(1, 0), QStringLiteral("second")));
            QTest::mouseClick(w.findChild<QPushButton *>("Button1"), Qt::LeftButton);
            QTest::mouseClick(w.findChild<QPushButton *>("Button2"), Qt::LeftButton);
            QCOMPARE(w.currentPanel(), memos); // made once
            QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("second"));
            QCOMPARE(w.recordPanel(RecordKind::Diary)->objectName(), QStringLiteral("Panel3")); // made when asked for
            QVERIFY(w.close());
        }
        QVERIFY(ui.ui.errors.isEmpty());
        Database db;
        db.open(folder.databasePath());
        // group_concat joins the titles into one,second,three, showing that close posted the edit
        // to the middle row and left the others as they were.
        QCOMPARE(db.scalar(QStringLiteral("select group_concat(title, ',') from workMemo")).toString(),
            QStringLiteral("one,second,three"));
    }

    void refusedPostKeepsTheWindowOpen()
    {
        // ShownMainWindow runs this setup against its DataModule. Here it adds a trigger that
        // aborts every insert into workMemo with the message memo refused.
        qmtest::ShownMainWindow shown([](DataModule &data) {
            data.database.exec(QStringLiteral("create trigger refuse before insert on workMemo "
                                                    "begin select raise(abort, 'memo refused'); end"));
        });
        MainWindow &w = shown.window;
        DataModule &data = shown.data;
        qmtest::ScopedUi &ui = shown.ui;
        data.memoQuery->append();
        data.memoQuery->setText(QStringLiteral("TITLE"), QStringLiteral("t"));
        // close returns false because the insert fails. The window stays visible, and the
        // trigger's message is the one error recorded.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(ui.ui.errors, QStringList{QStringLiteral("memo refused")});
        // The query stays in Insert state, so it still holds the typed row.
        QCOMPARE(data.memoQuery->state(), RecordQuery::Insert);
    }

    void menuButtonsBringTheirPanels()
    {
        qmtest::TempProgramFolder folder;
        MainWindow w;
        w.show();
        QCOMPARE(w.currentPanel()->objectName(), QStringLiteral("Panel1"));
        // Right after show, the plan panel is current and its PlanName field has the keyboard
        // focus.
        QCOMPARE(w.focusWidget()->objectName(), QStringLiteral("PlanName"));
        // Each pair is a left-panel button and the objectName of the panel it should bring up.
        // Button1 comes last, so the loop ends back on the plan panel.
        const QList<QPair<QString, QString>> buttons{{"Button2", "Panel2"}, {"Button3", "Panel3"},
            {"Button4", "Panel4"}, {"Button5", "Panel5"}, {"Button6", "Panel6"}, {"Button7", "Panel7"},
            {"Button8", "Panel8"}, {"Button71", "Panel12"}, {"Button72", "Panel13"}, {"Button1", "Panel1"}};
        QStringList captions;
        for (QPushButton *b : qmtest::child<QWidget>(&w, "leftPanel")->findChildren<QPushButton *>())
            captions << b->text();
        // The left panel holds 18 buttons, with Make Plan first and Exit last in the order
        // findChildren returns them.
        QCOMPARE(captions.size(), 18);
        QCOMPARE(captions.first(), QStringLiteral("Make Plan"));
        QCOMPARE(captions.last(), QStringLiteral("Exit"));
        for (const auto &[button, panel] : buttons) {
            // The browser overlay is in front; any panel button puts it away.
            QTest::mouseClick(w.findChild<QPushButton *>("Button75"), Qt::LeftButton);
            // Button75 shows the browser overlay Panel10 before every press, so each button is
            // also checked for hiding it.
            QVERIFY(qmtest::child<QWidget>(&w, "Panel10")->isVisible());
            QTest::mouseClick(w.findChild<QPushButton *>(button), Qt::LeftButton);
            // QVERIFY2 puts the button's name in the failure message.
            QVERIFY2(!qmtest::child<QWidget>(&w, "Panel10")->isVisible(), qPrintable(button));
            QCOMPARE(w.currentPanel()->objectName(), panel);
        }
    }

    void menuToggleKeepsBothLabelsInStep()
    {
        qmtest::TempProgramFolder folder;
        MainWindow w;
        w.show();
        // state reads both menu labels together, and every check expects the two to show the same
        // caption.
        auto state = [&] {
            return QStringList{qmtest::child<ClickLabel>(&w, "Label15")->text(),
                qmtest::child<ClickLabel>(&w, "Label16")->text()};
        };
        // View Menu pairs with the left panel hidden, Hide Menu with it shown.
        const QStringList hidden{"View Menu", "View Menu"}, shown{"Hide Menu", "Hide Menu"};
        QCOMPARE(state(), shown);
        Q_EMIT w.findChild<ClickLabel *>("Image2")->clicked(); // the browser bar's picture
        QVERIFY(!qmtest::child<QWidget>(&w, "leftPanel")->isVisible());
        QCOMPARE(state(), hidden);
        // N3 in the tray menu turns the menu back on.
        w.findChild<QMenu *>("pmPopIcon")->findChild<QAction *>("N3")->trigger(); // the tray menu
        QVERIFY(qmtest::child<QWidget>(&w, "leftPanel")->isVisible());
        QCOMPARE(state(), shown);
        // Each of the four controls, both pictures and both labels, flips the same state, and
        // every flip updates both labels.
        Q_EMIT qmtest::child<ClickLabel>(&w, "Label15")->clicked();
        QCOMPARE(state(), hidden);
        Q_EMIT w.findChild<ClickLabel *>("Image1")->clicked();
        QCOMPARE(state(), shown);
        Q_EMIT qmtest::child<ClickLabel>(&w, "Label16")->clicked();
        QCOMPARE(state(), hidden);
    }

    void minimiseHidesIntoTheTrayOnlyWhenThereIsOne_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::newRow("with a tray") << true;
        QTest::newRow("without a tray") << false;
    }

    void minimiseHidesIntoTheTrayOnlyWhenThereIsOne()
    {
        QFETCH(bool, tray);
        qmtest::TempProgramFolder folder;
        MainWindow w;
        // tray is captured by value, so the lambda stays valid for as long as the window keeps it.
        w.trayAvailable = [tray] { return tray; };
        w.show();
        w.showMinimized();
        if (tray) {
            // With a tray, minimising hides the window. QTRY_VERIFY waits because the state change
            // is handled through the event loop.
            QTRY_VERIFY(!w.isVisible());
            w.trayActivated(QSystemTrayIcon::Trigger); // a left click on the icon brings it back
            QVERIFY(w.isVisible());
            QVERIFY(!w.isMinimized());
        } else {
            // Without a tray, a short wait gives any hide a chance to happen. The window must then
            // still be visible and only minimised.
            QTest::qWait(50);
            QVERIFY(w.isVisible());
            QVERIFY(w.isMinimized());
        }
    }

    // Coming back from the tray restores the state the user left: a window made normal
    // stays normal, a maximised one maximised; by the tray click and by the tray menu.
    void minimiseAndRestoreKeepTheWindowsOwnState_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QString>("via");
        // Three rows: a normal window restored by the tray click and by the N1 tray menu item, and
        // a maximised one restored by the click.
        QTest::newRow("normal, tray click") << false << "click";
        QTest::newRow("normal, tray menu") << false << "N1";
        QTest::newRow("maximised, tray click") << true << "click";
    }

    void minimiseAndRestoreKeepTheWindowsOwnState()
    {
        QFETCH(bool, maximised);
        QFETCH(QString, via);
        qmtest::TempProgramFolder folder;
        MainWindow w;
        w.trayAvailable = [] { return true; };
        if (maximised) {
            w.showMaximized();
        } else {
            w.showNormal();
            // setGeometry after showNormal gives the window a distinct normal size to come back
            // to.
            w.setGeometry(120, 110, 700, 520);
        }
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Two rounds check that the remembered state survives a second minimise, not only the
        // first.
        for (int round = 0; round < 2; ++round) {
            w.showMinimized();
            QTRY_VERIFY(!w.isVisible());
            // via picks the restore route. click simulates a left click on the icon; any other
            // value is the objectName of the tray menu action to trigger.
            if (via == QLatin1String("click"))
                w.trayActivated(QSystemTrayIcon::Trigger);
            else
                w.findChild<QMenu *>("pmPopIcon")->findChild<QAction *>(via)->trigger();
            QVERIFY(w.isVisible());
            QVERIFY(!w.isMinimized());
            // The maximised flag after the restore must match what it was before minimising.
            QCOMPARE(bool(w.windowState() & Qt::WindowMaximized), maximised);
        }
    }

    // The tray item writes the autostart entry and removes it again; the entry is valid
    // and starts this executable with --minimized.
    void startAtLoginWritesAndRemovesTheAutostartEntry()
    {
        qmtest::TempProgramFolder folder;
        qmtest::ScopedUi ui;
        QTemporaryDir config;
        // Pointing XDG_CONFIG_HOME at a temporary directory puts the autostart folder under it and
        // leaves the real configuration untouched. It is unset at the end of the case.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const QString file = config.path() + QStringLiteral("/autostart/quillmate.desktop");
        // validates runs desktop-file-validate on the entry. It passes only if the tool finishes
        // within ten seconds, exits with 0 and prints nothing, so warnings also fail it.
        auto validates = [&file] {
            QProcess check;
            check.start(QStringLiteral("desktop-file-validate"), {file});
            return check.waitForFinished(10000) && check.exitCode() == 0
                && check.readAllStandardOutput().trimmed().isEmpty();
        };
        {
            MainWindow w;
            QAction *item = w.findChild<QMenu *>("pmPopIcon")->findChild<QAction *>(QStringLiteral("startAtLoginItem"));
            QVERIFY(item && item->isCheckable());
            // The item starts unchecked because no entry exists yet in the empty config directory.
            QVERIFY(!item->isChecked());
            item->trigger();
            QVERIFY(item->isChecked());
            QFile entry(file);
            QVERIFY(entry.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(entry.readAll());
            // The Exec line must quote the executable's path and add --minimized.
            QVERIFY2(
                text.contains(QStringLiteral("Exec=\"%1\" --minimized\n").arg(QCoreApplication::applicationFilePath())),
                qPrintable(text));
            QVERIFY(validates());
        }
        {
            MainWindow w; // a later run finds the entry
            QAction *item = w.findChild<QMenu *>("pmPopIcon")->findChild<QAction *>(QStringLiteral("startAtLoginItem"));
            // The new window finds the file written before and shows the item checked.
            QVERIFY(item->isChecked());
            item->trigger();
            // Triggering the item again deletes the file and clears the check mark.
            QVERIFY(!QFile::exists(file));
            QVERIFY(!item->isChecked());
        }
        // A path with the characters the Exec line reserves still makes a valid entry.
        setStartAtLogin(true, QStringLiteral("/opt/My Apps/quill$mate\\\"100%\"/quillmate"));
        QVERIFY(validates());
        QVERIFY(ui.ui.errors.isEmpty());
        qunsetenv("XDG_CONFIG_HOME");
    }

    // The log-in start: hidden in the tray (minimised without one), reminders running.
    void startMinimizedRunsTheRemindersOutOfSight_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::newRow("with a tray") << true;
        QTest::newRow("without a tray") << false;
    }

    void startMinimizedRunsTheRemindersOutOfSight()
    {
        QFETCH(bool, tray);
        qmtest::TempProgramFolder folder;
        MainWindow w;
        w.trayAvailable = [tray] { return tray; };
        // startMinimized runs the timer at once, without waiting for the window to be activated.
        w.startMinimized();
        QVERIFY(qmtest::child<QTimer>(&w, "Timer1")->isActive());
        if (tray) {
            QVERIFY(!w.isVisible());
            w.trayActivated(QSystemTrayIcon::Trigger);
            QVERIFY(w.isVisible());
            // Brought back from a tray start, the window comes up maximised.
            QVERIFY(w.windowState() & Qt::WindowMaximized);
        } else {
            QVERIFY(w.isVisible());
            QVERIFY(w.isMinimized());
        }
    }

    void trayMenuWorksWhileHidden()
    {
        qmtest::TempProgramFolder folder;
        MainWindow w;
        w.show();
        QStringList items;
        // actions lists the menu's entries in order, and the six captions are compared in that
        // order.
        for (QAction *a : w.findChild<QMenu *>("pmPopIcon")->actions())
            items << a->text();
        QCOMPARE(items,
            (QStringList{"Play Music", "Stop Music", "Hide or View Window", "Hide or View Menu",
                "Start Quillmate when I log in", "Exit"}));
        QCOMPARE(w.trayIcon()->contextMenu(), w.findChild<QMenu *>("pmPopIcon")); // the menu belongs to the icon
        // N1 toggles the window: it hides the shown window here and shows it again below.
        w.findChild<QMenu *>("pmPopIcon")->findChild<QAction *>("N1")->trigger();
        QVERIFY(!w.isVisible());
        w.trayActivated(QSystemTrayIcon::Context); // a right click is the menu's, not the window's
        QVERIFY(!w.isVisible());
        w.findChild<QMenu *>("pmPopIcon")->findChild<QAction *>("N1")->trigger();
        QVERIFY(w.isVisible());
    }

    void aboutBoxIsModalAndGoesAway()
    {
        qmtest::TempProgramFolder folder;
        MainWindow w;
        w.show();
        QString title;
        bool modal = false;
        // The about box is modal, so the clicked emission below returns only once the box closes.
        // This single shot, queued first, runs inside the box's event loop, records its title and
        // modality, and accepts it.
        QTimer::singleShot(50, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            title = d->windowTitle();
            modal = d->isModal();
            d->accept();
        });
        Q_EMIT w.findChild<ClickLabel *>("Label7")->clicked();
        QCOMPARE(title, QStringLiteral("About"));
        QVERIFY(modal);
        // After accept, no aboutusFrm dialog is left among the window's children.
        QVERIFY(!w.findChild<QDialog *>("aboutusFrm"));
    }

    void exitClosesThroughTheClosePath()
    {
        qmtest::ShownMainWindow shown;
        MainWindow &w = shown.window;
        DataModule &data = shown.data;
        // A pending insert in linkmanQuery that has not been posted.
        data.linkmanQuery->append();
        data.linkmanQuery->setText(QStringLiteral("NAME"), QStringLiteral("kept"));
        // Button13 is Exit. It goes through the close path, so the window hides and the pending
        // row is posted.
        QTest::mouseClick(w.findChild<QPushButton *>("Button13"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(data.database.scalar(QStringLiteral("select name from linkman")).toString(),
            QStringLiteral("kept"));
    }

    // Unsaved work in the painter or on the notepaper is not thrown away unasked: Cancel
    // keeps the program running with the work in place.
    void quitAsksAboutUnsavedWork_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("buttons"); // what each answer does, in the box's order
        // The painter's box offers save, discard and cancel; the notepaper's offers only discard
        // and cancel.
        QTest::newRow("painter") << "frmDraw" << QStringList{"save", "discard", "cancel"};
        QTest::newRow("notepaper") << "frmNote" << QStringList{"discard", "cancel"};
    }
    void quitAsksAboutUnsavedWork()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, buttons);
        // Each answer index gets a fresh ShownMainWindow, so one round's quit cannot affect the
        // next.
        for (int answer = 0; answer < buttons.size(); ++answer) {
            qmtest::ShownMainWindow shown;
            MainWindow &w = shown.window;
            RecordingUi &ui = shown.ui.ui;
            // Button11 opens the painter and Button12 the notepaper.
            QTest::mouseClick(qmtest::child<QPushButton>(&w, window == "frmDraw" ? "Button11" : "Button12"),
                Qt::LeftButton);
            QWidget *tool = nullptr;
            // The tool is a top-level window, not a child of the main window, so it is found by
            // objectName among all top-level widgets.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == window)
                    tool = top;
            QVERIFY(tool && tool->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(tool));
            if (window == "frmDraw")
                static_cast<PainterWindow *>(tool)->tools().chooseTool(ToolLine);
            QWidget *pad = qmtest::child<QWidget>(tool, "drawImg");
            // A press, two moves and a release on drawImg draw a stroke, which leaves unsaved
            // work. The resulting image is kept for the cancel check.
            QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(20, 20));
            QTest::mouseMove(pad, QPoint(60, 40));
            QTest::mouseMove(pad, QPoint(90, 60));
            QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(90, 60));
            const QImage written = window == "frmDraw" ? static_cast<PainterWindow *>(tool)->canvas().image()
                                                       : static_cast<NotepaperWindow *>(tool)->pad().image();

            // choice is the index of the button the recorded question answers with, and
            // fileAnswers gives the path a file prompt returns.
            ui.choice = answer;
            const QString saved = shown.folder.file("picture.bmp");
            ui.fileAnswers << saved;
            QTest::mouseClick(qmtest::child<QPushButton>(&w, "Button13"), Qt::LeftButton);
            // Quitting asks exactly one question.
            QCOMPARE(ui.questions.size(), 1);
            const QString action = buttons[answer];
            // Only cancel keeps the main window visible. save must create picture.bmp, and the
            // other answers must not.
            QVERIFY2(w.isVisible() == (action == "cancel"), qPrintable(action));
            QCOMPARE(QFile::exists(saved), action == "save");
            if (action == "cancel") {
                QVERIFY(tool->isVisible());
                const QImage now = window == "frmDraw" ? static_cast<PainterWindow *>(tool)->canvas().image()
                                                       : static_cast<NotepaperWindow *>(tool)->pad().image();
                // After cancel, the drawing is unchanged pixel for pixel.
                QCOMPARE(now, written);
            }
        }
    }

    void topPanelLinesOpenTheirPanels()
    {
        // Two plan rows, first and last, are inserted, and reopen lists them in planQuery.
        qmtest::ShownMainWindow shown([](DataModule &data) {
            data.database.exec(QStringLiteral("insert into plan (NAME) values ('first'), ('last')"));
            data.planQuery->reopen();
        });
        MainWindow &w = shown.window;
        // Label9 opens the alerts panel Panel5, and Label8 opens Panel7.
        Q_EMIT qmtest::child<ClickLabel>(&w, "Label9")->clicked();
        QCOMPARE(w.currentPanel()->objectName(), QStringLiteral("Panel5"));
        Q_EMIT qmtest::child<ClickLabel>(&w, "Label8")->clicked();
        QCOMPARE(w.currentPanel()->objectName(), QStringLiteral("Panel7"));
        // The countdown opens the last plan in the plan dialog, as Edit does.
        QString title, name;
        QTimer::singleShot(50, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            title = d->windowTitle();
            name = d->findChild<QLineEdit *>(QStringLiteral("DBEdit1"))->text();
            d->reject();
        });
        // Label11 is the countdown line. The queued single shot reads the modal dialog's title and
        // DBEdit1 text, then rejects it so nothing changes.
        Q_EMIT qmtest::child<ClickLabel>(&w, "Label11")->clicked();
        QCOMPARE(title, QStringLiteral("Edit Plan"));
        QCOMPARE(name, QStringLiteral("last"));
        // The tick runs on the window's timer and fills the clock line.
        tickOnce(w);
        // timeLabel is filled by that single invoked tick, with no real second passing.
        QVERIFY(!qmtest::child<QLabel>(&w, "timeLabel")->text().isEmpty());
    }

    void aTimedAlertGoesFromThePanelToTheAlertWindow()
    {
        qmtest::TempProgramFolder folder;
        qmtest::ScopedUi ui;
        // A US English locale and a frozen Clock make the stored date text and the due time
        // predictable; both are reset at the end of the case.
        DateTexts::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        Clock::fix(QDateTime(QDate(2026, 9, 2), QTime(9, 0)));
        {
            DataModule data;
            MainWindow w;
            w.attachData(&data);
            w.show();
            QTest::mouseClick(w.findChild<QPushButton *>("Button5"), Qt::LeftButton);
            auto *panel = qobject_cast<AlertsPanel *>(w.currentPanel());
            QVERIFY(panel);
            QTest::mouseClick(qmtest::child<QPushButton>(panel, "Button43"), Qt::LeftButton); // Add
            // The alert is set for 9:30 on the clock's date, 2 September 2026.
            qmtest::child<QTimeEdit>(panel, "dt52")->setTime(QTime(9, 30));
            QTest::keyClicks(qmtest::child<QPlainTextEdit>(panel, "DBMemo51"), QStringLiteral("Call the bank"));
            QTest::mouseClick(qmtest::child<QPushButton>(panel, "Button42"), Qt::LeftButton); // Save
            // Date and time are separate columns; joined, they read 2026-09-02 09:30:00.
            QCOMPARE(
                data.database.scalar(QStringLiteral("select \"date\" || ' ' || \"time\" from awake")).toString(),
                QStringLiteral("2026-09-02 09:30:00"));

            tickOnce(w); // 9:00: not yet
            QVERIFY(!w.reminders()->alertWindow()->isVisible());
            // Label9 reports that alerts are pending.
            QCOMPARE(qmtest::child<ClickLabel>(&w, "Label9")->text(), QStringLiteral("You have setup some alerts"));
            Clock::fix(QDateTime(QDate(2026, 9, 2), QTime(9, 30)));
            tickOnce(w); // due at exactly its time
            AlertWindow *alert = w.reminders()->alertWindow();
            QVERIFY(alert->isVisible());
            QVERIFY2(
                alert->findChild<QLabel *>(QStringLiteral("strMsg"))->text().contains(QStringLiteral("Call the bank")),
                qPrintable(alert->findChild<QLabel *>(QStringLiteral("strMsg"))->text()));
            // Once raised, the alert row is deleted from awake, and the panel's grid shows no
            // rows.
            QCOMPARE(data.database.scalar(QStringLiteral("select count(*) from awake")).toInt(), 0);
            QCOMPARE(qmtest::child<DBGrid>(panel, "DBGrid5")->model()->rowCount(), 0);
            QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("Button75")), Qt::LeftButton); // "I see"
            QVERIFY(!alert->isVisible());
            QVERIFY(ui.ui.errors.isEmpty());
        }
        Clock::set({});
        DateTexts::resetLocale();
    }

    // The scheduled power-off through the real main window: the pending edits are posted
    // first, and the program ends only when the system accepts; a refusal is shown and
    // everything keeps running.
    void powerOffEndsTheProgramOnlyWhenAccepted_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void powerOffEndsTheProgramOnlyWhenAccepted()
    {
        QFETCH(bool, refuse);
        // RecordingPowerOff reads the workMemo title at the moment power-off is requested. It then
        // either returns or throws Error with the refusal text.
        struct RecordingPowerOff : PowerOff {
            DataModule *data = nullptr;
            bool refuse = false;
            QStringList storedWhenAsked;
            void powerOff() override
            {
                storedWhenAsked << data->database.scalar(QStringLiteral("select title from workMemo")).toString();
                if (refuse)
                    throw Error(
                        QStringLiteral("The computer cannot be switched off: Interactive authentication required."));
            }
        };
        qmtest::TempProgramFolder folder;
        qmtest::ScopedUi ui;
        DateTexts::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        Clock::fix(QDateTime(QDate(2026, 9, 2), QTime(12, 0)));
        {
            DataModule data;
            RecordingPowerOff powerOff;
            powerOff.data = &data;
            powerOff.refuse = refuse;
            MainWindow w;
            // The power-off object is handed to attachData together with the data module.
            w.attachData(&data, &powerOff);
            w.show();
            data.memoQuery->append();
            data.memoQuery->setText(QStringLiteral("TITLE"), QStringLiteral("typed"));
            QTest::mouseClick(w.findChild<QPushButton *>("Button5"), Qt::LeftButton); // the panel is made
            auto *panel = w.findChild<AlertsPanel *>(QStringLiteral("Panel5"));
            QVERIFY(panel);
            // DT54 is set to 12:00:30, thirty seconds after the clock's time, and Button84 arms
            // the power-off.
            qmtest::child<QDateTimeEdit>(panel, "DT54")->setTime(QTime(12, 0, 30));
            QTest::mouseClick(qmtest::child<QPushButton>(panel, "Button84"), Qt::LeftButton); // "Setup"
            // The clock then jumps to 12:00:31, past the set time, so the next tick acts on it.
            Clock::fix(QDateTime(QDate(2026, 9, 2), QTime(12, 0, 31)));
            // The countdown window appears during the tick. This zero-delay shot runs once an
            // event loop spins and presses OK if that window exists.
            QTimer::singleShot(0, [&] {
                if (CountdownWindow *shut = w.reminders()->countdownWindow())
                    QTest::mouseClick(shut->findChild<QPushButton *>(QStringLiteral("Button1")),
                        Qt::LeftButton); // "OK"
            });
            tickOnce(w);
            // The memo typed before the tick is already in the table when powerOff runs.
            QCOMPARE(powerOff.storedWhenAsked, QStringList{"typed"}); // posted before asking
            // If accepted, the window is gone. If refused, it stays visible, and the thrown
            // message is the one error recorded.
            QCOMPARE(w.isVisible(), refuse);
            QCOMPARE(ui.ui.errors,
                refuse ? QStringList{"The computer cannot be switched off: Interactive authentication required."}
                       : QStringList());
            if (refuse) {
                // Still running: the tick goes on and the next reminder is raised.
                data.database.exec(
                    QStringLiteral("insert into awake values ('9/2/2026', '12:00:00 PM', 'later')"));
                Clock::fix(QDateTime(QDate(2026, 9, 2), QTime(12, 0, 40)));
                tickOnce(w);
                // The clock line shows 12:00:40 PM in the US locale, proving the timer kept
                // running.
                QCOMPARE(qmtest::child<QLabel>(&w, "timeLabel")->text(), QStringLiteral("12:00:40 PM"));
                QVERIFY(w.reminders()->alertWindow()->isVisible());
            }
        }
        Clock::set({});
        DateTexts::resetLocale();
    }

    void secondStartShowsAHiddenWindow()
    {
        qmtest::TempProgramFolder folder;
        MainWindow w;
        // The window is hidden and has never been shown.
        w.hide();
        // A Trigger activation makes that hidden window visible.
        w.trayActivated(QSystemTrayIcon::Trigger);
        QVERIFY(w.isVisible());
        w.trayActivated(QSystemTrayIcon::MiddleClick); // only a click brings it back
        QVERIFY(w.isVisible());
    }
};

// QTEST_MAIN provides main, creates the QApplication the widgets need and runs every slot above.
// The moc include supplies the Q_OBJECT code for this class, which is defined in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"
