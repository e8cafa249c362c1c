// Start-up time from launch until the main window is shown and the event loop is idle,
// and resident memory at idle: Quillmate with an empty database, with 100,000 rows in
// each table, and a bare Qt Widgets window, on the same machine in the same run.
#include "benchutil.h"
#include "database.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>

namespace {

struct Figures {
    double ms = 0;
    double rssMb = 0;
};

// One start: milliseconds to "ready", and megabytes resident at idle; 0 ms if it failed.
Figures launchOnce(const QString &exe, const QString &workDir, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUILLMATE_REPORT_READY"), QStringLiteral("1"));
    env.insert(QStringLiteral("QUILLMATE_MESSAGES"), QStringLiteral("stderr"));
    env.insert(QStringLiteral("QUILLMATE_INSTANCE"),
        QStringLiteral("bench-%1").arg(QCoreApplication::applicationPid()));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    QElapsedTimer t;
    t.start();
    p.start(exe, args);
    bool ready = false;
    while (!ready && p.waitForReadyRead(30000))
        while (p.canReadLine())
            ready = ready || p.readLine().trimmed() == "ready";
    if (!ready) {
        std::fprintf(stderr, "%s did not start: %s\n", qPrintable(exe), p.readAllStandardError().constData());
        return {};
    }
    Figures f;
    f.ms = t.nsecsElapsed() / 1e6;
    QThread::msleep(500); // idle
    f.rssMb = qmbench::memoryMb(p.processId());
    p.kill();
    p.waitForFinished();
    return f;
}

struct Subject {
    QString exe;
    QString workDir;
    QStringList args;
    std::vector<double> ms, rss;
};

// The subjects take turns, one start each per round, so that a slow spell of the machine
// falls on all of them alike; a first round warms the disk cache and the X server.
void measure(std::vector<Subject> &subjects, int rounds)
{
    for (int round = -1; round < rounds; ++round)
        for (Subject &s : subjects) {
            const Figures f = launchOnce(s.exe, s.workDir, s.args);
            if (round >= 0 && f.ms > 0) {
                s.ms.push_back(f.ms);
                s.rss.push_back(f.rssMb);
            }
        }
}

QString install(const qmtest::TempProgramFolder &folder)
{
    const QString exe = folder.file(QStringLiteral("quillmate"));
    QFile::copy(QStringLiteral(QM_EXECUTABLE), exe);
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    return exe;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qmtest::TempProgramFolder empty;
    qmtest::TempProgramFolder full;
    {
        qm::Database db;
        db.open(full.databasePath());
        qmbench::fillTables(db,
            {"plan", "workMemo", "diary", "linkman", "appointment", "awake", "links", "mail", "doc"}, 100000);
    }
    const int rounds = 11;
    std::vector<Subject> subjects{{QStringLiteral(QM_BARE_WINDOW), empty.path(), {}, {}, {}},
        {QStringLiteral(QM_BARE_WINDOW), empty.path(), {QStringLiteral("--splash-and-text")}, {}, {}},
        {install(empty), empty.path(), {}, {}, {}}, {install(full), full.path(), {}, {}, {}}};
    measure(subjects, rounds);
    Figures figures[4];
    for (int i = 0; i < 4; ++i) {
        if (subjects[i].ms.empty())
            return 1; // named above
        figures[i] = {qmbench::median(subjects[i].ms), qmbench::median(subjects[i].rss)};
    }
    const Figures &bare = figures[0], &bareText = figures[1], &e = figures[2], &f = figures[3];
    std::printf("Start-up until shown and idle, median of %d, taking turns (%s)\n", rounds,
        qEnvironmentVariableIsSet("DISPLAY") ? "X display" : "offscreen");
    std::printf("  bare Qt Widgets window:        %7.1f ms  %6.1f MB resident\n", bare.ms, bare.rssMb);
    std::printf("  bare window with splash, text:%7.1f ms  %6.1f MB resident  (%.2f x bare)\n", bareText.ms,
        bareText.rssMb, bareText.ms / bare.ms);
    std::printf("  Quillmate, empty database:     %7.1f ms  %6.1f MB resident  (%.2f x bare)\n", e.ms, e.rssMb,
        e.ms / bare.ms);
    std::printf("  Quillmate, 100,000 rows/table: %7.1f ms  %6.1f MB resident  (%.2f x bare)\n", f.ms, f.rssMb,
        f.ms / bare.ms);
    return 0;
}
