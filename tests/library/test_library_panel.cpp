// The entertainment panel as the user meets it, over a real database in a temporary
// program folder: the kinds, the scan of real folder trees on its worker thread, the
// searches and removals, and playback of real media files the test makes (headless).
#include "browserseam.h"
#include "database.h"
#include "datamodule.h"
#include "dbgrid.h"
#include "emptyfile.h"
#include "freshdata.h"
#include "librarypanel.h"
#include "linkedmodules.h"
#include "longtasks.h"
#include "mainwindow.h"
#include "shellopen.h"
#include "testsupport.h"
#include "videowindow.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QVideoWidget>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;

namespace {

// Counts an external tool as a success only when it exits normally with code 0 within 60 seconds;
// a tool that is missing or hangs gives false.
bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// Stands in for the browser module: the library's part ends where the browser is asked to
// open the page, which the browser's own tests take from there with the real engine.
class PageRecorder : public BrowserSeam {
    Q_OBJECT
public:
    using BrowserSeam::BrowserSeam;
    // Static, because PageRecorder objects are built by the main window through the browser
    // factory and the test holds no handle on them; each open call appends its URL here.
    static inline QList<QUrl> opened;
    void open(const QUrl &url) override { opened << url; }
};

// FreshData supplies data, ui, folder and the openFreshData/closeFreshData pair used in init and
// cleanup, so every test starts from an empty catalogue.
class LibraryPanelTest : public QObject, qmtest::FreshData {
    Q_OBJECT

    QTemporaryDir media; // tone.mp3 and clip.mpg, made once
    // Paths of the made media files inside media, set in initTestCase and copied under new names
    // by mediaCopy.
    QString tone, clip;

    // A new panel per test, built in init and destroyed in cleanup before the data it was given.
    std::unique_ptr<LibraryPanel> panel;
    // Installed as the desktop opener for the whole case; each request lands in opened, as
    // "folder|name" for files and with a "start:" prefix for programs.
    RecordingShellOpen shellOpen;

    RecordQuery *query() { return data->docQuery; }
    // Found by object name, so renaming "DBGrid6" breaks every list check.
    DBGrid *grid() { return panel->findChild<DBGrid *>("DBGrid6"); }
    MediaPlayerBar *player() { return panel->player(); }
    // QVERIFY2 leaves only this helper, but the failure is recorded for the test and names the
    // missing or greyed button.
    void click(const char *name)
    {
        auto *b = panel->findChild<QPushButton *>(name);
        QVERIFY2(b && b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // setCurrentItem alone does not emit itemClicked, so the signal is sent by hand to make the
    // panel react as to a user's click; the name must match exactly one item anywhere in the tree.
    void chooseKind(const QString &kind)
    {
        auto *tree = panel->findChild<QTreeWidget *>("TreeView2");
        const QList<QTreeWidgetItem *> found = tree->findItems(kind, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        tree->setCurrentItem(found.first());
        Q_EMIT tree->itemClicked(found.first(), 0);
    }
    // What the list shows: "title|kind" per row.
    QStringList shown()
    {
        QStringList out;
        // Column 0 holds the title and column 1 the kind; a NULL title reads as an empty string,
        // so an untitled Game row shows as "|Game".
        QAbstractItemModel *m = grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString() + u'|' + m->index(r, 1).data().toString();
        return out;
    }
    // An omitted path means the media folder; an omitted title is stored as NULL, like rows made
    // by "Add file", not as an empty string.
    void addRow(const QString &fname, const QString &kind, const QString &title = {}, const QString &path = {})
    {
        data->database.exec("insert into doc (fname, path, kind, title) values (?, ?, ?, ?)",
            {fname, path.isEmpty() ? media.path() : path, kind, title.isEmpty() ? QVariant() : QVariant(title)});
    }
    // The single click selects the row first, so the double click acts on the row it hits.
    void doubleClickRow(int row)
    {
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The spy exists before the click so a scan that finishes quickly is not missed; "Button86"
    // takes the queued folder as its chooser's answer.
    void scan(const QString &folderName)
    {
        QSignalSpy done(panel.get(), &LibraryPanel::scanFinished);
        ui->ui.fileAnswers << folderName;
        click("Button86");
        QVERIFY(done.wait(20000));
    }
    // An old copy is removed first because QFile::copy does not overwrite; a failed copy aborts
    // the whole run.
    QString mediaCopy(const QString &from, const QString &name)
    {
        const QString to = QDir(media.path()).filePath(name);
        QFile::remove(to);
        if (!QFile::copy(from, to))
            qFatal("cannot copy %s", qPrintable(to));
        return to;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A short mp3 (0.7 s) and a short mpeg-1 video, made with the system's tools.
        tone = media.filePath("made-tone.mp3");
        clip = media.filePath("made-clip.mpg");
        // Both tools must be installed; if either fails, initTestCase fails and no test in the
        // case runs.
        QVERIFY(run("gst-launch-1.0",
            {"-q", "audiotestsrc", "num-buffers=30", "!", "audioconvert", "!", "lamemp3enc", "!", "id3v2mux", "!",
                "filesink", "location=" + tone}));
        QVERIFY(run("ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-t", "0.6", "-c:v", "mpeg1video",
                clip}));
        // Installed before any panel exists, so no desktop program is ever really started.
        ShellOpen::install(&shellOpen);
        linkModulesIn(); // the main window's panel, in place of the media module
    }
    // Removed before the test object, which owns shellOpen, is destroyed.
    void cleanupTestCase() { ShellOpen::install(nullptr); }

    void init()
    {
        openFreshData();
        panel = std::make_unique<LibraryPanel>();
        // The panel is given the shared docQuery and database, so rows inserted directly show
        // after query()->reopen().
        panel->setQuery(data->docQuery, &data->database);
        panel->resize(900, 500);
        panel->show();
        // The recorder lives across tests, so its list is cleared each time.
        shellOpen.opened.clear();
    }
    void cleanup()
    {
        // The panel goes first, since it still points at the query and database that
        // closeFreshData closes.
        panel.reset();
        closeFreshData();
    }

    void layoutOfThePanel()
    {
        QCOMPARE(panel->objectName(), QStringLiteral("Panel12"));
        auto *tree = panel->findChild<QTreeWidget *>("TreeView2");
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("All"));
        QVERIFY(root->isExpanded());
        QStringList kinds;
        for (int i = 0; i < root->childCount(); ++i)
            kinds << root->child(i)->text(0);
        // The order of the kinds under "All" is part of the check.
        QCOMPARE(kinds, (QStringList{"Music", "Movie", "Game", "Software", "Book", "Picture", "Other"}));
        QCOMPARE(tree->indentation(), 35);

        DBGrid *g = grid();
        QCOMPARE(g->model()->columnCount(), 2);
        QCOMPARE(g->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("File Name"));
        QCOMPARE(g->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kind"));
        QCOMPARE(g->columnWidth(0), 363);
        QCOMPARE(g->columnWidth(1), 236);
        QVERIFY(g->horizontalHeader()->defaultAlignment() & Qt::AlignHCenter);
        QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(g->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Kind cells are centred.
        addRow("a.mp3", "Music", "t");
        query()->reopen();
        auto *delegate = g->itemDelegateForColumn(1);
        QVERIFY(delegate);
        QVERIFY(delegate != g->itemDelegate());

        auto *menu = panel->findChild<QMenu *>("PopFiles");
        QStringList items;
        for (QAction *a : menu->actions())
            items << a->objectName() + '=' + a->text();
        // Each menu entry is checked as object name and caption together.
        QCOMPARE(items, (QStringList{"N4=Add Directory", "N5=Add File", "N6=Remove File", "N7=Remove All"}));
        QStringList captions;
        for (const char *name : {"Button86", "Button87", "Button88", "btSearch", "Button68"})
            captions << panel->findChild<QPushButton *>(name)->text();
        QCOMPARE(captions, (QStringList{"Add dir", "Add file", "Remove", "Query", "All"}));
        QVERIFY(panel->findChild<QLineEdit *>("etFileName"));
        QStringList bar;
        for (QPushButton *b : player()->findChildren<QPushButton *>())
            bar << b->text();
        QCOMPARE(bar, (QStringList{"Play", "Pause", "Stop", "Next", "Prev", "Step", "Back", "Record", "Eject"}));
    }

    // "All" in the tree refuses both additions with their own texts; the "All" button
    // leaves the kind, so a later "Add file" files under it.
    void kindRulesAndTheirTwoMessages()
    {
        const QString file = mediaCopy(tone, "x.mp3");
        chooseKind("All");
        QCOMPARE(panel->currentKind(), QStringLiteral("All"));
        // With "All" chosen neither addition opens a chooser; each gives its own refusal, in the
        // order clicked.
        click("Button86");
        click("Button87");
        QCOMPARE(ui->ui.messages,
            (QStringList{"Please select a kind, can't be all!", "Please select a kind, can't be null!"}));
        chooseKind("Game");
        // "All" lists every row but leaves the tree's kind as Game.
        click("Button68");
        QCOMPARE(panel->currentKind(), QStringLiteral("Game"));
        ui->ui.fileAnswers << file;
        click("Button87");
        // "Add file" stores the folder with a trailing "/" and no title, under the kind still
        // current.
        QCOMPARE(data->database
                     .scalar("select kind || '|' || fname || '|' || path || '|' || "
                             "coalesce(title, 'null') from doc")
                     .toString(),
            "Game|x.mp3|" + media.path() + "/|null");
        QCOMPARE(shown().last(), QStringLiteral("|Game"));
        QVERIFY(player()->fileName().isEmpty()); // the preload is for "Music" only
    }

    void addFileUnderMusicPreloadsThePlayer()
    {
        const QString file = mediaCopy(tone, "first.mp3");
        ui->ui.fileAnswers << file;
        click("Button87");
        // A fresh panel starts on "Music" without a kind being chosen.
        QCOMPARE(panel->currentKind(), QStringLiteral("Music"));
        // The stored folder ends in "/" and the player joins it with another "/", giving the
        // double slash.
        QCOMPARE(player()->fileName(), media.path() + "//first.mp3");
        QVERIFY(player()->isOpen());
        QVERIFY(player()->autoEnable());
        // Loaded once per run: a later file does not replace it.
        ui->ui.fileAnswers << mediaCopy(tone, "second.mp3");
        click("Button87");
        QCOMPARE(player()->fileName(), media.path() + "//first.mp3");
    }

    void scanOfTheBookExample()
    {
        QTemporaryDir trees;
        const QString f = trees.filePath("F");
        touch(f + "/a.mp3");
        // The hidden file is passed over while the subfolder's file is found.
        touch(f + "/.hidden");
        touch(f + "/sub/b.txt");
        addRow("old.pdf", "Book", "old");
        chooseKind("Book");
        QSignalSpy done(panel.get(), &LibraryPanel::scanFinished);
        ui->ui.fileAnswers << f;
        click("Button86");
        // While the scan runs LongTasks holds its busy text; it is cleared once the scan ends.
        QCOMPARE(LongTasks::current(), QStringLiteral("A folder scan is under way. Please wait."));
        QVERIFY(done.wait(20000));
        QVERIFY(LongTasks::current().isEmpty());
        QVERIFY(ui->ui.errors.isEmpty());
        const QStringList rows = shown();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.first(), QStringLiteral("old|Book"));
        // The older row comes first; each scanned title is its folder's name, a hyphen and its own
        // name, so F/a.mp3 gives "F-a.mp3" and F/sub/b.txt gives "sub-b.txt". The two may come in
        // either order, hence the set.
        QCOMPARE(QSet<QString>(rows.begin() + 1, rows.end()), (QSet<QString>{"F-a.mp3|Book", "sub-b.txt|Book"}));
        QCOMPARE(query()->recNo(), 2); // the last one stored is current
        QCOMPARE(grid()->currentIndex().row(), 2);
        // Scanned rows store the folder without a trailing "/", unlike "Add file".
        QCOMPARE(data->database
                     .scalar("select group_concat(path || '|' || fname, ',') from "
                             "(select * from doc where kind = 'Book' and fname <> 'old.pdf' "
                             "order by fname)")
                     .toString(),
            f + "|a.mp3," + f + "/sub|b.txt");
        // No duplicate check: the same folder again catalogues it again.
        scan(f);
        // Two more rows on top of the three: 3 + 2 = 5.
        QCOMPARE(shown().size(), 5);
        QCOMPARE(data->database.scalar("select count(*) from doc").toInt(), 5);
    }

    // A list longer than its first screenful, then a scan: each new row shows once.
    void scanAfterAListOfThreeHundredRows()
    {
        // One transaction around the 300 inserts keeps the setup fast.
        data->database.exec("begin");
        for (int i = 0; i < 300; ++i)
            addRow(QStringLiteral("old%1.mp3").arg(i), "Music", QStringLiteral("old %1").arg(i));
        data->database.exec("commit");
        query()->reopen();
        QTemporaryDir trees;
        for (int i = 0; i < 5; ++i)
            touch(trees.filePath(QStringLiteral("F/new%1.mp3").arg(i)));
        scan(trees.filePath("F"));
        QVERIFY(ui->ui.errors.isEmpty());
        QCOMPARE(data->database.scalar("select count(*) from doc").toInt(), 305);
        const QStringList rows = shown();
        QCOMPARE(rows.size(), 305);
        // All 305 titles are distinct, so no row shows twice or goes missing once the list grows
        // past what was first fetched.
        QCOMPARE(QSet<QString>(rows.begin(), rows.end()).size(), 305);
        // The last stored row, index 304 of 305, becomes current.
        QCOMPARE(query()->recNo(), 304);
    }

    // A file whose name is not UTF-8 is catalogued under a readable name and plays.
    void aNameThatIsNotUtf8Plays()
    {
        QTemporaryDir trees;
        // The folder and file names are raw bytes that are not valid UTF-8, made with mkdir and
        // rename because a QString path cannot express them.
        const QByteArray dir = QFile::encodeName(trees.path()) + "/caf\xe9";
        QVERIFY(::mkdir(dir.constData(), 0700) == 0);
        QVERIFY(QFile::copy(tone, trees.filePath("plain.mp3")));
        QVERIFY(
            ::rename(QFile::encodeName(trees.filePath("plain.mp3")).constData(), (dir + "/\xe9t\xe9.mp3").constData())
            == 0);
        scan(trees.path());
        // The shown title is decoded into readable text.
        QCOMPARE(shown(), QStringList{QString::fromUtf8("café-été.mp3|Music")});
        doubleClickRow(0);
        QVERIFY2(ui->ui.messages.isEmpty(), qPrintable(ui->ui.messages.join('\n')));
        QCOMPARE(player()->state(), MediaPlayerBar::State::Playing);
        // The tone is about 0.7 s; the 15 s bound allows for a slow media back end.
        QTRY_COMPARE_WITH_TIMEOUT(player()->state(), MediaPlayerBar::State::Stopped, 15000); // played to its end
        QVERIFY(ui->ui.messages.isEmpty());
        // Qt cannot remove names it cannot read back.
        ::unlink((dir + "/\xe9t\xe9.mp3").constData());
        ::rmdir(dir.constData());
    }

    // The scan's progress box comes after half a second, not after Qt's default four.
    void theProgressBoxComesSoon()
    {
        QTemporaryDir trees;
        touch(trees.filePath("F/a.mp3"));
        // An immediate transaction on a second connection holds the write lock, so the scan's
        // inserts wait and the scan cannot finish before the box shows.
        Database blocker; // holds the database so the scan waits
        blocker.open(folder->databasePath());
        blocker.exec("begin immediate");
        QSignalSpy done(panel.get(), &LibraryPanel::scanFinished);
        ui->ui.fileAnswers << trees.filePath("F");
        click("Button86");
        auto *progress = panel->findChild<QProgressDialog *>("scanProgress");
        QVERIFY(progress);
        // The box exists but stays hidden right after the click.
        QVERIFY(!progress->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), 2500);
        // Committing releases the lock, letting the scan store its row and finish.
        blocker.exec("commit");
        QVERIFY(done.wait(20000));
        QCOMPARE(shown(), QStringList{"F-a.mp3|Music"});
    }

    void longFolderNamesAreCutToThirtyCharacters()
    {
        QTemporaryDir trees;
        // The folder name has 37 characters; the title keeps its first 30, "Concert recordings of
        // the seas".
        const QString name = QStringLiteral("Concert recordings of the seas") + "on 2004";
        touch(trees.filePath(name + "/intro.mp3"));
        touch(trees.filePath("abcdefghijklmnopqrstuvwxyz1234/x.mp3")); // exactly thirty stay whole
        scan(trees.filePath(name));
        scan(trees.filePath("abcdefghijklmnopqrstuvwxyz1234"));
        QCOMPARE(shown(),
            (QStringList{"Concert recordings of the seas-intro.mp3|Music",
                "abcdefghijklmnopqrstuvwxyz1234-x.mp3|Music"}));
        // The first scan preloaded the player and the second left it; scanned rows have no
        // trailing "/", so the path has a single slash.
        QCOMPARE(player()->fileName(), trees.filePath(name) + "/intro.mp3"); // the preload after the scan
    }

    void aLoopingLinkIsPassedOver()
    {
        QTemporaryDir trees;
        const QString f = trees.filePath("F");
        touch(f + "/sub/b.mp3");
        // sub/back points back up to F; the scan must not go round it again, so b.mp3 is
        // catalogued once.
        QVERIFY(QFile::link(f, f + "/sub/back"));
        scan(f);
        QCOMPARE(shown(), QStringList{"sub-b.mp3|Music"});
    }

    // Twelve folders each with two links to the next: every file once.
    void aDiamondOfLinksIsScannedOnce()
    {
        QTemporaryDir trees;
        // Each folder d(i−1) has two links to d(i), so d11 can be reached by 2^11 = 2048 routes;
        // the scan must still catalogue each of the 12 files once.
        for (int i = 0; i < 12; ++i) {
            touch(trees.filePath(QStringLiteral("d%1/f%1.mp3").arg(i)));
            if (i > 0)
                for (const char *side : {"left", "right"})
                    QVERIFY(QFile::link(trees.filePath(QStringLiteral("d%1").arg(i)),
                        trees.filePath(QStringLiteral("d%1/%2").arg(i - 1).arg(QLatin1String(side)))));
        }
        scan(trees.filePath("d0"));
        QCOMPARE(data->database.scalar("select count(*) from doc").toInt(), 12);
        QCOMPARE(shown().size(), 12);
    }

    // Cancelling keeps what was stored, and the list shows exactly that.
    void cancelledScanKeepsWhatItStored()
    {
        QTemporaryDir trees;
        // 40 × 100 = 4000 files, enough that the scan is still running when the cancel arrives.
        for (int d = 0; d < 40; ++d)
            for (int i = 0; i < 100; ++i)
                touch(trees.filePath(QStringLiteral("d%1/%2.mp3").arg(d).arg(i)));
        QSignalSpy done(panel.get(), &LibraryPanel::scanFinished);
        ui->ui.fileAnswers << trees.path();
        click("Button86");
        QVERIFY(panel->isScanning());
        // Remove is greyed out while the scan runs.
        QVERIFY(!panel->findChild<QPushButton *>("Button88")->isEnabled());
        auto *progress = panel->findChild<QProgressDialog *>("scanProgress");
        QVERIFY(progress);
        // The signal is sent directly, as the box's own Cancel button would send it.
        Q_EMIT progress->canceled();
        QVERIFY(done.wait(20000));
        const int stored = data->database.scalar("select count(*) from doc").toInt();
        // Fewer than 4000 rows shows the scan stopped early, and the list then shows exactly the
        // stored rows.
        QVERIFY(stored < 4000);
        QCOMPARE(shown().size(), stored);
        QVERIFY(panel->findChild<QPushButton *>("Button88")->isEnabled());
        QVERIFY(LongTasks::current().isEmpty());
    }

    // Closing the window in the middle of a scan stops it; what it stored stays whole.
    void closingDuringAScanEndsIt()
    {
        QTemporaryDir trees;
        // 20 × 100 = 2000 files, so the panel is destroyed mid-scan.
        for (int d = 0; d < 20; ++d)
            for (int i = 0; i < 100; ++i)
                touch(trees.filePath(QStringLiteral("d%1/%2.mp3").arg(d).arg(i)));
        ui->ui.fileAnswers << trees.path();
        click("Button86");
        QVERIFY(panel->isScanning());
        // Destroying the panel must stop the scan and clear the busy text before it returns.
        panel.reset();
        QVERIFY(LongTasks::current().isEmpty());
        // Every stored row has a title and the kind "Music", so no partly written row was left.
        QCOMPARE(data->database.scalar("select count(*) from doc where title is null or kind <> 'Music'").toInt(),
            0);
    }

    // "Remove All" removes the rows the list shows, whatever the tree's kind, after a
    // question with their count; the list stays open for the next addition.
    void removeAllRemovesWhatTheListShows_data()
    {
        QTest::addColumn<QString>("list"); // "all", or a search text
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("count");
        // "all" lists every row through the All button and any other text is a search; left names
        // the files that remain, count the rows listed before removal.
        QTest::newRow("after All") << "all" << true << "" << 3;
        QTest::newRow("after All, answered No") << "all" << false << "a.mp3,b.mp3,m.avi" << 3;
        // Searching "m" lists only the row titled "m", so only m.avi goes while a.mp3 and b.mp3
        // stay.
        QTest::newRow("after a search") << "m" << true << "a.mp3,b.mp3" << 1;
    }
    void removeAllRemovesWhatTheListShows()
    {
        QFETCH(QString, list);
        QFETCH(bool, yes);
        QFETCH(QString, left);
        QFETCH(int, count);
        addRow("a.mp3", "Music", "a");
        addRow("b.mp3", "Music", "b");
        addRow("m.avi", "Movie", "m");
        query()->reopen();
        if (list == "all") {
            click("Button68");
        } else {
            panel->findChild<QLineEdit *>("etFileName")->setText(list);
            click("btSearch");
        }
        QCOMPARE(shown().size(), count);
        // The answer the confirming question receives.
        ui->ui.answer = yes;
        panel->findChild<QAction *>("N7")->trigger();
        QCOMPARE(ui->ui.questions.size(), 1);
        // The question states how many rows will go.
        QVERIFY2(ui->ui.questions.first().contains(QString::number(count)), qPrintable(ui->ui.questions.first()));
        QCOMPARE(data->database
                     .scalar("select coalesce(group_concat(fname), '') from (select fname from doc "
                             "order by fname)")
                     .toString(),
            left);
        QVERIFY(query()->isActive());
        QCOMPARE(shown().size(), yes ? 0 : count);
        // The list is open: the next addition works and shows.
        ui->ui.fileAnswers << mediaCopy(tone, "next.mp3");
        // With no kind chosen the panel is on "Music", so the added file shows in the still-open
        // list.
        click("Button87");
        QVERIFY2(ui->ui.errors.isEmpty(), qPrintable(ui->ui.errors.join('\n')));
        QCOMPARE(shown().size(), (yes ? 0 : count) + 1);
        QCOMPARE(data->database.scalar("select count(*) from doc where fname = 'next.mp3'").toInt(), 1);
    }

    void removeAllOnAnEmptyListSaysSo()
    {
        // No Game rows exist, so the list is empty and no question is asked.
        chooseKind("Game");
        panel->findChild<QAction *>("N7")->trigger();
        QVERIFY(ui->ui.questions.isEmpty());
        QCOMPARE(ui->ui.messages, QStringList{"The list is empty: there is nothing to remove."});
    }

    void searchesBindTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // The search text is bound, so a quote needs no escaping, case is ignored, "%" and "_"
        // match only themselves (so "a_b" misses "axb"), and the text matches anywhere in the
        // title.
        QTest::newRow("a quote") << "it's" << QStringList{"it's mine|Music"};
        QTest::newRow("case") << "IT'S MINE" << QStringList{"it's mine|Music"};
        QTest::newRow("percent is literal") << "%" << QStringList{"100% pure|Music"};
        QTest::newRow("underscore is literal") << "a_b" << QStringList{"a_b|Movie"};
        QTest::newRow("anywhere") << "mp3" << QStringList{"x-y.mp3|Book"};
        QTest::newRow("empty: every titled row")
            << "" << QStringList{"it's mine|Music", "100% pure|Music", "a_b|Movie", "axb|Movie", "x-y.mp3|Book"};
    }
    void searchesBindTheText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        addRow("1", "Music", "it's mine");
        addRow("2", "Music", "100% pure");
        addRow("3", "Movie", "a_b");
        addRow("4", "Movie", "axb");
        addRow("5", "Book", "x-y.mp3");
        // A NULL title, so no search lists this row, not even the empty one.
        addRow("6", "Music"); // from "Add file": no title
        // Movie is chosen, yet the search covers all kinds and leaves the tree's kind as it was.
        chooseKind("Movie");
        panel->findChild<QLineEdit *>("etFileName")->setText(text);
        click("btSearch");
        QVERIFY(ui->ui.errors.isEmpty());
        QCOMPARE(shown(), found);
        QCOMPARE(panel->currentKind(), QStringLiteral("Movie"));
    }

    void removeDeletesEverySelectedRow()
    {
        for (const char *n : {"a", "b", "c", "d"})
            addRow(n, "Music", n);
        query()->reopen();
        grid()->selectRow(0);
        // Rows 0 and 2, a and c, are selected together; Remove deletes both, leaving b and d.
        grid()->selectionModel()->select(grid()->model()->index(2, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        click("Button88");
        QCOMPARE(shown(), (QStringList{"b|Music", "d|Music"}));
        grid()->clearSelection();
        // With nothing selected nothing is deleted, so two rows stay.
        click("Button88"); // nothing selected: nothing deleted
        QCOMPARE(data->database.scalar("select count(*) from doc").toInt(), 2);
    }

    // Pages go to the browser, other files to the desktop's program; nothing on an empty list.
    void openingPagesAndOtherFiles()
    {
        QSignalSpy pages(panel.get(), &LibraryPanel::openPageRequested);
        // Both rows are filed under "Music", yet the extension decides: .TXT, in capitals, is a
        // page and .pdf another file.
        addRow("notes.TXT", "Music", "n");
        addRow("report.pdf", "Music", "r");
        touch(media.filePath("report.pdf"));
        query()->reopen();
        doubleClickRow(0);
        QCOMPARE(pages.size(), 1);
        // A page is not opened here: the panel emits openPageRequested with the file's local URL.
        QCOMPARE(pages.first().first().toUrl(), QUrl::fromLocalFile(media.path() + "/notes.TXT"));
        doubleClickRow(1);
        // Other files go to the desktop opener as folder and name.
        QCOMPARE(shellOpen.opened, QStringList{media.path() + "|report.pdf"});
        chooseKind("Game");
        // Under Game the list is empty, and a double click opens nothing.
        doubleClickRow(0);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(shellOpen.opened.size(), 1);
    }

    // Programs of "Game" and "Software" start in their folder after a first "Yes",
    // remembered for that row; other files of those kinds go to the desktop's program.
    void programsStartAfterAFirstYes()
    {
        QTemporaryDir games;
        const QString program = games.filePath("play.sh");
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        // The owner execute bit makes play.sh count as a program; manual.pdf in the same folder
        // does not.
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
        touch(games.filePath("manual.pdf"));
        addRow("play.sh", "Game", "p", games.path());
        addRow("manual.pdf", "Game", "m", games.path());
        chooseKind("Game");
        ui->ui.answer = false;
        // Answering No opens nothing and stores nothing.
        doubleClickRow(0);
        QCOMPARE(ui->ui.questions.size(), 1);
        QVERIFY(ui->ui.questions.first().contains(program));
        QVERIFY(shellOpen.opened.isEmpty());
        ui->ui.answer = true;
        doubleClickRow(0);
        QCOMPARE(ui->ui.questions.size(), 2);
        // After Yes the program is started in its folder, recorded with the "start:" prefix.
        QCOMPARE(shellOpen.opened, QStringList{"start:" + games.path() + "|play.sh"});
        doubleClickRow(0); // remembered: no question
        QCOMPARE(ui->ui.questions.size(), 2);
        QCOMPARE(shellOpen.opened.size(), 2);
        doubleClickRow(1);
        QCOMPARE(shellOpen.opened.last(), games.path() + "|manual.pdf");
        // One agreement row in docprogram, for play.sh; opening manual.pdf asked nothing.
        QCOMPARE(data->database.scalar("select count(*) from docprogram").toInt(), 1);
        // The same program under "Other" is a file, opened by the desktop.
        addRow("play.sh", "Other", "o", games.path());
        chooseKind("Other");
        // Under "Other" the same program is opened as a plain file, with no question.
        doubleClickRow(0);
        QCOMPARE(shellOpen.opened.last(), games.path() + "|play.sh");
        QCOMPARE(ui->ui.questions.size(), 2);
        // The agreement goes with its row.
        chooseKind("Game");
        grid()->selectRow(0);
        // Removing the Game row also removes its docprogram entry.
        click("Button88");
        QCOMPARE(data->database.scalar("select count(*) from docprogram").toInt(), 0);
    }

    // a.mp3, b.txt, c.mp3 with a playing: c follows; after c the playing stops.
    void playbackSkipsAPageAndStopsAtTheEnd()
    {
        mediaCopy(tone, "a.mp3");
        mediaCopy(tone, "c.mp3");
        addRow("a.mp3", "Music", "a");
        addRow("b.txt", "Music", "b");
        addRow("c.mp3", "Music", "c");
        query()->reopen();
        QVERIFY(player()->autoEnable());
        doubleClickRow(0);
        QCOMPARE(player()->fileName(), media.path() + "/a.mp3");
        QCOMPARE(player()->state(), MediaPlayerBar::State::Playing);
        // Playing from a double click turns autoEnable off.
        QVERIFY(!player()->autoEnable());
        QCOMPARE(player()->enabledButtons(), MediaPlayerBar::kPlayingSet);
        // When a ends, b.txt is passed over and c follows; the query moves with it to row 2.
        QTRY_COMPARE_WITH_TIMEOUT(player()->fileName(), media.path() + "/c.mp3", 15000);
        QCOMPARE(query()->recNo(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(player()->state(), MediaPlayerBar::State::Stopped, 15000);
        // The short wait shows that no further file is taken after c ends.
        QTest::qWait(300);
        QCOMPARE(player()->fileName(), media.path() + "/c.mp3");
        QCOMPARE(player()->state(), MediaPlayerBar::State::Stopped);
        QCOMPARE(player()->enabledButtons(), MediaPlayerBar::kPlayingSet); // the advance leaves the buttons
    }

    // The advance finds the next playable row in the data and moves the grid once.
    void theAdvanceMovesOnce()
    {
        mediaCopy(tone, "a.mp3");
        mediaCopy(tone, "b.mp3");
        data->database.exec("begin");
        addRow("a.mp3", "Music", "a");
        for (int i = 0; i < 300; ++i)
            addRow(QStringLiteral("n%1.txt").arg(i), "Music", QStringLiteral("n%1").arg(i));
        addRow("b.mp3", "Music", "b");
        data->database.exec("commit");
        query()->reopen();
        doubleClickRow(0);
        // The spy starts after the double click, so only the advance's moves are counted.
        QSignalSpy moves(query(), &RecordQuery::currentChanged);
        QTRY_COMPARE_WITH_TIMEOUT(player()->fileName(), media.path() + "/b.mp3", 15000);
        QCOMPARE(moves.size(), 1);
        // a is row 0, the 300 pages rows 1 to 300, and b row 301; the grid moves once, straight
        // there, not through the pages.
        QCOMPARE(query()->recNo(), 301);
        QCOMPARE(grid()->currentIndex().row(), 301);
        click("Stop");
    }

    // a.mp3, b.mp3, c.txt with b playing: c is passed over and a plays.
    void playbackWrapsOverATrailingPage()
    {
        mediaCopy(tone, "a.mp3");
        mediaCopy(tone, "b.mp3");
        addRow("a.mp3", "Music", "a");
        addRow("b.mp3", "Music", "b");
        addRow("c.txt", "Music", "c");
        query()->reopen();
        doubleClickRow(1);
        QCOMPARE(player()->fileName(), media.path() + "/b.mp3");
        // After b, c.txt is passed over and the list wraps to a at row 0.
        QTRY_COMPARE_WITH_TIMEOUT(player()->fileName(), media.path() + "/a.mp3", 15000);
        QCOMPARE(query()->recNo(), 0);
        QCOMPARE(player()->state(), MediaPlayerBar::State::Playing);
        click("Stop");
        QCOMPARE(player()->state(), MediaPlayerBar::State::Stopped);
        QCOMPARE(player()->enabledButtons(), MediaPlayerBar::kStoppedSet);
    }

    // The list switched to rows that cannot play while a piece plays: the end plays nothing.
    void playbackEndsWhenNothingIsPlayable()
    {
        mediaCopy(tone, "a.mp3");
        addRow("a.mp3", "Music", "a");
        addRow("x.txt", "Book", "x");
        addRow("y.pdf", "Book", "y");
        query()->reopen();
        doubleClickRow(0);
        QCOMPARE(player()->state(), MediaPlayerBar::State::Playing);
        // The list now shows only Book rows, none playable, while a still plays.
        chooseKind("Book");
        QTRY_COMPARE_WITH_TIMEOUT(player()->state(), MediaPlayerBar::State::Stopped, 15000);
        QTest::qWait(300);
        // The player still holds a.mp3 and took no row from the new list.
        QCOMPARE(player()->fileName(), media.path() + "/a.mp3");
        QCOMPARE(player()->state(), MediaPlayerBar::State::Stopped);
        QVERIFY(ui->ui.errors.isEmpty());
    }

    // SONG.MP3 plays with the video window hidden; a .mpg shows it; closing it stops the player.
    void videoWindowFollowsTheKindOfFile()
    {
        // The capital extension is still taken as audio.
        mediaCopy(tone, "SONG.MP3");
        mediaCopy(clip, "clip.mpg");
        addRow("SONG.MP3", "Music", "s");
        addRow("clip.mpg", "Music", "c");
        query()->reopen();
        doubleClickRow(0);
        QCOMPARE(player()->state(), MediaPlayerBar::State::Playing);
        VideoWindow *video = panel->videoWindow();
        QVERIFY(video);
        QVERIFY(!video->isVisible());
        QCOMPARE(video->objectName(), QStringLiteral("TmtvFrm"));
        QCOMPARE(video->windowTitle(), QStringLiteral("MTV"));
        QVERIFY(video->windowFlags() & Qt::WindowStaysOnTopHint);
        doubleClickRow(1);
        QCOMPARE(player()->fileName(), media.path() + "/clip.mpg");
        QVERIFY(video->isVisible());
        // The window opens at this fixed size and position.
        QCOMPARE(video->size(), QSize(359, 309));
        QCOMPARE(video->pos(), QPoint(192, 107));
        video->resize(500, 400);
        // The video widget follows the window's new size.
        QTRY_COMPARE(video->display()->size(), QSize(500, 400)); // the video fills the window
        // Closing the window stops playback and resets the buttons.
        QVERIFY(video->close());
        QVERIFY(!video->isVisible());
        QCOMPARE(player()->state(), MediaPlayerBar::State::Stopped);
        QCOMPARE(player()->enabledButtons(), MediaPlayerBar::kStoppedSet);
        QVERIFY(ui->ui.errors.isEmpty());
    }

    // A file that cannot be played is named once; the bar stays usable.
    void aFileThatWillNotPlayIsNamedOnce_data()
    {
        QTest::addColumn<QString>("kind"); // gone, empty, corrupt
        QTest::addColumn<QString>("reason");
        QTest::newRow("gone") << "gone"
                              << "it does not exist";
        QTest::newRow("empty") << "empty"
                               << "it is empty";
        // The corrupt case has an empty reason, so only the common start of the message is
        // checked.
        QTest::newRow("corrupt") << "corrupt"
                                 << "";
    }
    void aFileThatWillNotPlayIsNamedOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString name = kind + ".mp3";
        QFile::remove(media.filePath(name));
        if (kind != "gone") {
            QFile f(media.filePath(name));
            // Opening for writing leaves an empty file; the corrupt case fills it with 4096 bytes
            // of one repeated value, which is no valid mp3.
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == "corrupt")
                f.write(QByteArray(4096, '\x5a'));
        }
        addRow(name, "Music", kind);
        query()->reopen();
        doubleClickRow(0);
        QTRY_COMPARE_WITH_TIMEOUT(ui->ui.messages.size(), 1, 15000);
        // The pause makes sure no second message follows.
        QTest::qWait(300);
        QCOMPARE(ui->ui.messages.size(), 1);
        const QString text = ui->ui.messages.first();
        QVERIFY2(text.startsWith("The file " + media.path() + "/" + name + " cannot be played: " + reason),
            qPrintable(text));
        QVERIFY(ui->ui.errors.isEmpty());
        QVERIFY(!panel->videoWindow() || !panel->videoWindow()->isVisible());
        QVERIFY(player()->button(MediaPlayerBar::Play)->isEnabled());
    }

    // Play on a row that is no media file: said, and the bar is not greyed out.
    void playOnAPageKeepsTheBarUsable()
    {
        mediaCopy(tone, "a.mp3");
        QFile readme(media.filePath("readme.txt"));
        QVERIFY(readme.open(QIODevice::WriteOnly));
        readme.write("Read me first.\n");
        readme.close();
        addRow("readme.txt", "Music", "r");
        addRow("a.mp3", "Music", "a");
        query()->reopen();
        query()->first();
        // The first row is loaded into the player without playing.
        panel->preloadPlayer();
        QCOMPARE(player()->fileName(), media.path() + "/readme.txt");
        QVERIFY(player()->button(MediaPlayerBar::Play)->isEnabled());
        click("Play");
        // The failure may come as a message or as an error; exactly one must appear, naming the
        // file.
        QTRY_COMPARE_WITH_TIMEOUT(ui->ui.messages.size() + ui->ui.errors.size(), 1, 15000);
        QTest::qWait(300);
        QCOMPARE(ui->ui.messages.size() + ui->ui.errors.size(), 1);
        QVERIFY((ui->ui.messages + ui->ui.errors).first().contains("readme.txt"));
        QVERIFY(player()->button(MediaPlayerBar::Play)->isEnabled());
        grid()->selectRow(1);
        click("Play");
        // Play takes the selected row, not the file loaded before.
        QCOMPARE(player()->fileName(), media.path() + "/a.mp3");
        QCOMPARE(player()->state(), MediaPlayerBar::State::Playing);
        click("Stop");
    }

    // A chain that meets a file that will not play notes it and goes on to the next.
    void aChainGoesOnPastABrokenFile()
    {
        mediaCopy(tone, "a.mp3");
        mediaCopy(tone, "c.mp3");
        QFile bad(media.filePath("b.mp3"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(4096, '\x5a'));
        bad.close();
        addRow("a.mp3", "Music", "a");
        // gone.mp3 has no file on disk and b.mp3 is corrupt; both are passed over on the way to c.
        addRow("gone.mp3", "Music", "g");
        addRow("b.mp3", "Music", "b");
        addRow("c.mp3", "Music", "c");
        query()->reopen();
        doubleClickRow(0);
        QTRY_COMPARE_WITH_TIMEOUT(player()->fileName(), media.path() + "/c.mp3", 20000);
        auto *notice = panel->findChild<QLabel *>("playerNotice");
        QVERIFY(notice);
        // On failure the notice's text is printed, showing which file stopped the chain.
        QTRY_VERIFY2_WITH_TIMEOUT(player()->state() == MediaPlayerBar::State::Playing, qPrintable(notice->text()),
            5000);
        QCOMPARE(query()->recNo(), 3);
        // Failures appear in the playerNotice label, so the chain never waits on a dialog.
        QVERIFY(ui->ui.messages.isEmpty()); // no box stops the chain
        QVERIFY(notice->isVisible());
        QVERIFY(notice->text().contains("b.mp3"));
        QTRY_COMPARE_WITH_TIMEOUT(player()->state(), MediaPlayerBar::State::Stopped, 15000);
    }

    // A list where nothing plays: the chain ends after one round.
    void aChainOfBrokenFilesEnds()
    {
        mediaCopy(tone, "a.mp3");
        addRow("a.mp3", "Music", "a");
        addRow("gone1.mp3", "Music", "g1");
        addRow("gone2.mp3", "Music", "g2");
        addRow("x.txt", "Music", "x");
        query()->reopen();
        doubleClickRow(0);
        // Removed while it plays, so when the chain wraps round nothing in the list can play.
        QFile::remove(media.filePath("a.mp3")); // gone before the chain comes back to it
        auto *notice = panel->findChild<QLabel *>("playerNotice");
        QVERIFY(notice);
        // A notice naming a.mp3 shows the chain came back to the start.
        QTRY_VERIFY_WITH_TIMEOUT(notice->text().contains("a.mp3"), 20000);
        QTest::qWait(500);
        const int row = query()->recNo();
        QTest::qWait(500);
        // Two readings 500 ms apart give the same row, so the chain stopped instead of cycling.
        QCOMPARE(query()->recNo(), row);
        QVERIFY(ui->ui.messages.isEmpty());
    }

    // With "Music", Play takes the selected row from its start; Pause and Stop set their buttons.
    void playerButtons()
    {
        mediaCopy(tone, "a.mp3");
        mediaCopy(tone, "b.mp3");
        addRow("a.mp3", "Music", "a");
        addRow("b.mp3", "Music", "b");
        query()->reopen();
        doubleClickRow(0);
        click("Pause");
        QCOMPARE(player()->state(), MediaPlayerBar::State::Paused);
        QCOMPARE(player()->enabledButtons(), MediaPlayerBar::kPausedSet);
        click("Stop");
        QCOMPARE(player()->enabledButtons(), MediaPlayerBar::kStoppedSet);
        grid()->selectRow(1);
        // Play starts the selected row, b, from its start.
        click("Play");
        QCOMPARE(player()->fileName(), media.path() + "/b.mp3");
        QCOMPARE(player()->state(), MediaPlayerBar::State::Playing);
        QCOMPARE(player()->enabledButtons(), MediaPlayerBar::kPlayingSet);
        click("Stop");
    }

    // The tray's items act once the player has a file.
    void trayPlaysAndStopsMusic()
    {
        // The test's own panel goes, so the only library panel is the main window's.
        panel.reset();
        mediaCopy(tone, "a.mp3");
        addRow("a.mp3", "Music", "a");
        query()->reopen();
        MainWindow w;
        w.attachData(data.get());
        w.show();
        QAction *play = w.findChild<QMenu *>("pmPopIcon")->findChild<QAction *>("N8");
        QAction *stop = w.findChild<QMenu *>("pmPopIcon")->findChild<QAction *>("N9");
        // The tray's Play and Stop items stay disabled while the player has no file.
        QVERIFY(!play->isEnabled());
        QVERIFY(!stop->isEnabled());
        // "Button71" brings up the library panel, which preloads the first Music row and enables
        // the tray items.
        QTest::mouseClick(w.findChild<QPushButton *>("Button71"), Qt::LeftButton);
        QCOMPARE(w.currentPanel()->objectName(), QStringLiteral("Panel12"));
        auto *library = w.findChild<LibraryPanel *>("Panel12");
        QCOMPARE(library->player()->fileName(), media.path() + "/a.mp3"); // preloaded
        QVERIFY(play->isEnabled());
        play->trigger();
        QCOMPARE(library->player()->state(), MediaPlayerBar::State::Playing);
        stop->trigger();
        QCOMPARE(library->player()->state(), MediaPlayerBar::State::Stopped);
        QVERIFY(ui->ui.errors.isEmpty());
        // Pages open in the browser overlay.
        browserEntry.set([](QBoxLayout *, QWidget *parent) -> BrowserSeam * { return new PageRecorder(parent); });
        PageRecorder::opened.clear();
        Q_EMIT library->openPageRequested(QUrl::fromLocalFile(media.path() + "/b.txt"));
        // A page request brings up the browser panel "Panel10" and passes it the URL.
        QVERIFY(qmtest::child<QWidget>(&w, "Panel10")->isVisible());
        QCOMPARE(PageRecorder::opened, QList<QUrl>{QUrl::fromLocalFile(media.path() + "/b.txt")});
        // The factory is reset so later tests do not build a PageRecorder.
        browserEntry.set(nullptr);
    }
};

// QTEST_MAIN gives the widgets, the video window and the player a full application object.
QTEST_MAIN(LibraryPanelTest)
#include "test_library_panel.moc"
