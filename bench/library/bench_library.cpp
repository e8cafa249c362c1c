// Benchmark of the library as the window runs it. "Add dir" is clicked on the real panel
// over the real data module, on a generated tree that looks like a user's: deep folders,
// long and non-ASCII names, a few thousand media files among many other files (covers,
// lyrics, documents, a source tree). It is timed until the list shows every row, beside
// `find` over the same tree (the anchor: what listing the tree costs at all). A 1 ms timer
// on the window's thread measures the longest stall and when the progress box appeared.
// Then the advance after a piece on a list of one mp3 and 20,000 rows that do not play.
//
//   build/bench/library/bench_library [--files 100000] [--dir D]
#include "database.h"
#include "datamodule.h"
#include "dbgrid.h"
#include "folderscan.h"
#include "librarypanel.h"
#include "programfolder.h"
#include "recordquery.h"
#include "ui.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Names people give their files, many of them neither short nor ASCII.
const char *const kArtists[] = {"Björk", "Sigur Rós", "Мумий Тролль", "坂本龍一", "Motörhead", "Beyoncé",
    "Ólafur Arnalds", "Die Ärzte", "Café Tacvba", "Hermeto Pascoal e Grupo"};
const char *const kWords[] = {"Überall", "Naïve", "Été", "Ночь", "夜明け", "Crème", "Fjörður", "São Paulo",
    "Live at the Royal Albert Hall", "Remastered"};

QString pick(const char *const *list, int n, int i) { return QString::fromUtf8(list[i % n]); }

void touch(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// About 4 % media files (music and a few videos) and the rest other files, in folders
// three to seven deep.
void generate(const QString &root, int files)
{
    if (QFileInfo::exists(root + "/.done"))
        return;
    int made = 0, media = 0;
    for (int a = 0; made < files; ++a) {
        const QString artist = pick(kArtists, 10, a) + QStringLiteral(" %1").arg(a);
        // Music: artist / year - album / disc, with covers, lyrics and a cue sheet.
        for (int al = 0; al < 1 && made < files; ++al) {
            const QString album = QStringLiteral("%1/Music/%2/%3 - %4 %5 (Deluxe Edition)/CD%6")
                                      .arg(root, artist)
                                      .arg(1990 + (a + al) % 30)
                                      .arg(pick(kWords, 10, a + al), pick(kWords, 10, a * 3 + al))
                                      .arg(al + 1);
            QDir().mkpath(album);
            for (int t = 0; t < 12 && made < files; ++t, ++made, ++media)
                touch(QStringLiteral("%1/%2 - %3 %4 (feat. %5).mp3")
                          .arg(album)
                          .arg(t + 1, 2, 10, QLatin1Char('0'))
                          .arg(pick(kWords, 10, t), pick(kWords, 10, t + a), pick(kArtists, 10, t + 3)));
            for (const char *extra : {"cover.jpg", "back.jpg", "lyrics.txt", "album.cue", "rip.log", "info.nfo"})
                if (made < files)
                    touch(album + '/' + QString::fromLatin1(extra)), ++made;
        }
        // Documents and photos: year / month / event, many files each.
        const QString photos = QStringLiteral("%1/Pictures/%2/%3 %4/Ausflug nach %5")
                                   .arg(root)
                                   .arg(2000 + a % 24)
                                   .arg(a % 12 + 1, 2, 10, QLatin1Char('0'))
                                   .arg(pick(kWords, 10, a), pick(kWords, 10, a + 7));
        QDir().mkpath(photos);
        for (int p = 0; p < 60 && made < files; ++p, ++made)
            touch(QStringLiteral("%1/IMG_%2 %3.jpg")
                      .arg(photos)
                      .arg(a * 100 + p, 5, 10, QLatin1Char('0'))
                      .arg(pick(kWords, 10, p)));
        if (a % 4 == 0 && made < files) {
            const QString video = QStringLiteral("%1/Videos/%2").arg(root, pick(kWords, 10, a));
            QDir().mkpath(video);
            touch(QStringLiteral("%1/Clip %2 – %3.mkv").arg(video).arg(a).arg(pick(kArtists, 10, a))), ++made, ++media;
        }
        // A source tree: deep folders of small files.
        const QString src = QStringLiteral("%1/Projekte/projekt-%2/src/modules/core/internal/impl").arg(root).arg(a);
        QDir().mkpath(src);
        for (int c = 0; c < 120 && made < files; ++c, ++made)
            touch(QStringLiteral("%1/file_%2_%3.cpp").arg(src).arg(c).arg(pick(kWords, 10, c)));
    }
    touch(root + "/.done");
    std::printf("tree: %d files, %d of them media, at %s\n", made, media, qPrintable(root));
}

QString makeDatabase(const QString &dir)
{
    QFile schema(QStringLiteral(QM_SCHEMA_SQL));
    schema.open(QIODevice::ReadOnly);
    const QString path = dir + "/data/orgdb.db";
    QDir().mkpath(dir + "/data");
    QFile::remove(path);
    qm::createDatabaseFile(path, QString::fromUtf8(schema.readAll()));
    return path;
}

class AnswerUi : public qm::RecordingUi {
public:
    void message(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    void error(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
};

// The window thread's heartbeat: the longest gap between two 1 ms ticks.
struct StallMeter {
    QElapsedTimer beat;
    qint64 longest = 0;
    QTimer timer;
    std::function<void()> onTick;
    StallMeter()
    {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = std::max(longest, beat.nsecsElapsed());
            beat.restart();
            if (onTick)
                onTick();
        });
    }
    void start()
    {
        longest = 0;
        beat.start();
        timer.start();
    }
    double stop()
    {
        timer.stop();
        return longest / 1e6;
    }
};

void addDir(qm::LibraryPanel &panel, qm::DataModule &data, AnswerUi &ui, const QString &tree)
{
    StallMeter meter;
    QElapsedTimer t;
    qint64 progressAt = -1;
    meter.onTick = [&] {
        auto *box = panel.window()->findChild<QProgressDialog *>(QStringLiteral("scanProgress"));
        if (progressAt < 0 && box && box->isVisible())
            progressAt = t.elapsed();
    };
    QSignalSpy done(&panel, &qm::LibraryPanel::scanFinished);
    ui.fileAnswers << tree;
    t.start();
    meter.start();
    panel.findChild<QPushButton *>("Button86")->click(); // the click itself counts as part of the stall
    done.wait(600000);
    // Done when the list shows every row and the window has drawn it.
    auto *grid = panel.findChild<qm::DBGrid *>("DBGrid6");
    const qint64 stored = data.database.scalar("select count(*) from doc").toLongLong();
    while (grid->model()->rowCount() < stored)
        QApplication::processEvents();
    QApplication::processEvents();
    const double s = t.nsecsElapsed() / 1e9;
    const double stall = meter.stop();
    std::printf("Add dir to the refreshed list:     %.3f s (%lld rows in the list; target under 1 s)\n", s,
        static_cast<long long>(grid->model()->rowCount()));
    std::printf("longest stall of the window:       %.1f ms (goal: at most 100 ms)\n", stall);
    if (progressAt >= 0)
        std::printf("progress box shown after:          %lld ms (anchor: 500 ms)\n", progressAt);
    else
        std::printf("progress box shown after:          not shown (the scan ended first)\n");
    std::printf("files catalogued per second:       %.0f\n", stored / s);
}

void advance(qm::LibraryPanel &panel, qm::DataModule &data, const QString &programDir)
{
    // A short real mp3 (made with the system's tools), then 20,000 rows that do not play.
    QFile mp3(programDir + "/a.mp3");
    QProcess::execute("gst-launch-1.0",
        {"-q", "audiotestsrc", "num-buffers=30", "!", "audioconvert", "!", "lamemp3enc", "!", "filesink",
            "location=" + mp3.fileName()});
    data.database.exec("delete from doc");
    data.database.exec("insert into doc (fname, path, kind, title) values ('a.mp3', ?, 'Music', 'a')",
        {programDir});
    data.database.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                             "insert into doc (fname, path, kind, title) select 'notes ' || i || '.txt', ?, "
                             "'Music', 'notes ' || i from n",
        {programDir});
    data.docQuery->reopen();
    data.docQuery->first();
    {
        // The media backend loads when the player first plays: not part of the advance.
        panel.player()->setFileName(mp3.fileName());
        panel.player()->open();
        panel.player()->play();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1500)
            QApplication::processEvents();
    }
    StallMeter meter;
    QElapsedTimer t;
    meter.start();
    t.start();
    Q_EMIT panel.player()->completed(); // the piece on the first row ended
    const double ms = t.nsecsElapsed() / 1e6;
    QApplication::processEvents();
    const double stall = meter.stop();
    std::printf("advance over 20,000 rows that do not play: %.1f ms, longest stall %.1f ms "
                "(goal: at most 100 ms; row now %d)\n",
        ms, stall, data.docQuery->recNo());
}

// A double-click on a row whose file will not play: how long the window waits.
void brokenFiles(qm::LibraryPanel &panel, qm::DataModule &data, const QString &programDir)
{
    QFile empty(programDir + "/empty.mp3"), corrupt(programDir + "/corrupt.mp3");
    empty.open(QIODevice::WriteOnly);
    empty.close();
    corrupt.open(QIODevice::WriteOnly);
    corrupt.write(QByteArray(65536, 'Z'));
    corrupt.close();
    data.database.exec("delete from doc");
    for (const char *name : {"gone.mp3", "empty.mp3", "corrupt.mp3"})
        data.database.exec("insert into doc (fname, path, kind, title) values (?, ?, 'Music', ?)",
            {QString::fromLatin1(name), programDir, QString::fromLatin1(name)});
    data.docQuery->reopen();
    auto *grid = panel.findChild<qm::DBGrid *>("DBGrid6");
    for (int row : {0, 1, 2, 0}) { // gone.mp3 twice: the first double-click also makes the video window
        data.docQuery->moveTo(row);
        StallMeter meter;
        meter.start();
        QElapsedTimer t;
        t.start();
        Q_EMIT grid->doubleClicked(grid->model()->index(row, 0));
        const double ms = t.nsecsElapsed() / 1e6;
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1500)
            QApplication::processEvents();
        const double stall = meter.stop();
        std::printf("double-click on %-12s %.1f ms, longest stall in 1.5 s %.1f ms (before: a 1.0 s freeze)\n",
            qPrintable(data.docQuery->text("fname") + ':'), ms, stall);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addOptions(
        {{"files", "files in the tree", "n", "100000"}, {"dir", "where the tree is (kept for later runs)", "dir"}});
    args.process(app);
    QTemporaryDir scratch;
    const QString tree = args.isSet("dir") ? args.value("dir") : scratch.filePath("tree");
    generate(tree, args.value("files").toInt());

    // Warm the caches once, so each run below reads the same way.
    QProcess::execute("find", {tree, "-type", "f", "-name", "nothing"});
    QElapsedTimer t;
    t.start();
    QProcess find;
    find.start("find", {tree, "-type", "f"});
    find.waitForFinished(-1);
    std::printf("find -type f (anchor):             %.3f s (%d files)\n", t.nsecsElapsed() / 1e9,
        int(find.readAllStandardOutput().count('\n')));

    {
        // The scan alone, on this thread, with no window: the worker's own share.
        const QString path = makeDatabase(scratch.filePath("alone"));
        qm::FolderScan scan(path, tree, QStringLiteral("Music"));
        t.restart();
        scan.run();
        std::printf("scan alone, no window:             %.3f s (%d rows)\n", t.nsecsElapsed() / 1e9,
            scan.storedCount());
    }

    const QString programDir = scratch.filePath("program");
    makeDatabase(programDir);
    qm::setProgramDir(programDir);
    QDir::setCurrent(programDir);
    AnswerUi ui;
    qm::Ui::install(&ui);
    {
        qm::DataModule data;
        qm::LibraryPanel panel;
        panel.setQuery(data.docQuery, &data.database);
        panel.resize(900, 600);
        panel.show();
        QApplication::processEvents();
        addDir(panel, data, ui, tree);
        advance(panel, data, programDir);
        brokenFiles(panel, data, programDir);
    }
    qm::Ui::install(nullptr);
    return 0;
}
