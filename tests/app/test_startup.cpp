// The real program as separate processes: one copy per desktop, the start-up failure on
// a missing or damaged database, and a start from another working directory.
#include "database.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Another local user's squatter: listens on a socket and answers "ok", or holds a lock
// file, at the path given, recording what it is sent. Run as nobody.
const char *kSquatter = R"(
import fcntl, os, socket, sys, time
mode, target, log = sys.argv[1:4]
if mode == "lock":
    fd = os.open(target, os.O_RDWR | os.O_CREAT, 0o644)
    os.write(fd, ("%d\nquillmate\n%s\n" % (os.getpid(), socket.gethostname())).encode())
    fcntl.flock(fd, fcntl.LOCK_EX)
    print("ready", flush=True)
    time.sleep(3600)
if mode == "folder":
    os.mkdir(os.path.dirname(target), 0o777)
    os.chmod(os.path.dirname(target), 0o777)
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(target)
os.chmod(target, 0o777)
s.listen(5)
print("ready", flush=True)
while True:
    c, _ = s.accept()
    data = c.recv(100)
    with open(log, "ab") as f:
        f.write(data)
    c.sendall(b"ok\n")
    c.close()
)";
} // namespace

class StartupTest : public QObject {
    Q_OBJECT

    QString installInto(const qmtest::TempProgramFolder &folder)
    {
        return qmtest::copyProgramInto(folder, QStringLiteral(QM_EXECUTABLE));
    }

    QProcessEnvironment environment() { return qmtest::programEnvironment(QStringLiteral("offscreen"), instance_); }

    bool waitForLine(QProcess &p, const QByteArray &line, int ms = 15000)
    {
        QByteArray found;
        return qmtest::waitForLine(p, line, ms, &found) && found == line;
    }

    QString instance_;

    // The squatter as the user nobody; it is ready when it says so.
    void startSquatter(QProcess &squatter, const QString &mode, const QString &target, const QString &log)
    {
        squatter.start(QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"), QString::fromLatin1(kSquatter), mode, target,
                log});
        QVERIFY2(waitForLine(squatter, "ready", 10000), squatter.readAllStandardError().constData());
    }

private Q_SLOTS:
    void init() { instance_ = QStringLiteral("test-%1").arg(QRandomGenerator::global()->generate()); }

    void secondStartShowsTheFirstAndEnds()
    {
        qmtest::TempProgramFolder folder;
        const QString exe = installInto(folder);
        QProcess first;
        first.setProcessEnvironment(environment());
        first.start(exe, {});
        QVERIFY(waitForLine(first, "ready"));

        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(exe, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!second.readAllStandardOutput().contains("ready")); // no window of its own
        QVERIFY(waitForLine(first, "shown"));

        first.terminate();
        QVERIFY(first.waitForFinished(10000));

        // With the first copy gone, the next start is a first start again.
        QProcess third;
        third.setProcessEnvironment(environment());
        third.start(exe, {});
        QVERIFY(waitForLine(third, "ready"));
        third.terminate();
        QVERIFY(third.waitForFinished(10000));
    }

    void startsFromAnotherWorkingDirectory()
    {
        qmtest::TempProgramFolder folder;
        const QString exe = installInto(folder);
        QTemporaryDir elsewhere;
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setWorkingDirectory(elsewhere.path());
        p.start(exe, {});
        QVERIFY(waitForLine(p, "ready"));
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
    }

    // A copy of the program folder with its modules: the window comes up without mapping
    // any of them or the large libraries behind them; the messenger's module follows just
    // after the first frame, loaded from beside the executable.
    void aStartMapsOnlyWhatTheWindowNeeds()
    {
        qmtest::TempProgramFolder folder;
        const QString exe = installInto(folder);
        const QDir built = QFileInfo(QStringLiteral(QM_EXECUTABLE)).dir();
        for (const QString &module : built.entryList({QStringLiteral("libquillmate-*.so")}, QDir::Files))
            QVERIFY(QFile::copy(built.filePath(module), folder.file(module)));
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(exe, {});
        QVERIFY(waitForLine(p, "ready"));
        auto maps = [&p] {
            QFile f(QStringLiteral("/proc/%1/maps").arg(p.processId()));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray atStart = maps();
        QVERIFY(atStart.contains("libQt6Widgets"));
        for (const char *library :
            {"libquillmate-mail", "libquillmate-media", "libquillmate-print", "libquillmate-browser",
                "libQt6Multimedia", "libQt6PrintSupport", "libQt6WebEngine", "libgmime", "libcurl", "libqt6keychain"})
            QVERIFY2(!atStart.contains(library), library);
        QTRY_VERIFY_WITH_TIMEOUT(maps().contains(QFile::encodeName(folder.file("libquillmate-lan.so"))), 10000);
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
        QVERIFY2(!p.readAllStandardError().contains("cannot be"), "a module failed to load");
    }

    // With no runtime folder, names in the shared temp folder can be taken by another
    // local user first; none of that may stop the start or answer for the running copy.
    void anotherUserCannotStopTheStart_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("place"); // relative to the temp folder; @ is the instance
        QTest::addColumn<QByteArray>("told"); // what the user is told, if anything
        const QString uid = QString::number(::getuid());
        const QString legacy = QStringLiteral("quillmate-%1-@").arg(uid);
        const QString ours = QStringLiteral("quillmate-%1/instance-@").arg(uid);
        QTest::newRow("socket answering ok") << "socket" << legacy << QByteArray();
        QTest::newRow("lock file held") << "lock" << legacy + ".lock" << QByteArray();
        QTest::newRow("folder taken") << "folder" << ours << QByteArray("belongs to another user");
        QTest::newRow("socket of another user in our folder") << "linked" << ours << QByteArray();
    }

    void anotherUserCannotStopTheStart()
    {
        QFETCH(QString, mode);
        QFETCH(QString, place);
        QFETCH(QByteArray, told);
        if (::getuid() != 0)
            QSKIP("needs root to run the squatter as nobody");
        QTemporaryDir tmp; // a shared temp folder like /tmp
        QVERIFY(::chmod(QFile::encodeName(tmp.path()).constData(), 01777) == 0);
        const QString target = QDir(tmp.path()).filePath(place.replace(QLatin1Char('@'), instance_));
        const QString log = QDir(tmp.path()).filePath(QStringLiteral("squatter.log"));
        QProcess squatter;
        if (mode == QLatin1String("linked")) {
            // Our own folder, with a link to another user's socket where ours belongs.
            QVERIFY(QDir().mkpath(QFileInfo(target).path()));
            QVERIFY(::chmod(QFile::encodeName(QFileInfo(target).path()).constData(), 0700) == 0);
            const QString theirs = QDir(tmp.path()).filePath(QStringLiteral("theirs"));
            startSquatter(squatter, QStringLiteral("folder"), theirs + QStringLiteral("/socket"), log);
            QVERIFY(QFile::link(theirs + QStringLiteral("/socket"), target));
        } else {
            startSquatter(squatter, mode, target, log);
        }

        qmtest::TempProgramFolder folder;
        const QString exe = installInto(folder);
        QProcessEnvironment env = environment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(exe, {});
        const bool ready = waitForLine(p, "ready", 20000);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(ready, err.constData());
        QFile heard(log);
        if (heard.open(QIODevice::ReadOnly))
            QCOMPARE(heard.readAll(), QByteArray()); // nothing was said to the squatter
        if (!told.isEmpty())
            QVERIFY2(err.contains(told), err.constData());

        // A second start of the same user still finds the first.
        if (told.isEmpty()) {
            QProcess second;
            second.setProcessEnvironment(env);
            second.start(exe, {});
            QVERIFY(second.waitForFinished(15000));
            QCOMPARE(second.exitCode(), 0);
            QVERIFY(waitForLine(p, "shown"));
        }
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
        squatter.kill();
        squatter.waitForFinished(5000);
    }

    // A damaged page that start-up does not read is found by the check after the window
    // shows, and the user is told at once what to do.
    void damagedDatabaseIsNamedAtStart_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("sound") << false;
        QTest::newRow("one memo page overwritten") << true;
    }

    void damagedDatabaseIsNamedAtStart()
    {
        QFETCH(bool, damaged);
        qmtest::TempProgramFolder folder;
        qint64 offset = 0, pageSize = 0;
        {
            qm::Database db;
            db.open(folder.databasePath());
            for (int i = 0; i < 200; ++i)
                db.exec(QStringLiteral("insert into workMemo (TITLE, CONTENT) values (?, ?)"),
                    {QStringLiteral("memo %1").arg(i), QString(300, QLatin1Char('m'))});
            pageSize = db.scalar(QStringLiteral("pragma page_size")).toLongLong();
            const qint64 root
                = db.scalar(QStringLiteral("select rootpage from sqlite_master where name = 'workMemo'")).toLongLong();
            offset = (root - 1) * pageSize;
        } // closing the last connection folds the journal into the file
        if (damaged) {
            QFile f(folder.databasePath());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(offset));
            f.write(QByteArray(int(pageSize), '\x5a'));
        }
        const QString exe = installInto(folder);
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(exe, {});
        QVERIFY(waitForLine(p, "ready"));
        QByteArray err;
        if (damaged) {
            QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("is damaged"), 10000);
            QVERIFY2(err.contains("backup copy"), err.constData());
        } else {
            QTest::qWait(1500);
            err = p.readAllStandardError();
            QVERIFY2(!err.contains("damaged"), err.constData());
        }
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
    }

    // Older date texts are rewritten as ISO on every start, once the window is up.
    void olderDateTextsAreRewrittenAfterTheStart()
    {
        qmtest::TempProgramFolder folder;
        {
            qm::Database db;
            db.open(folder.databasePath());
            db.exec(QStringLiteral("insert into plan (NAME, TODATE) values ('old', '2026-9-2')"));
        }
        const QString exe = installInto(folder);
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(exe, {});
        QVERIFY(waitForLine(p, "ready"));
        qm::Database db;
        db.open(folder.databasePath(), qm::Database::DateRewrite::Later);
        QTRY_COMPARE_WITH_TIMEOUT(db.scalar(QStringLiteral("select todate from plan")).toString(),
            QStringLiteral("2026-09-02"), 10000);
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
    }

    void badDatabaseStopsTheStart_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QByteArray>("engineError");
        QTest::newRow("missing") << QByteArray() << QByteArray("unable to open database file");
        QTest::newRow("damaged") << QByteArray(8192, '\x5a') << QByteArray("file is not a database");
    }

    void badDatabaseStopsTheStart()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, engineError);
        qmtest::TempProgramFolder folder(false);
        if (!content.isEmpty()) {
            QFile f(folder.databasePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QString exe = installInto(folder);
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(exe, {});
        QVERIFY(p.waitForFinished(15000));
        QVERIFY(p.exitCode() != 0);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(err.contains("data/orgdb.db") && err.contains(engineError), err.constData());
        QVERIFY(!p.readAllStandardOutput().contains("ready"));
        QVERIFY(!QFile::exists(folder.databasePath()) || !content.isEmpty()); // nothing made
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
