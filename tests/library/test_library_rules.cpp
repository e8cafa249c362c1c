// The library's rules without windows: the list and search statements run on a real
// database, titles, extension classes, the play-list advance, and the folder walk and
// scan over real folder trees with links.
#include "database.h"
#include "emptyfile.h"
#include "folderscan.h"
#include "libraryrules.h"
#include "librarystore.h"
#include "playlist.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;

namespace {

// A list of file names with a current row, as the advance sees the library list.
class NameList : public PlayList {
public:
    // The file names the advance reads, one per row, in list order.
    QStringList names;
    int row = 0;
    int count() const override { return int(names.size()); }
    // The row is capped at the count, so a row past the end reads as the count: in the "already
    // past the end" case, one name and row 1 give current 1, not 2.
    int current() const override { return std::min(row, count()); }
    QString fileNameAt(int r) const override { return names.value(r); }
};

// Collects each file the walk reports as "folder|name", both decoded from UTF-8, in reported
// order, so tests can check both which files were found and where each folder string ends.
QStringList walked(const QString &folder)
{
    QStringList out;
    FolderWalk walk;
    // The walk hands over the folder as it was joined during the walk and the entry name
    // separately; the '|' keeps the two apart in one string.
    walk.file = [&](const QByteArray &f, const QByteArray &name) {
        out << QString::fromUtf8(f) + u'|' + QString::fromUtf8(name);
    };
    walk.walk(folder.toUtf8());
    return out;
}

// Makes a file or folder whose name is raw bytes (not UTF-8) under dir.
void touchRaw(const QByteArray &path)
{
    // Everything before the last slash is the folder part. Each of its components is created in
    // turn, and a mkdir failure is ignored because the folder may already exist. For
    // "/t/caf\xe9/x.mp3" the loop makes "/t" and then "/t/caf\xe9", and the file is opened
    // afterwards.
    const int slash = int(path.lastIndexOf('/'));
    QByteArray at;
    for (const QByteArray &part : path.left(slash).split('/')) {
        // The first part of an absolute path is empty, so nothing is added for it; each later part
        // is joined with "/", giving "/t", then "/t/caf\xe9".
        at += (at.isEmpty() && part.isEmpty() ? "" : "/") + part;
        if (!part.isEmpty())
            ::mkdir(at.constData(), 0700);
    }
    // The bytes go to open unchanged, so the name on disk is exactly these bytes and is never
    // re-encoded through QString.
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
    // QVERIFY in this helper returns from the helper alone, but the failure is still recorded
    // against the running test.
    QVERIFY(fd >= 0);
    ::close(fd);
}

} // namespace

// Each private slot is a test run by QTEST_GUILESS_MAIN; a slot ending in _data supplies the rows
// for the slot of the same name without that suffix.
class LibraryRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extensionClasses_data()
    {
        QTest::addColumn<QString>("fname");
        QTest::addColumn<int>("expected");
        // The FileClass values are stored as ints so the data rows and QFETCH share one column
        // type.
        const int audio = int(FileClass::Audio), video = int(FileClass::Video), page = int(FileClass::Page),
                  other = int(FileClass::Other);
        QTest::newRow("mp3") << "a.mp3" << audio;
        QTest::newRow("upper case is lowered") << "SONG.MP3" << audio;
        QTest::newRow("wma") << "x.Wma" << audio;
        QTest::newRow("mpg is video") << "clip.MPG" << video;
        QTest::newRow("mpeg") << "clip.mpeg" << video;
        QTest::newRow("dat") << "v.dat" << video;
        QTest::newRow("asf") << "v.asf" << video;
        QTest::newRow("asx") << "v.asx" << video;
        QTest::newRow("last dot counts") << "a.mp3.txt" << page;
        QTest::newRow("htm") << "index.HTM" << page;
        QTest::newRow("html") << "index.html" << page;
        QTest::newRow("no extension") << "README" << other;
        QTest::newRow("dot only") << "name." << other;
        QTest::newRow("pdf") << "book.pdf" << other;
        QTest::newRow("ogg") << "a.ogg" << audio;
        QTest::newRow("oga") << "a.oga" << audio;
        QTest::newRow("opus") << "a.opus" << audio;
        QTest::newRow("flac") << "a.FLAC" << audio;
        QTest::newRow("wav") << "a.wav" << audio;
        QTest::newRow("m4a") << "a.m4a" << audio;
        QTest::newRow("mp4") << "a.mp4" << video;
        QTest::newRow("mkv") << "a.mkv" << video;
        QTest::newRow("webm") << "a.webm" << video;
        QTest::newRow("avi") << "a.AVI" << video;
    }
    void extensionClasses()
    {
        QFETCH(QString, fname);
        QFETCH(int, expected);
        // The result is cast to int to match the "expected" column.
        QCOMPARE(int(classifyFile(fname)), expected);
    }

    void titlesAndFullNames()
    {
        // As the cases show, a title is the last folder component, a '-', then the file name; a
        // folder of "/" gives an empty component.
        QCOMPARE(scanTitle("/media/F", "a.mp3"), QStringLiteral("F-a.mp3"));
        QCOMPARE(scanTitle("/media/F/sub", "b.txt"), QStringLiteral("sub-b.txt"));
        QCOMPARE(scanTitle("/", "x"), QStringLiteral("-x")); // files right in the root
        // name31 is "Concert recordings of the seaso", 31 characters; the title keeps only the
        // first 30, ending in "seas", while a 30-character name stays whole.
        const QString name31 = QStringLiteral("Concert recordings of the season 2004").left(31);
        QCOMPARE(scanTitle("/m/" + name31, "intro.mp3"), QStringLiteral("Concert recordings of the seas-intro.mp3"));
        QCOMPARE(scanTitle("/m/" + name31.left(30), "i"), name31.left(30) + "-i");
        // Thirty characters, not thirty UTF-16 units: a character outside the BMP stays whole.
        const QString wide = QString::fromUtf8("\U0001F3B5").repeated(31);
        QCOMPARE(scanTitle("/m/" + wide, "s"), QString::fromUtf8("\U0001F3B5").repeated(30) + "-s");
        // Folder and name are joined with "/" without trimming, so a folder with a trailing slash
        // yields "//".
        QCOMPARE(fullFileName("/m/F", "a.mp3"), QStringLiteral("/m/F/a.mp3"));
        QCOMPARE(fullFileName("/m/", "a.mp3"), QStringLiteral("/m//a.mp3"));
    }

    // The statements run on a real database: kinds, the bound search and the delete.
    void statementsOnTheTable()
    {
        // The doc table is there as soon as open returns, since rows are inserted right after it.
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        // The titles cover a quote, a percent sign, an underscore and its near miss "axb",
        // non-ASCII capitals, and one empty title.
        const QList<QStringList> rows{{"a.mp3", "Music", "it's mine"}, {"b.mp3", "Music", "100% pure"},
            {"c.avi", "Movie", "a_b"}, {"d.avi", "Movie", "axb"}, {"e.txt", "Book", "Ärger"},
            {"f.exe", "Other", "ÉCOLE"}, {"g.mp3", "Music", ""}};
        for (const QStringList &r : rows)
            db.exec("insert into doc (fname, path, kind, title) values (?, '/m', ?, ?)",
                {r[0], r[1], r[2].isEmpty() ? QVariant() : QVariant(r[2])});
        // Runs a built statement with its bound parameters, orders the rows by fname and joins the
        // first column with commas, so each check is one string compare.
        auto names = [&](const LibrarySql &s) {
            QStringList out;
            sqlite3_stmt *st = db.prepare(s.sql + " order by fname", s.params);
            while (sqlite3_step(st) == SQLITE_ROW)
                out << columnValue(st, 0).toString();
            sqlite3_finalize(st);
            return out.join(',');
        };
        QCOMPARE(names(kindListSql("All")), QStringLiteral("a.mp3,b.mp3,c.avi,d.avi,e.txt,f.exe,g.mp3"));
        QCOMPARE(names(kindListSql("Music")), QStringLiteral("a.mp3,b.mp3,g.mp3"));
        QCOMPARE(names(kindListSql("Movie")), QStringLiteral("c.avi,d.avi"));
        // A kind that is not named maps to the Other row only: f.exe appears, but e.txt of kind
        // Book does not.
        QCOMPARE(names(kindListSql("anything else")), QStringLiteral("f.exe"));
        // The quote is bound, not spliced into the SQL, and matches only "it's mine"; "IT'S" shows
        // the match ignores ASCII case.
        QCOMPARE(names(titleSearchSql("'")), QStringLiteral("a.mp3"));
        QCOMPARE(names(titleSearchSql("IT'S")), QStringLiteral("a.mp3"));
        // "%" and "_" match only themselves: "_" finds "a_b" but not "axb", and a lone backslash
        // finds nothing.
        QCOMPARE(names(titleSearchSql("%")), QStringLiteral("b.mp3"));
        QCOMPARE(names(titleSearchSql("_")), QStringLiteral("c.avi"));
        QCOMPARE(names(titleSearchSql("a_b")), QStringLiteral("c.avi"));
        QCOMPARE(names(titleSearchSql("\\")), QString());
        // An empty search matches every row that has a title; g.mp3, whose title is NULL, is left
        // out.
        QCOMPARE(names(titleSearchSql("")), QStringLiteral("a.mp3,b.mp3,c.avi,d.avi,e.txt,f.exe")); // not the untitled
        // Removing "Music" deletes a, b and g; removing "All" deletes nothing, as the listing
        // after it shows.
        db.exec(removeKindSql("Music").sql, removeKindSql("Music").params);
        QCOMPARE(names(kindListSql("All")), QStringLiteral("c.avi,d.avi,e.txt,f.exe"));
        db.exec(removeKindSql("All").sql, removeKindSql("All").params);
        QCOMPARE(names(kindListSql("All")), QStringLiteral("c.avi,d.avi,e.txt,f.exe"));
    }

    void advance_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("ended");
        QTest::addColumn<int>("next"); // -1: nothing plays
        const QStringList mixed{"a.mp3", "b.txt", "c.mp3"};
        const QStringList endsInText{"a.mp3", "b.mp3", "c.txt"};
        // From the mixed list, ending on row 0 skips the page b.txt and gives 2. Ending on row 2,
        // the last row, gives -1. In endsInText, ending on row 1 passes the closing c.txt and
        // wraps back to row 0.
        QTest::newRow("skips a page") << mixed << 0 << 2;
        QTest::newRow("stops after the last row") << mixed << 2 << -1;
        QTest::newRow("wraps over a closing page") << endsInText << 1 << 0;
        QTest::newRow("next in order") << endsInText << 0 << 1;
        QTest::newRow("nothing playable") << QStringList{"a.txt", "b.pdf", "c"} << 0 << -1;
        QTest::newRow("nothing playable, from the middle") << QStringList{"a.txt", "b.pdf", "c"} << 1 << -1;
        QTest::newRow("the only piece again") << QStringList{"a.mp3", "b.txt"} << 0 << 0;
        QTest::newRow("video counts") << QStringList{"a.mp3", "b.doc", "c.MPG"} << 0 << 2;
        // With no rows, nothing plays, whatever the ended row.
        QTest::newRow("empty list") << QStringList{} << 0 << -1;
        QTest::newRow("already past the end") << QStringList{"a.mp3"} << 1 << -1;
    }
    void advance()
    {
        QFETCH(QStringList, names);
        QFETCH(int, ended);
        QFETCH(int, next);
        NameList list;
        list.names = names;
        list.row = ended;
        // nextPlayableRow sees only the PlayList interface, so NameList is enough to drive it.
        QCOMPARE(nextPlayableRow(list), next);
    }

    void walkIsDepthFirstAndSkipsDotNames()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath("F");
        touch(f + "/a.mp3");
        touch(f + "/.hidden");
        touch(f + "/.dotdir/x.mp3");
        touch(f + "/sub/b.txt");
        touch(f + "/sub/deeper/c.mp3");
        touch(f + "/z.mp3");
        // Four files are found: a.mp3, sub/b.txt, sub/deeper/c.mp3 and z.mp3. The dot-named file
        // and everything under the dot-named folder are skipped.
        const QStringList all = walked(f);
        QCOMPARE(all.size(), 4);
        QVERIFY(all.contains(f + "|a.mp3"));
        QVERIFY(all.contains(f + "/sub|b.txt"));
        QVERIFY(all.contains(f + "/sub/deeper|c.mp3"));
        // A subfolder's files come together, right where the subfolder is met.
        const int b = all.indexOf(f + "/sub|b.txt"), c = all.indexOf(f + "/sub/deeper|c.mp3");
        // b.txt and c.mp3 sit next to each other, so the walk finishes sub and its subfolders
        // before going on to z.mp3.
        QCOMPARE(qAbs(b - c), 1);
        // The folder as it was given, joined with "/" as met.
        QCOMPARE(walked(f + "/sub/"), (QStringList{f + "/sub/|b.txt", f + "/sub//deeper|c.mp3"}));
        // A folder that does not exist gives no files.
        QVERIFY(walked(dir.filePath("missing")).isEmpty());
    }

    void linksAreFollowedButNeverRoundALoop()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath("F");
        touch(f + "/a.mp3");
        touch(f + "/sub/b.mp3");
        touch(dir.filePath("G/g.mp3"));
        // "up" and "self" both lead back to F, which is already being walked, so they add nothing.
        // The four files are a.mp3, sub/b.mp3, elsewhere/g.mp3 and dangling.
        QVERIFY(QFile::link(f, f + "/sub/up")); // back to a folder above
        QVERIFY(QFile::link(".", f + "/self"));
        QVERIFY(QFile::link(dir.filePath("G"), f + "/elsewhere")); // a link to another tree is followed
        QVERIFY(QFile::link(dir.filePath("nothing"), f + "/dangling")); // a broken link is an entry like a file
        const QStringList all = walked(f);
        QCOMPARE(all.size(), 4);
        QVERIFY(all.contains(f + "/elsewhere|g.mp3"));
        QVERIFY(all.contains(f + "|dangling"));
        QVERIFY(all.contains(f + "/sub|b.mp3"));
    }

    // Twelve folders each with two links to the next: each folder is walked once.
    void aDiamondOfLinksIsWalkedOnce()
    {
        QTemporaryDir dir;
        // Every path down the chain doubles at each level, so d11 can be reached along 2^11 = 2048
        // link paths. Twelve files in all shows each folder is entered only once.
        const int levels = 12;
        for (int i = 0; i < levels; ++i) {
            touch(dir.filePath(QStringLiteral("d%1/f%1.mp3").arg(i)));
            if (i > 0) {
                QVERIFY(QFile::link(dir.filePath(QStringLiteral("d%1").arg(i)),
                    dir.filePath(QStringLiteral("d%1/left").arg(i - 1))));
                QVERIFY(QFile::link(dir.filePath(QStringLiteral("d%1").arg(i)),
                    dir.filePath(QStringLiteral("d%1/right").arg(i - 1))));
            }
        }
        const QStringList all = walked(dir.filePath("d0"));
        QCOMPARE(all.size(), levels);
        // The set size equal to the list size shows no file was reported twice.
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), levels);
    }

    // F/a.mp3, F/sub/b.mp3 and F/sub/back -> F/sub: two files, each once.
    void aLinkBackToItsOwnFolder()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath("F");
        touch(f + "/a.mp3");
        touch(f + "/sub/b.mp3");
        // "back" points at sub itself, the folder it lives in; following it must not walk sub a
        // second time.
        QVERIFY(QFile::link(f + "/sub", f + "/sub/back"));
        const QStringList all = walked(f);
        QCOMPARE(all.size(), 2);
        QVERIFY(all.contains(f + "|a.mp3"));
        QVERIFY(all.contains(f + "/sub|b.mp3"));
    }

    void readableNames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // From these rows: valid UTF-8 is decoded as UTF-8. Any other byte from 0xA0 up reads as
        // its Latin-1 character (0xE9 as é, 0xFF as ÿ), and a byte from 0x80 to 0x9F becomes
        // U+FFFD. So a cut sequence keeps â and loses 0x82, and the overlong C0 AF reads as "À¯".
        QTest::newRow("ascii") << QByteArray("a.mp3") << "a.mp3";
        QTest::newRow("utf-8") << QByteArray("\xc3\xa9t\xc3\xa9.mp3") << QString::fromUtf8("été.mp3");
        QTest::newRow("latin-1") << QByteArray("\xe9t\xe9.mp3") << QString::fromUtf8("été.mp3");
        QTest::newRow("mixed") << QByteArray("\xc3\xa9-\xff") << QString::fromUtf8("é-ÿ");
        QTest::newRow("c1 byte") << QByteArray("a\x85") << QStringLiteral("a\ufffd");
        QTest::newRow("cut sequence") << QByteArray("a\xe2\x82") << QString::fromUtf8("aâ\ufffd");
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << QString::fromUtf8("À¯");
    }
    void readableNames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(readableName(bytes), text);
        // isUtf8 holds exactly when the readable text encodes back to the same bytes, which is
        // true only in the ascii and utf-8 rows.
        QCOMPARE(isUtf8(bytes), text.toUtf8() == bytes);
    }

    // Names that are not UTF-8: walked by their bytes, stored as readable texts, and their
    // bytes kept beside the row (and deleted with it).
    void namesThatAreNotUtf8()
    {
        qmtest::TempProgramFolder folder;
        QTemporaryDir tree;
        // encodeName gives the folder path as the bytes the file system uses, so raw names can be
        // appended to it.
        const QByteArray root = QFile::encodeName(tree.path());
        // Four of the names hold Latin-1 bytes that are not valid UTF-8: the folder café, été,
        // a\xff and a\xfe. plain.mp3 is ASCII.
        touchRaw(root + "/caf\xe9/x.mp3");
        touchRaw(root + "/\xe9t\xe9.mp3");
        touchRaw(root + "/a\xff.mp3");
        touchRaw(root + "/a\xfe.mp3");
        touchRaw(root + "/plain.mp3");
        QList<QByteArray> raw;
        FolderWalk walk;
        walk.file = [&](const QByteArray &f, const QByteArray &name) { raw << f + '/' + name; };
        walk.walk(root);
        // The walk reports the raw bytes unchanged, not the readable texts.
        QCOMPARE(QSet<QByteArray>(raw.begin(), raw.end()),
            (QSet<QByteArray>{root + "/caf\xe9/x.mp3", root + "/\xe9t\xe9.mp3", root + "/a\xff.mp3",
                root + "/a\xfe.mp3", root + "/plain.mp3"}));

        // The scan stores each file with readable texts, so the title of the file under café reads
        // "café-x.mp3".
        FolderScan scan(folder.databasePath(), tree.path(), "Music");
        scan.run();
        QVERIFY2(scan.error().isEmpty(), qPrintable(scan.error()));
        Database db;
        db.open(folder.databasePath());
        QCOMPARE(db.scalar("select count(*) from doc").toInt(), 5);
        // a\xff and a\xfe read as different texts, so all five fnames stay distinct.
        QCOMPARE(db.scalar("select count(distinct fname) from doc").toInt(), 5);
        QCOMPARE(
            db.scalar("select title from doc where path = ?", {tree.path() + QString::fromUtf8("/café")}).toString(),
            QString::fromUtf8("café-x.mp3"));
        // Each file is found again by its row, through the bytes kept for it.
        sqlite3_stmt *st = db.prepare("select rowid, path, fname from doc", {});
        QSet<QByteArray> opened;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // rowFilePath rebuilds, from a row's id and its texts, the bytes that open the real
            // file; access with R_OK confirms that each one does.
            const QByteArray path = rowFilePath(db, sqlite3_column_int64(st, 0), columnValue(st, 1).toString(),
                columnValue(st, 2).toString());
            QVERIFY2(::access(path.constData(), R_OK) == 0, path.constData());
            opened << path;
        }
        sqlite3_finalize(st);
        QCOMPARE(opened.size(), 5);
        // The four files with non-UTF-8 bytes in their path each get a docrawpath row; x.mp3
        // counts because its folder name is not UTF-8.
        QCOMPARE(db.scalar("select count(*) from docrawpath").toInt(), 4); // plain.mp3 needs none
        // Deleting the doc rows also removes their kept bytes, leaving no docrawpath rows.
        db.exec("delete from doc where fname <> 'plain.mp3'");
        QCOMPARE(db.scalar("select count(*) from docrawpath").toInt(), 0);
    }

    // Batches are committed one by one; a cancel keeps what was stored, and what was
    // stored is exactly what was reported.
    void scanStoresInBatchesAndKeepsThemOnCancel()
    {
        qmtest::TempProgramFolder folder;
        QTemporaryDir tree;
        // Fifty files in five folders, d0 to d4.
        for (int d = 0; d < 5; ++d)
            for (int i = 0; i < 10; ++i)
                touch(tree.filePath(QStringLiteral("d%1/f%2.mp3").arg(d).arg(i)));
        Database db;
        db.open(folder.databasePath());
        // This row of another kind shows that neither scan nor the cancel touches rows outside
        // "Game".
        db.exec("insert into doc (fname, kind) values ('before', 'Music')");

        FolderScan whole(folder.databasePath(), tree.path(), "Game");
        // Seven rows a batch makes ceil(50/7) = 8 batches, hence at least eight totals, the last
        // one 50.
        whole.batchRows = 7;
        QVector<qint64> reported;
        QList<int> totals;
        connect(&whole, &FolderScan::batchStored, this, [&](const QVector<qint64> &ids, int total) {
            // Committed before it is reported: another connection already sees it.
            QCOMPARE(db.scalar("select count(*) from doc where kind = 'Game'").toInt(), total);
            reported += ids;
            totals << total;
        });
        whole.run();
        QVERIFY(whole.error().isEmpty());
        QCOMPARE(whole.storedCount(), 50);
        QCOMPARE(reported.size(), 50);
        QVERIFY(totals.size() >= 8);
        QCOMPARE(totals.last(), 50);
        // "d_" lets the one character after "/d" be any digit, and substr takes the last two
        // characters of the path, so a file f4.mp3 in d3 must have the title "d3-f4.mp3".
        QCOMPARE(db.scalar("select count(*) from doc where kind = 'Game' and path like ? and "
                           "title = substr(path, length(path) - 1) || '-' || fname",
                       {tree.path() + "/d_"})
                     .toInt(),
            50);

        db.exec("delete from doc where kind = 'Game'");
        FolderScan cut(folder.databasePath(), tree.path(), "Game");
        cut.batchRows = 7;
        int seen = 0;
        connect(&cut, &FolderScan::batchStored, this, [&](const QVector<qint64> &ids, int) {
            seen += ids.size();
            // Cancelling while the first batch is reported leaves only those seven rows committed,
            // and no later batch is stored.
            cut.cancel();
        });
        cut.run();
        QVERIFY(cut.wasCancelled());
        QCOMPARE(seen, 7);
        QCOMPARE(db.scalar("select count(*) from doc where kind = 'Game'").toInt(), 7);
        QCOMPARE(db.scalar("select count(*) from doc where kind = 'Music'").toInt(), 1);
    }

    void scanReportsADatabaseError()
    {
        qmtest::TempProgramFolder folder;
        QTemporaryDir tree;
        touch(tree.filePath("a.mp3"));
        {
            // The Database is destroyed at the end of this block, before the scan opens the file.
            Database db;
            db.open(folder.databasePath());
            // The trigger aborts every insert into doc with "no room"; the scan reports that
            // message as its error and counts nothing stored.
            db.exec("create trigger refuse before insert on doc begin select raise(abort, 'no room'); end");
        }
        FolderScan scan(folder.databasePath(), tree.path(), "Music");
        scan.run();
        QCOMPARE(scan.error(), QStringLiteral("no room"));
        QCOMPARE(scan.storedCount(), 0);
    }
};

// QTEST_GUILESS_MAIN builds main on a QCoreApplication; the moc include supplies the Q_OBJECT code
// for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(LibraryRulesTest)
#include "test_library_rules.moc"
