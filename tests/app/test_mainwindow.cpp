// The main window's close: pending edits written in order, untouched new rows not
// written, a refused post keeping the window open; the tray icon and the timer.
#include "datamodule.h"
#include "mainwindow.h"
#include "testsupport.h"

#include <QDir>
#include <QSystemTrayIcon>
#include <QtTest>

using namespace qm;

class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void creationSetsTheScene()
    {
        qmtest::TempProgramFolder folder;
        QDir::setCurrent(QDir::tempPath());
        TmainFrm w;
        QCOMPARE(w.windowTitle(), QStringLiteral("My Office"));
        QCOMPARE(QDir::currentPath(), QDir(folder.path()).canonicalPath());
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.trayIcon()->toolTip(), QStringLiteral("Quillmate"));
        QVERIFY(!w.Timer1->isActive()); // off until the first activation
        QCOMPARE(w.Timer1->interval(), 1000);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.Timer1->isActive());
    }

    void closePostsChangesAndDropsUntouchedRows()
    {
        qmtest::TempProgramFolder folder;
        qmtest::ScopedUi ui;
        {
            TDataM data;
            TmainFrm w;
            w.attachData(&data);
            w.show();
            // A change typed into a plan row whose row was not yet left.
            data.planQuery->append();
            data.planQuery->setText(QStringLiteral("NAME"), QStringLiteral("typed"));
            data.appointQuery->append(); // Add pressed, nothing typed
            data.awakeQuery->append();
            data.awakeQuery->setText(QStringLiteral("content"), QStringLiteral("ring"));
            QVERIFY(w.close());
        }
        QVERIFY(ui.ui.errors.isEmpty());
        Database db;
        db.open(folder.databasePath());
        QCOMPARE(db.scalar(QStringLiteral("select name from plan")).toString(), QStringLiteral("typed"));
        QCOMPARE(db.scalar(QStringLiteral("select content from awake")).toString(), QStringLiteral("ring"));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from appointment")).toInt(), 0);
    }

    void refusedPostKeepsTheWindowOpen()
    {
        qmtest::TempProgramFolder folder;
        qmtest::ScopedUi ui;
        TDataM data;
        data.ADOConnection1.exec(QStringLiteral("create trigger refuse before insert on workMemo "
                                                "begin select raise(abort, 'memo refused'); end"));
        TmainFrm w;
        w.attachData(&data);
        w.show();
        data.memoQuery->append();
        data.memoQuery->setText(QStringLiteral("TITLE"), QStringLiteral("t"));
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(ui.ui.errors, QStringList{QStringLiteral("memo refused")});
        QCOMPARE(data.memoQuery->state(), RecordQuery::Insert);
    }

    void secondStartShowsAHiddenWindow()
    {
        qmtest::TempProgramFolder folder;
        TmainFrm w;
        w.hide();
        w.trayMessage(513);
        QVERIFY(w.isVisible());
        w.trayMessage(512); // a mouse move does nothing
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"
