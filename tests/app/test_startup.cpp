// The real program as separate processes: one copy per desktop, the start-up failure on
// a missing or damaged database, and a start from another working directory.
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

class StartupTest : public QObject {
    Q_OBJECT

    // A program folder with its own copy of the executable (the program finds its files
    // beside its executable).
    QString installInto(const qmtest::TempProgramFolder &folder)
    {
        const QString exe = folder.file(QStringLiteral("quillmate"));
        if (!QFile::copy(QStringLiteral(QM_EXECUTABLE), exe))
            qFatal("cannot copy the program");
        QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
        return exe;
    }

    QProcessEnvironment environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUILLMATE_MESSAGES"), QStringLiteral("stderr"));
        env.insert(QStringLiteral("QUILLMATE_REPORT_READY"), QStringLiteral("1"));
        env.insert(QStringLiteral("QUILLMATE_INSTANCE"), instance_);
        return env;
    }

    bool waitForLine(QProcess &p, const QByteArray &line, int ms = 15000)
    {
        QElapsedTimer t;
        t.start();
        QByteArray seen;
        while (t.elapsed() < ms) {
            if (p.canReadLine() || p.waitForReadyRead(200)) {
                while (p.canReadLine()) {
                    const QByteArray l = p.readLine().trimmed();
                    if (l == line)
                        return true;
                }
            }
            if (p.state() == QProcess::NotRunning && !p.canReadLine())
                return false;
        }
        return false;
    }

    QString instance_;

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
