// What the user is told when the disk is full or the folder is read-only: the cause and
// what to do, not the engine's bare words. Runs in its own mount namespace (unshare -m)
// on small memory file systems it mounts itself.
#include "database.h"
#include "datamodule.h"
#include "error.h"
#include "programfolder.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace qm;

class StorageFaultsTest : public QObject {
    Q_OBJECT

    static bool run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // A fresh memory file system of the given size holding data/orgdb.db.
    bool mountProgramFolder(const QString &dir, const QString &size)
    {
        if (!run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", dir}))
            return false;
        mounted_ << dir;
        QDir(dir).mkpath(QStringLiteral("data"));
        setProgramDir(dir);
        createDatabaseFile(databasePath(), qmtest::schemaSql());
        return true;
    }

    QStringList mounted_;

private Q_SLOTS:
    void initTestCase()
    {
        if (::getuid() != 0)
            QSKIP("needs root in a private mount namespace");
    }

    void cleanup()
    {
        for (const QString &dir : std::as_const(mounted_))
            run(QStringLiteral("umount"), {"-l", dir});
        mounted_.clear();
    }

    void fullDiskIsNamed()
    {
        QTemporaryDir dir;
        if (!mountProgramFolder(dir.path(), QStringLiteral("400k")))
            QSKIP("cannot mount a memory file system here");
        DataModule data(databasePath());
        QString error;
        for (int i = 0; i < 200 && error.isEmpty(); ++i) {
            try {
                data.database.exec(QStringLiteral("insert into workMemo (TITLE, CONTENT) values ('t', ?)"),
                    {QString(8000, QLatin1Char('x'))});
            } catch (const Error &e) {
                error = e.message();
            }
        }
        QVERIFY2(error.contains(QStringLiteral("is full")) && error.contains(QStringLiteral("Free some space")),
            qPrintable(error));
    }

    // A folder that became read-only (a read-only mount, a full quota of a removable
    // disk) stops the start with the cause, not with "unable to open database file".
    void readOnlyFolderIsNamedAtStart()
    {
        QTemporaryDir dir;
        if (!mountProgramFolder(dir.path(), QStringLiteral("4m")))
            QSKIP("cannot mount a memory file system here");
        QVERIFY(run(QStringLiteral("mount"), {"-o", "remount,ro", dir.path()}));
        QString error;
        try {
            DataModule data(databasePath());
            data.database.exec(QStringLiteral("insert into workMemo (TITLE, CONTENT) values ('t', 'c')"));
        } catch (const Error &e) {
            error = e.message();
        }
        QVERIFY2(error.contains(QStringLiteral("cannot be written to (read-only)")), qPrintable(error));
    }
};

QTEST_MAIN(StorageFaultsTest)
#include "test_storagefaults.moc"
