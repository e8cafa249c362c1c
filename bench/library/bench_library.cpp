// Benchmark of the folder scan of "Add dir": a generated tree of 100,000 files in 1,000
// folders catalogued through the real panel (worker thread, batched transactions, the
// list following), beside `find` over the same tree and a bare walk that inserts each
// folder's rows in a durable transaction of its own. While the panel scans, a 1 ms timer
// on the window's thread measures the longest stall of the event loop.
//
//   build/bench/library/bench_library [--folders 1000] [--files 100] [--dir D]
#include "database.h"
#include "datamodule.h"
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
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <dirent.h>
#include <sqlite3.h>

namespace {

void generate(const QString &root, int folders, int files)
{
    if (QFileInfo::exists(root + "/.done"))
        return;
    for (int d = 0; d < folders; ++d) {
        // Ten top folders with a hundred below each: some depth, as real collections have.
        const QString folder = QStringLiteral("%1/album %2/disc %3").arg(root).arg(d / 100).arg(d);
        QDir().mkpath(folder);
        for (int i = 0; i < files; ++i) {
            QFile f(QStringLiteral("%1/track %2.mp3").arg(folder).arg(i));
            f.open(QIODevice::WriteOnly);
        }
    }
    QFile done(root + "/.done");
    done.open(QIODevice::WriteOnly);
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

// The plainest walk: readdir, recursion, one durable transaction per folder.
int bareWalk(sqlite3 *db, sqlite3_stmt *insert, const QByteArray &folder)
{
    DIR *dir = opendir(folder.constData());
    if (!dir)
        return 0;
    int n = 0;
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    QList<QByteArray> subfolders;
    while (dirent *e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        if (e->d_type == DT_DIR) {
            subfolders << folder + '/' + e->d_name;
            continue;
        }
        sqlite3_bind_text(insert, 1, e->d_name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, folder.constData(), int(folder.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        ++n;
    }
    closedir(dir);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    for (const QByteArray &sub : subfolders)
        n += bareWalk(db, insert, sub);
    return n;
}

class AnswerUi : public qm::RecordingUi {
public:
    void message(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    void error(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addOptions({{"folders", "folders", "n", "1000"}, {"files", "files per folder", "n", "100"},
        {"dir", "where the tree is (kept for later runs)", "dir"}});
    args.process(app);
    const int folders = args.value("folders").toInt(), files = args.value("files").toInt();
    QTemporaryDir scratch;
    const QString tree = args.isSet("dir") ? args.value("dir") : scratch.filePath("tree");
    QElapsedTimer t;
    t.start();
    generate(tree, folders, files);
    std::printf("tree: %d files in %d folders at %s (made in %.1f s)\n", folders * files, folders, qPrintable(tree),
        t.elapsed() / 1000.0);

    // Warm the caches once, so each run below reads the same way.
    QProcess::execute("find", {tree, "-type", "f", "-name", "nothing"});

    t.restart();
    QProcess find;
    find.start("find", {tree, "-type", "f"});
    find.waitForFinished(-1);
    const double findS = t.nsecsElapsed() / 1e9;
    std::printf("find -type f:                      %.3f s (%d lines)\n", findS,
        int(find.readAllStandardOutput().count('\n')));

    {
        const QString path = makeDatabase(scratch.filePath("bare"));
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, "pragma journal_mode = wal; pragma synchronous = full", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "insert into doc (fname, path, kind, title) values (?, ?, 'Music', '')", -1, &insert,
            nullptr);
        t.restart();
        const int n = bareWalk(db, insert, QFile::encodeName(tree));
        const double s = t.nsecsElapsed() / 1e9;
        sqlite3_finalize(insert);
        sqlite3_close(db);
        std::printf("bare walk, a durable commit per folder: %.3f s (%d rows)\n", s, n);
    }

    {
        // The scan alone, on this thread, with no window: the worker's own share.
        const QString path = makeDatabase(scratch.filePath("alone"));
        qm::FolderScan scan(path, tree, QStringLiteral("Music"));
        int batches = 0;
        QObject::connect(&scan, &qm::FolderScan::batchStored, [&] { ++batches; });
        t.restart();
        scan.run();
        std::printf("scan alone, no window:             %.3f s (%d rows in %d durable batches)\n",
            t.nsecsElapsed() / 1e9, scan.storedCount(), batches);
    }

    {
        // The real panel on the real data module, shown, with its list following the scan.
        const QString programDir = scratch.filePath("program");
        makeDatabase(programDir);
        qm::setProgramDir(programDir);
        QDir::setCurrent(programDir);
        AnswerUi ui;
        qm::Ui::install(&ui);
        qm::DataModule data;
        qm::LibraryPanel panel;
        panel.setQuery(data.docQuery, &data.ADOConnection1);
        panel.resize(900, 600);
        panel.show();
        QApplication::processEvents();
        {
            // The media backend loads when the player first plays (never for the preload after
            // a scan); timed on its own, once per run.
            qm::MediaPlayerBar warm;
            QFile empty(programDir + "/empty.mp3");
            empty.open(QIODevice::WriteOnly);
            empty.close();
            warm.setFileName(empty.fileName());
            t.restart();
            warm.open();
            warm.play();
            std::printf("first play, loading the backend:   %.1f ms (once per run, on the window's thread)\n",
                t.nsecsElapsed() / 1e6);
        }

        QElapsedTimer beat;
        qint64 longest = 0, ticks = 0, longestAt = 0;
        QTimer meter;
        meter.setInterval(1);
        QObject::connect(&meter, &QTimer::timeout, [&] {
            if (beat.nsecsElapsed() > longest) {
                longest = beat.nsecsElapsed();
                longestAt = t.elapsed();
            }
            beat.restart();
            ++ticks;
        });
        QSignalSpy done(&panel, &qm::LibraryPanel::scanFinished);
        ui.fileAnswers << tree;
        t.restart();
        beat.start();
        meter.start();
        // The click itself (picker answered, worker started) counts as part of the stall.
        panel.findChild<QPushButton *>("Button86")->click();
        done.wait(600000);
        const double s = t.nsecsElapsed() / 1e9;
        meter.stop();
        const int rows = data.docQuery->recordCount();
        std::printf("panel scan (worker, batches, list): %.3f s (%d rows in the list, %lld stored)\n", s, rows,
            data.ADOConnection1.scalar("select count(*) from doc").toLongLong());
        std::printf("longest stall of the window:       %.1f ms, ending %lld ms into the scan (%lld timer ticks)\n",
            longest / 1e6, longestAt, ticks);
        std::printf("files catalogued per second:       %.0f\n", rows / s);
        qm::Ui::install(nullptr);
    }
    return 0;
}
