// Backup and restore of the open database: real SQLite files in a temporary program
// folder, a second connection writing at the same time, the commands as the menu runs them.
#include "backupcommands.h"
#include "databasecopy.h"
#include "datamodule.h"
#include "dbgrid.h"
#include "helpandreader.h"
#include "longtasks.h"
#include "mainwindow.h"
#include "ownschema.h"
#include "programfolder.h"
#include "recordpanel.h"
#include "recordquery.h"
#include "testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>

using namespace qm;
using namespace qmtest;

namespace {

// Counts the rows of a table in a database file, through its own connection.
qint64 countRows(const QString &path, const QString &table)
{
    Database db;
    db.open(path);
    return db.scalar("select count(*) from " + table).toLongLong();
}

QString integrity(const QString &path)
{
    Database db;
    db.open(path);
    return db.scalar("pragma integrity_check").toString();
}

void addMemos(Database &db, const QString &title, int n)
{
    db.exec("begin");
    for (int i = 0; i < n; ++i)
        db.exec("insert into workMemo(title, content) values(?, ?)", {title, QString(200, QLatin1Char('x'))});
    db.exec("commit");
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backupReplacesAnExistingFile()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        addMemos(data.ADOConnection1, "kept", 3);
        const QString target = folder.file("copy.db");
        // An older file of that name, even one that is not a database, with a stale log.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("not a database at all");
        old.close();
        QFile stale(target + "-wal");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(4096, 'z'));
        stale.close();
        ui.ui.fileAnswers << target;
        backupCommand(&data);
        QCOMPARE(ui.ui.messages, QStringList{"Data backup completed!"});
        QVERIFY(ui.ui.errors.isEmpty());
        QVERIFY(!QFile::exists(target + "-wal"));
        QCOMPARE(integrity(target), QStringLiteral("ok"));
        QCOMPARE(countRows(target, "workMemo"), 3);
        QVERIFY(!QFile::exists(target + "-wal")); // a self-contained file, no log beside it
    }

    void backupHoldsWhatIsCommittedWhileOthersWrite()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        addMemos(data.ADOConnection1, "base", 20000); // a few megabytes, so writes overlap the copy
        // An unposted edit of the program and an open write transaction of another
        // connection are not part of the copy.
        data.memoQuery->append();
        data.memoQuery->setText("TITLE", "pending");
        Database other;
        other.open(folder.databasePath());
        other.exec("begin immediate");
        other.exec("insert into workMemo(title) values('uncommitted')");
        const QString first = folder.file("first.db");
        backupDatabase(data.ADOConnection1.handle(), first);
        other.exec("rollback");
        QCOMPARE(countRows(first, "workMemo"), 20000);

        // A writer committing rows the whole time.
        std::atomic<bool> stop{false};
        std::atomic<int> committed{0};
        std::thread writer([&] {
            Database w;
            w.open(folder.databasePath());
            sqlite3_busy_timeout(w.handle(), 5000);
            while (!stop) {
                w.exec("insert into workMemo(title) values('during')");
                ++committed;
            }
        });
        while (committed < 10)
            QThread::msleep(1);
        const int before = committed;
        const QString second = folder.file("second.db");
        backupDatabase(data.ADOConnection1.handle(), second);
        const int after = committed;
        stop = true;
        writer.join();
        QCOMPARE(integrity(second), QStringLiteral("ok"));
        const qint64 during = countRows(second, "workMemo") - 20000;
        QVERIFY2(during >= before && during <= after + 1,
            qPrintable(QString("%1 in the copy, %2..%3 committed").arg(during).arg(before).arg(after)));
        data.memoQuery->cancel();
    }

    void backupFailureSaysWhy()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        ui.ui.fileAnswers << folder.file("data"); // a folder
        backupCommand(&data);
        QVERIFY(ui.ui.messages.isEmpty());
        QCOMPARE(ui.ui.errors.size(), 1);
        QVERIFY2(ui.ui.errors[0].contains("folder"), qPrintable(ui.ui.errors[0]));
        ui.ui.clear();
        ui.ui.fileAnswers << folder.file("no/such/folder/copy.db");
        backupCommand(&data);
        QVERIFY(ui.ui.messages.isEmpty());
        QCOMPARE(ui.ui.errors.size(), 1);
        QVERIFY(!QFile::exists(folder.file("no/such/folder/.copy.db.part")));
    }

    void restoreBringsBackTheCopyAndReopensTheQueries()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        Database &db = data.ADOConnection1;
        db.exec("insert into account(user, pop, smtp) values('me@example.org', '127.0.0.1', '127.0.0.1')");
        addMemos(db, "Budget old", 2);
        addMemos(db, "Other", 1);
        const QString copy = folder.file("copy.db");
        backupDatabase(db.handle(), copy);
        // After the backup: more memos, the account removed.
        addMemos(db, "Budget new", 5);
        db.exec("delete from account");
        // The memo panel shows a search.
        RecordPanel panel(RecordKind::Memo);
        panel.setQuery(data.memoQuery);
        panel.show();
        panel.findChild<QLineEdit *>("Edit21")->setText("Budget");
        panel.search();
        QCOMPARE(data.memoQuery->recordCount(), 7);
        data.accountQuery->reopen();
        QCOMPARE(data.accountQuery->recordCount(), 0);
        QSignalSpy replaced(&data, &DataModule::replaced);

        ui.ui.fileAnswers << copy;
        restoreCommand(&data);
        QCOMPARE(ui.ui.messages, QStringList{"Data resotre successfully!"});
        QVERIFY(ui.ui.errors.isEmpty());
        QCOMPARE(replaced.count(), 1);
        // The same search over the restored data.
        QVERIFY(data.memoQuery->sql().contains("title"));
        QCOMPARE(data.memoQuery->recordCount(), 2);
        QCOMPARE(panel.grid()->model()->rowCount(), 2);
        // The account list is there at once.
        QCOMPARE(data.accountQuery->recordCount(), 1);
        QCOMPARE(data.accountQuery->text("USER"), QStringLiteral("me@example.org"));
        // The file itself holds the copy: another connection sees it, the log included.
        QCOMPARE(countRows(folder.databasePath(), "workMemo"), 3);
        QCOMPARE(db.scalar("pragma journal_mode").toString(), QStringLiteral("wal"));
        // Writing goes on as before.
        data.memoQuery->append();
        data.memoQuery->setText("TITLE", "Budget after");
        data.memoQuery->post();
        QCOMPARE(countRows(folder.databasePath(), "workMemo"), 4);
    }

    void restoreRefusesABadFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("a text file") << "text"
                                     << "not a database";
        QTest::newRow("a table missing") << "missing"
                                         << "the table account is missing";
        QTest::newRow("a column missing") << "column"
                                          << "has no column";
        QTest::newRow("damaged") << "damaged"
                                 << "";
        QTest::newRow("no such file") << "none"
                                      << "not a file";
    }
    void restoreRefusesABadFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        addMemos(data.ADOConnection1, "precious", 4);
        data.memoQuery->reopen();
        const QString bad = folder.file("bad.db");
        if (kind == "text") {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("Dear diary,\n").repeated(1000));
        } else if (kind != "none") {
            backupDatabase(data.ADOConnection1.handle(), bad);
            Database b;
            b.open(bad);
            if (kind == "missing")
                b.exec("drop table account");
            else if (kind == "column")
                b.exec("alter table linkman drop column email");
            else {
                b.close();
                QFile f(bad); // scribble over pages after the first
                QVERIFY(f.open(QIODevice::ReadWrite));
                for (qint64 at = 4096; at < f.size(); at += 4096) {
                    f.seek(at);
                    f.write(QByteArray(300, '\x7f'));
                }
            }
        }
        const QByteArray before = [&] {
            QFile f(folder.databasePath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        ui.ui.fileAnswers << bad;
        restoreCommand(&data);
        QCOMPARE(ui.ui.messages.size(), 1);
        QVERIFY2(ui.ui.messages[0].contains(says) && ui.ui.messages[0].contains("not changed"),
            qPrintable(ui.ui.messages[0]));
        QVERIFY(!ui.ui.messages.contains("Data resotre successfully!"));
        // The old data, still open and untouched.
        QVERIFY(data.memoQuery->isActive());
        QCOMPARE(data.memoQuery->recordCount(), 4);
        QFile f(folder.databasePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // A backup taken before one of our own tables existed restores, and gets them.
    void restoreAcceptsABackupThatLacksOurOwnTables()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        addMemos(data.ADOConnection1, "old", 2);
        const QString old = folder.file("old.db");
        backupDatabase(data.ADOConnection1.handle(), old);
        // Dropped through a bare connection: opening it as a Database would make them again.
        {
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(old).constData(), &raw), SQLITE_OK);
            for (const OwnSchemaObject &o : ownSchema())
                if (o.kind == OwnSchemaObject::Kind::Table)
                    sqlite3_exec(raw, ("drop table " + o.name).toUtf8().constData(), nullptr, nullptr, nullptr);
            sqlite3_close(raw);
        }
        ui.ui.fileAnswers << old;
        restoreCommand(&data);
        QCOMPARE(ui.ui.messages, QStringList{"Data resotre successfully!"});
        for (const OwnSchemaObject &o : ownSchema())
            QCOMPARE(data.ADOConnection1.scalar("select count(*) from sqlite_master where name = ?", {o.name}).toInt(), 1);
        QCOMPARE(countRows(folder.databasePath(), "workMemo"), 2);
    }

    void refusedWhileALongRunIsUnderWay()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        ui.ui.fileAnswers << folder.file("copy.db") << folder.file("copy.db");
        {
            LongTasks run(QStringLiteral("Mail is being received."));
            backupCommand(&data);
            restoreCommand(&data);
        }
        QCOMPARE(ui.ui.messages.size(), 2);
        for (const QString &m : std::as_const(ui.ui.messages))
            QVERIFY2(m.startsWith("Mail is being received."), qPrintable(m));
        QCOMPARE(ui.ui.fileAnswers.size(), 2); // no dialog was opened
        QVERIFY(!QFile::exists(folder.file("copy.db")));
        backupCommand(&data); // afterwards it works
        QCOMPARE(ui.ui.messages.last(), QStringLiteral("Data backup completed!"));
    }

    // The menu's Help and Voice Reading open what is in the app folder, and nothing else.
    void helpAndReaderFromTheMenu()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        MainWindow w;
        w.attachData(&data);
        QStringList opened, started;
        const DesktopLauncher real = desktopLauncher();
        desktopLauncher().openDocument = [&](const QString &path) { return opened << path, true; };
        desktopLauncher().startProgram
            = [&](const QString &program, const QString &dir) { return started << program + " in " + dir, true; };
        auto click = [&](const char *name) {
            auto *b = w.findChild<QPushButton *>(name);
            QVERIFY2(b && b->isEnabled(), name);
            b->click();
        };
        QFile::remove(folder.file("app/Quillhelp.html"));
        QFile::remove(folder.file("app/Reader"));
        click("Button94");
        click("Button77");
        QVERIFY(opened.isEmpty() && started.isEmpty());
        QFile help(folder.file("app/Quillhelp.html"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("<html></html>");
        help.close();
        QFile reader(folder.file("app/Reader"));
        QVERIFY(reader.open(QIODevice::WriteOnly));
        reader.write("#!/bin/sh\n");
        reader.close();
        reader.setPermissions(reader.permissions() | QFile::ExeOwner);
        click("Button94");
        click("Button77");
        desktopLauncher() = real;
        QCOMPARE(opened, QStringList{QFileInfo(folder.file("app/Quillhelp.html")).absoluteFilePath()});
        QCOMPARE(started, QStringList{QFileInfo(folder.file("app/Reader")).absoluteFilePath() + " in " + appDir()});
        QVERIFY(ui.ui.messages.isEmpty() && ui.ui.errors.isEmpty());
        // Backup from the menu.
        ui.ui.fileAnswers << folder.file("menu.db");
        click("Button10");
        QCOMPARE(ui.ui.messages, QStringList{"Data backup completed!"});
        ui.ui.fileAnswers << folder.file("menu.db");
        click("Button76");
        QCOMPARE(ui.ui.messages.last(), QStringLiteral("Data resotre successfully!"));
    }

    void aLibraryDeleteTextIsNotRunAgain()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        data.ADOConnection1.exec("insert into doc(fname, kind) values('a.mp3', 'Music')");
        const QString copy = folder.file("copy.db");
        backupDatabase(data.ADOConnection1.handle(), copy);
        data.docQuery->setSql("delete from doc where kind='Music'");
        ui.ui.fileAnswers << copy;
        restoreCommand(&data);
        QCOMPARE(ui.ui.messages, QStringList{"Data resotre successfully!"});
        QCOMPARE(countRows(folder.databasePath(), "doc"), 1);
        QVERIFY(!data.docQuery->isActive());
    }
};

QTEST_MAIN(TestBackup)
#include "test_backup.moc"
