// Import and export through the real main window, and files given to a start.
#include "datamodule.h"
#include "givenfiles.h"
#include "interchangecommands.h"
#include "interchangestore.h"
#include "linkedmodules.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "nextdialog.h"
#include "recordquery.h"
#include "testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace qm;

namespace {

// Joins the compile-time fixture folder from QM_FIXTURES with a file name, so the tests read the
// checked-in sample files wherever the build puts them.
QString fixturePath(const char *name) { return QStringLiteral(QM_FIXTURES "/") + QLatin1String(name); }

// Reaches an action the way a user does, through the main tool bar's "moreButton" and its menu, so
// a renamed or moved entry fails here instead of being bypassed by a direct call.
QAction *moreAction(MainWindow &w, const char *name)
{
    auto *bar = qmtest::child<QToolBar>(&w, "mainToolBar");
    auto *more = qmtest::child<QToolButton>(bar, "moreButton");
    return qmtest::child<QAction>(more->menu(), name);
}

// Chooses the export's kind in the dialog that "Export…" opens.
void chooseExport(int index)
{
    // Must be registered before the export action is triggered, because the dialog runs inside
    // that trigger; it picks the combo entry by position and accepts, so each index used below
    // stands for one export kind.
    qmtest::onNextDialog([index](QDialog *d) {
        qmtest::child<QComboBox>(d, "exportWhat")->setCurrentIndex(index);
        d->accept();
    });
}

} // namespace

class TestInterchangeWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once for the whole case, before any window is built, so every test's main window sees
    // the same linked modules.
    void initTestCase() { linkModulesIn(); }

    void toolBarHoldsImportAndExport()
    {
        qmtest::ShownMainWindow shown;
        auto *bar = qmtest::child<QToolBar>(&shown.window, "mainToolBar");
        QVERIFY(bar->isVisible());
        auto *more = qmtest::child<QToolButton>(bar, "moreButton");
        QCOMPARE(more->text(), QStringLiteral("More"));
        // InstantPopup makes a press on the button open its menu at once, with no separate arrow
        // to reach the two entries.
        QCOMPARE(more->popupMode(), QToolButton::InstantPopup);
        QStringList texts;
        for (QAction *a : more->menu()->actions())
            texts << a->text();
        // Order and count both matter: exactly these two entries, import first.
        QCOMPARE(texts, QStringList({QStringLiteral("Import…"), QStringLiteral("Export…")}));
        QVERIFY(shown.window.findChild<QWidget *>(QStringLiteral("leftPanel"))->isVisible()); // the column stays
    }

    // Import a file of cards and a calendar through "Import…"; the panels' queries see them.
    void importThroughTheWindow()
    {
        qmtest::ShownMainWindow shown;
        // Each file chooser takes the next queued answer, so the first trigger imports the card
        // file and the second the calendar.
        shown.ui.ui.fileAnswers << fixturePath("android-21.vcf") << fixturePath("calendar.ics");
        moreAction(shown.window, "importAction")->trigger();
        moreAction(shown.window, "importAction")->trigger();
        QCOMPARE(shown.ui.ui.errors, QStringList());
        // One message per import, and no errors, even though the two files are of different
        // formats.
        QCOMPARE(shown.ui.ui.messages.size(), 2);
        QVERIFY2(shown.ui.ui.messages.at(0).contains(QStringLiteral("android-21.vcf: 2 item(s) imported.")),
            qPrintable(shown.ui.ui.messages.at(0)));
        // The calendar's seven items are spread over the panels checked below: 5 appointments, 1
        // plan and 1 diary entry make 7.
        QVERIFY(shown.ui.ui.messages.at(1).contains(QStringLiteral("7 item(s) imported")));
        QCOMPARE(shown.data.linkmanQuery->recordCount(), 2);
        QCOMPARE(shown.data.appointQuery->recordCount(), 5);
        QCOMPARE(shown.data.planQuery->recordCount(), 1);
        QCOMPARE(shown.data.diaryQuery->recordCount(), 1);
        // A cancelled chooser does nothing.
        moreAction(shown.window, "importAction")->trigger();
        QCOMPARE(shown.ui.ui.messages.size(), 2);
    }

    // "Export…" writes what the user typed a moment ago too (a pending row is posted).
    void exportThroughTheWindow_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QByteArray>("expected");
        // The first column is the combo position in the export dialog; position 0 writes version
        // 4.0 cards and position 1 version 3.0 ones.
        QTest::newRow("address book") << 0 << QByteArray("VERSION:4.0");
        QTest::newRow("older phones") << 1 << QByteArray("VERSION:3.0");
    }
    void exportThroughTheWindow()
    {
        QFETCH(int, choice);
        QFETCH(QByteArray, expected);
        qmtest::ShownMainWindow shown;
        RecordQuery *q = shown.data.linkmanQuery;
        // The appended row is left in edit and never posted here; only the export itself can get
        // it into the file.
        q->append();
        q->setText(QStringLiteral("name"), QStringLiteral("Typed Just Now"));
        q->setText(QStringLiteral("kind"), QStringLiteral("朋友"));
        const QString out = shown.folder.file(QStringLiteral("out.vcf"));
        shown.ui.ui.fileAnswers << out;
        chooseExport(choice);
        moreAction(shown.window, "exportAction")->trigger();
        QCOMPARE(shown.ui.ui.errors, QStringList());
        // A count of exactly 1 shows that the pending row went out and that the address book held
        // nothing else.
        QVERIFY(shown.ui.ui.messages.value(0).startsWith(QStringLiteral("1 item(s) exported to")));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.contains(expected));
        QVERIFY(bytes.contains("FN:Typed Just Now\r\n"));
        // The category goes out as raw UTF-8 text, with CR LF ending the line.
        QVERIFY(bytes.contains("CATEGORIES:朋友\r\n"));
    }

    void exportCalendarThroughTheWindow()
    {
        // The function passed in seeds the database before the window is checked: one plan row and
        // one awake row, so the export has a to-do and a possible event to choose between.
        qmtest::ShownMainWindow shown([](DataModule &data) {
            data.database.exec(QStringLiteral("insert into plan values ('P', 'Plan it', '2027-01-01', "
                                                    "'2027-02-01', 'Me')"));
            data.database.exec(QStringLiteral("insert into awake values ('2027-05-02', '07:00:00', 'Wake')"));
        });
        // The answer has no extension; the export adds ".ics", so the file read below is this name
        // with that suffix.
        const QString out = shown.folder.file(QStringLiteral("plans"));
        shown.ui.ui.fileAnswers << out;
        chooseExport(5); // plans only
        moreAction(shown.window, "exportAction")->trigger();
        QFile f(out + QStringLiteral(".ics"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // With the plans choice only the plan row is written, as a single to-do, and the awake row
        // gives no event.
        QCOMPARE(bytes.count("BEGIN:VTODO"), 1);
        QVERIFY(!bytes.contains("BEGIN:VEVENT"));
    }

    void cancelledExportWritesNothing()
    {
        qmtest::ShownMainWindow shown;
        // Rejecting the export dialog must end the action before any file chooser is shown or any
        // message is given.
        qmtest::onNextDialog([](QDialog *d) { d->reject(); });
        moreAction(shown.window, "exportAction")->trigger();
        QVERIFY(shown.ui.ui.messages.isEmpty());
        QCOMPARE(shown.ui.ui.fileAnswers.size(), 0);
    }

    void nothingToExport()
    {
        qmtest::ShownMainWindow shown;
        // Position 2 on a fresh database has nothing to export, so the queued path must stay
        // unused.
        shown.ui.ui.fileAnswers << shown.folder.file(QStringLiteral("empty.ics"));
        chooseExport(2);
        moreAction(shown.window, "exportAction")->trigger();
        QCOMPARE(shown.ui.ui.messages, QStringList({QStringLiteral("There is nothing to export.")}));
        // The target is not created, not even as an empty file.
        QVERIFY(!QFile::exists(shown.folder.file(QStringLiteral("empty.ics"))));
    }

    void givenFilesAreSortedOut()
    {
        // Options such as "--minimized" are dropped, "--" ends the options so "-odd.ics" after it
        // counts as a file, relative names are resolved against the given folder, and a file URL
        // becomes a local path with "%20" decoded to a space.
        const QStringList files
            = givenFiles({QStringLiteral("--minimized"), QStringLiteral("a.vcf"), QStringLiteral("/abs/b.ics"),
                             QStringLiteral("file:///x/c%20d.vcf"), QStringLiteral("--"), QStringLiteral("-odd.ics")},
                QStringLiteral("/home/u"));
        QCOMPARE(files,
            QStringList({QStringLiteral("/home/u/a.vcf"), QStringLiteral("/abs/b.ics"), QStringLiteral("/x/c d.vcf"),
                QStringLiteral("/home/u/-odd.ics")}));
    }

    void givenFilesOpenedInTheWindow()
    {
        qmtest::ShownMainWindow shown;
        const QString text = shown.folder.file(QStringLiteral("notes.txt"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just text");
        f.close();
        // Mixes a readable card file with a plain text file, to show a bad file is reported on its
        // own without stopping the good one.
        openGivenFiles(shown.window, {fixturePath("ios-30.vcf"), text});
        // The text file yields exactly one error, naming it; the card file still adds its single
        // contact.
        QCOMPARE(shown.ui.ui.errors.size(), 1);
        QVERIFY(shown.ui.ui.errors.first().contains(QStringLiteral("notes.txt")));
        QCOMPARE(shown.data.linkmanQuery->recordCount(), 1);
    }

    // A start given a file imports it once its window is up; a second start given a file
    // hands it to the running copy, which imports it.
    void filesGivenToTheProgram()
    {
        qmtest::TempProgramFolder folder;
        // The program runs from a copy in a temporary folder, so its database is the one at
        // folder.databasePath() and the test can read it directly.
        const QString exe = qmtest::copyProgramInto(folder, QStringLiteral(QM_EXECUTABLE));
        const QProcessEnvironment env = qmtest::programEnvironment();
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(exe, {fixturePath("ios-30.vcf")});
        // The first copy prints "ready" once its window is up; before that line the given file may
        // not be imported yet.
        QVERIFY(qmtest::waitForLine(first, "ready"));
        // A second connection to the same database file, opened while the program runs, so the
        // test sees its writes as they land.
        Database db;
        db.open(folder.databasePath());
        const auto countOf = [&db](const char *table) {
            return db.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt();
        };
        // The import happens after start-up, so the count is polled for up to ten seconds instead
        // of read once.
        QTRY_COMPARE_WITH_TIMEOUT(countOf("linkman"), 1, 10000);

        QProcess second;
        second.setProcessEnvironment(env);
        // The second start gets bare names, which must be resolved against its working directory
        // before they are handed over.
        second.setWorkingDirectory(QStringLiteral(QM_FIXTURES));
        second.start(exe, {QStringLiteral("calendar.ics"), QStringLiteral("webmail-export.vcf")});
        // The second copy does not stay running: it hands its files to the first and exits with
        // code 0.
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(countOf("appointment"), 5, 10000);
        // One card from the first start and two from the webmail file give 3 rows.
        QTRY_COMPARE_WITH_TIMEOUT(countOf("linkman"), 3, 10000);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        // The handed-over import is reported by the first copy, not the second, on its error
        // output.
        QVERIFY(first.readAllStandardError().contains("message: calendar.ics: 7 items imported."));
    }
};

QTEST_MAIN(TestInterchangeWindow)
#include "test_interchange_window.moc"
