// Backup and restore of the open database: real SQLite files in a temporary program
// folder, a second connection writing at the same time, the commands as the menu runs them.
#include "backupcommands.h"
#include "clock.h"
#include "databasecopy.h"
#include "datamodule.h"
#include "datetexts.h"
#include "dbgrid.h"
#include "helpandreader.h"
#include "longtasks.h"
#include "mainwindow.h"
#include "ownschema.h"
#include "programfolder.h"
#include "recordpanel.h"
#include "recordquery.h"
#include "searchindex.h"
#include "searchquery.h"
#include "testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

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

// Waits until a command has shown its outcome: a message or an error.
bool outcomeShown(const RecordingUi &ui)
{
    return QTest::qWaitFor([&] { return !ui.messages.isEmpty() || !ui.errors.isEmpty(); }, 60000);
}

// Runs statements on a database file through a bare connection: opening it as a
// Database would bring it up to date first.
void rawExec(const QString &path, const QString &sql)
{
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString why = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(raw);
    QVERIFY2(rc == SQLITE_OK, qPrintable(why));
}

// About 120 MB of memos, so that a copy of it takes a while.
void fillLarge(Database &db)
{
    db.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 40000) "
            "insert into workMemo(title, content) select 'Memo ' || i, hex(randomblob(1500)) from n");
}

const char *kChildBackup = "QM_TEST_CHILD_BACKUP";

// The restore's message names the safety copy on its second line.
bool restoredWithSafetyCopy(const QStringList &messages)
{
    return messages.size() == 1 && messages[0].startsWith("Data resotre successfully!\n")
        && messages[0].contains("orgdb-before-restore-");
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
        addMemos(data.database, "kept", 3);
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
        QVERIFY(outcomeShown(ui.ui));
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
        addMemos(data.database, "base", 20000); // a few megabytes, so writes overlap the copy
        // An unposted edit of the program and an open write transaction of another
        // connection are not part of the copy.
        data.memoQuery->append();
        data.memoQuery->setText("TITLE", "pending");
        Database other;
        other.open(folder.databasePath());
        other.exec("begin immediate");
        other.exec("insert into workMemo(title) values('uncommitted')");
        const QString first = folder.file("first.db");
        backupDatabase(data.database.handle(), first);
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
        backupDatabase(data.database.handle(), second);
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
        QVERIFY(outcomeShown(ui.ui));
        QVERIFY(ui.ui.messages.isEmpty());
        QCOMPARE(ui.ui.errors.size(), 1);
        QVERIFY2(ui.ui.errors[0].contains("folder"), qPrintable(ui.ui.errors[0]));
        ui.ui.clear();
        ui.ui.fileAnswers << folder.file("no/such/folder/copy.db");
        backupCommand(&data);
        QVERIFY(outcomeShown(ui.ui));
        QVERIFY(ui.ui.messages.isEmpty());
        QCOMPARE(ui.ui.errors.size(), 1);
        QVERIFY(!QFile::exists(folder.file("no/such/folder/.copy.db.part")));
    }

    void restoreBringsBackTheCopyAndReopensTheQueries()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        Database &db = data.database;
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
        QVERIFY(outcomeShown(ui.ui));
        QVERIFY2(restoredWithSafetyCopy(ui.ui.messages), qPrintable(ui.ui.messages.join(' ') + ui.ui.errors.join(' ')));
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
        // Objects of someone else's would become live with the restore.
        QTest::newRow("a foreign trigger") << "trigger"
                                           << "trigger wipe";
        QTest::newRow("a foreign view") << "view"
                                        << "view everything";
        QTest::newRow("a foreign table") << "table"
                                         << "table stash";
        QTest::newRow("a foreign virtual table") << "virtual"
                                                 << "table words";
        QTest::newRow("a trigger named as a table of ours") << "ourname"
                                                            << "trigger mailuidl";
    }
    void restoreRefusesABadFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        addMemos(data.database, "precious", 4);
        data.memoQuery->reopen();
        const QString bad = folder.file("bad.db");
        if (kind == "text") {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("Dear diary,\n").repeated(1000));
        } else if (kind != "none") {
            backupDatabase(data.database.handle(), bad);
            Database b;
            b.open(bad);
            if (kind == "missing")
                b.exec("drop table account");
            else if (kind == "trigger")
                b.exec("create trigger wipe after insert on plan begin delete from linkman; end");
            else if (kind == "view")
                b.exec("create view everything as select * from plan");
            else if (kind == "table")
                b.exec("create table stash(x)");
            else if (kind == "virtual")
                b.exec("create virtual table words using fts5(x)");
            else if (kind == "ourname") {
                b.exec("drop table mailuidl");
                b.exec("create trigger mailuidl after insert on plan begin delete from linkman; end");
            } else if (kind == "column") {
                // The search index's triggers name the column: a file from before them.
                for (const char *t : {"insert", "update", "delete"})
                    b.exec(QStringLiteral("drop trigger search_contact_%1").arg(t));
                b.exec("alter table linkman drop column email");
            } else {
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
        addMemos(data.database, "old", 2);
        const QString old = folder.file("old.db");
        backupDatabase(data.database.handle(), old);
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
        QVERIFY(outcomeShown(ui.ui));
        QVERIFY2(restoredWithSafetyCopy(ui.ui.messages), qPrintable(ui.ui.messages.join(' ') + ui.ui.errors.join(' ')));
        for (const OwnSchemaObject &o : ownSchema())
            QCOMPARE(data.database.scalar("select count(*) from sqlite_master where name = ?", {o.name}).toInt(),
                1);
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
        QTRY_COMPARE_WITH_TIMEOUT(ui.ui.messages.size(), 3, 60000);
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
        QVERIFY(outcomeShown(ui.ui));
        QCOMPARE(ui.ui.messages, QStringList{"Data backup completed!"});
        ui.ui.fileAnswers << folder.file("menu.db");
        click("Button76");
        QCOMPARE(ui.ui.messages.size(), 2);
        QVERIFY(restoredWithSafetyCopy(ui.ui.messages.mid(1)));
    }

    // Without a desktop program for HTML pages the manual opens in the program's own
    // browser; when that cannot start either (its module is not beside this test), the
    // user reads why.
    void helpWithoutADesktopLauncherIsNotSilent()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        MainWindow w;
        w.attachData(&data);
        QFile help(folder.file("app/Quillhelp.html"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("<html></html>");
        help.close();
        const DesktopLauncher real = desktopLauncher();
        desktopLauncher().openDocument = [](const QString &) { return false; };
        w.findChild<QPushButton *>("Button94")->click();
        desktopLauncher() = real;
        QVERIFY(ui.ui.messages.isEmpty());
        QCOMPARE(ui.ui.errors.size(), 1);
        QVERIFY2(ui.ui.errors[0].startsWith("The web browser cannot be started"), qPrintable(ui.ui.errors[0]));
        // Without a browser of its own to fall back on, the reason is the desktop's.
        ui.ui.clear();
        desktopLauncher().openDocument = [](const QString &) { return false; };
        openHelp();
        desktopLauncher() = real;
        QCOMPARE(ui.ui.errors.size(), 1);
        QVERIFY2(ui.ui.errors[0].contains("no program that opens web pages"), qPrintable(ui.ui.errors[0]));
    }

    // The search index travels with the backup and keeps following writes after a restore;
    // a backup without it restores and gets it built.
    void searchWorksAfterARestore_data()
    {
        QTest::addColumn<bool>("withIndex");
        QTest::newRow("a backup with the index") << true;
        QTest::newRow("a backup from before the index") << false;
    }
    void searchWorksAfterARestore()
    {
        QFETCH(bool, withIndex);
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        Database &db = data.database;
        const auto memos = [&db](const QString &text) {
            QStringList out;
            for (const SearchHit &h : runSearch(db.handle(), text).hits)
                out << h.title;
            out.sort();
            return out;
        };
        db.exec("insert into workMemo(title, content) values('Kept', 'quarterly budget')");
        const QString copy = folder.file("copy.db");
        backupDatabase(db.handle(), copy);
        if (!withIndex) {
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(copy).constData(), &raw), SQLITE_OK);
            for (const OwnSchemaObject &o : searchSchemaObjects())
                sqlite3_exec(raw,
                    ("drop " + QString(o.kind == OwnSchemaObject::Kind::Table ? "table " : "trigger ") + o.name)
                        .toUtf8()
                        .constData(),
                    nullptr, nullptr, nullptr);
            sqlite3_close(raw);
        }
        db.exec("insert into workMemo(title, content) values('Later', 'budget draft')");
        ui.ui.fileAnswers << copy;
        restoreCommand(&data);
        QVERIFY(outcomeShown(ui.ui));
        QVERIFY2(restoredWithSafetyCopy(ui.ui.messages), qPrintable(ui.ui.messages.join(' ') + ui.ui.errors.join(' ')));
        if (!withIndex) {
            QVERIFY(!searchIndexIsCurrent(db));
            rebuildSearchIndex(db);
        }
        QCOMPARE(memos("budget"), QStringList{"Kept"});
        data.memoQuery->append();
        data.memoQuery->setText("TITLE", "After");
        data.memoQuery->setText("CONTENT", "budget after the restore");
        data.memoQuery->post();
        QCOMPARE(memos("budget"), (QStringList{"After", "Kept"}));
        data.memoQuery->remove();
        QCOMPARE(memos("budget"), QStringList{"Kept"});
    }

    // A restore lets through exactly the tables schema.sql makes, besides our own.
    void theTablesARestoreKeepAreThoseOfTheSchema()
    {
        QStringList made;
        const QRegularExpression create("create table\\s+(\\w+)", QRegularExpression::CaseInsensitiveOption);
        for (auto m = create.globalMatch(schemaSql()); m.hasNext();)
            made << m.next().captured(1);
        QStringList kept = partsTables();
        made.sort(Qt::CaseInsensitive);
        kept.sort(Qt::CaseInsensitive);
        QCOMPARE(made, kept);
    }

    void aLibraryDeleteTextIsNotRunAgain()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        data.database.exec("insert into doc(fname, kind) values('a.mp3', 'Music')");
        const QString copy = folder.file("copy.db");
        backupDatabase(data.database.handle(), copy);
        data.docQuery->setSql("delete from doc where kind='Music'");
        ui.ui.fileAnswers << copy;
        restoreCommand(&data);
        QVERIFY(outcomeShown(ui.ui));
        QVERIFY2(restoredWithSafetyCopy(ui.ui.messages), qPrintable(ui.ui.messages.join(' ') + ui.ui.errors.join(' ')));
        QCOMPARE(countRows(folder.databasePath(), "doc"), 1);
        QVERIFY(!data.docQuery->isActive());
    }

    // A backup onto the open database (or its log) would unlink the file the program goes
    // on writing to: everything written afterwards would be gone after a restart.
    void backupOntoTheLiveDatabaseIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("the database") << "database";
        QTest::newRow("its -wal") << "wal";
        QTest::newRow("its -shm") << "shm";
        QTest::newRow("a symbolic link to it") << "symlink";
        QTest::newRow("a hard link to it") << "hardlink";
        QTest::newRow("another spelling of its path") << "dots";
    }
    void backupOntoTheLiveDatabaseIsRefused()
    {
        QFETCH(QString, kind);
        TempProgramFolder folder;
        ScopedUi ui;
        const QString live = folder.databasePath();
        {
            DataModule data;
            data.database.exec("insert into workMemo(title) values('before')");
            QString target = live;
            if (kind == "wal" || kind == "shm")
                target = live + "-" + kind;
            else if (kind == "symlink")
                QVERIFY(QFile::link(live, target = folder.file("link.db")));
            else if (kind == "hardlink")
                QCOMPARE(::link(QFile::encodeName(live).constData(),
                             QFile::encodeName(target = folder.file("hard.db")).constData()),
                    0);
            else if (kind == "dots")
                target = folder.file("data/../data/./orgdb.db");
            QVERIFY(QFile::exists(target));
            ui.ui.fileAnswers << target;
            backupCommand(&data);
            QVERIFY(outcomeShown(ui.ui));
            QVERIFY2(ui.ui.messages.isEmpty(), qPrintable(ui.ui.messages.join(' ')));
            QCOMPARE(ui.ui.errors.size(), 1);
            QVERIFY2(ui.ui.errors[0].contains("is the database Quillmate is using"), qPrintable(ui.ui.errors[0]));
            data.database.exec("insert into workMemo(title) values('after')");
        }
        // A restart: both rows are there.
        DataModule again;
        QCOMPARE(firstColumn(again.database, "select title from workMemo order by rowid"),
            QStringList({"before", "after"}));
        QCOMPARE(integrity(live), QStringLiteral("ok"));
    }

    // A backup killed midway (the program ended by force, a power cut) leaves its hidden
    // part file; the next backup, to any name in any folder, removes it.
    void aKilledBackupLeavesNoPartFileBehind()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        {
            Database db;
            db.open(folder.databasePath());
            fillLarge(db);
        }
        QVERIFY(QDir().mkpath(folder.file("usb")));
        const QString first = folder.file("usb/monday.db");
        const QString part = folder.file("usb/.monday.db.part");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildBackup, folder.databasePath() + '\n' + first);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // Killed as soon as its part file has grown.
        while (QFileInfo(part).size() < 1000000 && child.state() == QProcess::Running)
            QThread::usleep(200);
        child.kill();
        child.waitForFinished();
        QVERIFY2(QFile::exists(part) && !QFile::exists(first), "the backup was not caught midway");

        DataModule data;
        ui.ui.fileAnswers << folder.file("tuesday.db");
        backupCommand(&data);
        QVERIFY(outcomeShown(ui.ui));
        QCOMPARE(ui.ui.messages, QStringList{"Data backup completed!"});
        // Nothing of it is left, its journal neither.
        QCOMPARE(QDir(folder.file("usb")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
        QCOMPARE(integrity(folder.file("tuesday.db")), QStringLiteral("ok"));
    }

    // Dates older versions wrote in the locale's format are read as ISO after a restore.
    void restoreRewritesOldDateTexts()
    {
        DateTexts::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        auto reset = qScopeGuard([] { DateTexts::resetLocale(); });
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        const QString copy = folder.file("en_US.db");
        backupDatabase(data.database.handle(), copy);
        rawExec(copy,
            "insert into plan(name, fromdate, todate) values('Move', '8/30/2026', '9/2/2026');"
            "insert into awake(date, time, content) values('9/2/2026', '2:05:09 PM', 'Call');");
        ui.ui.fileAnswers << copy;
        restoreCommand(&data);
        QVERIFY(outcomeShown(ui.ui));
        QVERIFY2(restoredWithSafetyCopy(ui.ui.messages), qPrintable(ui.ui.messages.join(' ') + ui.ui.errors.join(' ')));
        Database &db = data.database;
        QCOMPARE(firstColumn(db, "select todate from plan"), QStringList{"2026-09-02"});
        QCOMPARE(firstColumn(db, "select fromdate from plan"), QStringList{"2026-08-30"});
        QCOMPARE(firstColumn(db, "select date || ' ' || time from awake"), QStringList{"2026-09-02 14:05:09"});
        // The plan panel shows it in the user's form again.
        QCOMPARE(data.planQuery->displayAt(0, data.planQuery->fieldIndex("TODATE")), QStringLiteral("9/2/2026"));
    }

    // The restore says what it replaces and keeps the data as it was in a safety copy.
    void restoreAsksFirstAndKeepsASafetyCopy()
    {
        QDateTime now(QDate(2026, 12, 13), QTime(17, 45, 12));
        Clock::set([&now] { return now; });
        auto reset = qScopeGuard([] { Clock::set({}); });
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        Database &db = data.database;
        addMemos(db, "old", 2);
        db.exec("insert into linkman(name) values('Ann')");
        const QString copy = folder.file("friday.db");
        backupDatabase(db.handle(), copy);
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime taken(QDate(2026, 12, 11), QTime(18, 30));
        QVERIFY(file.setFileTime(taken, QFileDevice::FileModificationTime));
        file.close();
        // Written after the backup.
        addMemos(db, "new", 5);
        db.exec("insert into plan(name) values('Trip')");

        // No: nothing changes, no safety copy.
        ui.ui.answer = false;
        ui.ui.fileAnswers << copy;
        restoreCommand(&data);
        QCOMPARE(ui.ui.questions.size(), 1);
        const QString question = ui.ui.questions[0];
        for (const QString &part : {QString("friday.db"), DateTexts::showDateTime(taken), QString("Memos: 2 (now 7)"),
                 QString("Plans: 0 (now 1)"), QString("Contacts: 1 (now 1)")})
            QVERIFY2(question.contains(part), qPrintable(part + " not in: " + question));
        QVERIFY(ui.ui.messages.isEmpty() && ui.ui.errors.isEmpty());
        QCOMPARE(countRows(folder.databasePath(), "workMemo"), 7);
        QCOMPARE(QDir(folder.file("data")).entryList({"orgdb-before-restore-*"}), QStringList());

        // Yes: the safety copy holds the data as it was, and the message names it.
        ui.ui.clear();
        ui.ui.answer = true;
        ui.ui.fileAnswers << copy;
        restoreCommand(&data);
        QVERIFY(outcomeShown(ui.ui));
        const QString safety = folder.file("data/orgdb-before-restore-2026-12-13-174512.db");
        QVERIFY2(restoredWithSafetyCopy(ui.ui.messages), qPrintable(ui.ui.messages.join(' ') + ui.ui.errors.join(' ')));
        QVERIFY2(ui.ui.messages[0].contains(QDir::toNativeSeparators(safety)), qPrintable(ui.ui.messages[0]));
        QCOMPARE(countRows(safety, "workMemo"), 7);
        QCOMPARE(countRows(safety, "plan"), 1);
        QCOMPARE(countRows(folder.databasePath(), "workMemo"), 2);

        // The last three are kept.
        for (int i = 1; i <= 3; ++i) {
            now = now.addSecs(60);
            ui.ui.clear();
            ui.ui.fileAnswers << copy;
            restoreCommand(&data);
            QVERIFY(outcomeShown(ui.ui));
            QVERIFY(restoredWithSafetyCopy(ui.ui.messages));
        }
        QCOMPARE(QDir(folder.file("data")).entryList({"orgdb-before-restore-*"}),
            QStringList({"orgdb-before-restore-2026-12-13-174612.db", "orgdb-before-restore-2026-12-13-174712.db",
                "orgdb-before-restore-2026-12-13-174812.db"}));
    }

    // Backup runs beside the window: the command returns at once and the window's events
    // go on; the outcome follows.
    void backupLetsTheWindowWorkMeanwhile()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        fillLarge(data.database);
        int ticks = 0;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        ui.ui.fileAnswers << folder.file("copy.db");
        backupCommand(&data);
        QVERIFY(ui.ui.messages.isEmpty()); // not done yet
        QCOMPARE(ticks, 0);
        // The user writes while it runs.
        data.memoQuery->append();
        data.memoQuery->setText("TITLE", "written meanwhile");
        data.memoQuery->post();
        QVERIFY(outcomeShown(ui.ui));
        QVERIFY(ticks > 0);
        QCOMPARE(ui.ui.messages, QStringList{"Data backup completed!"});
        QCOMPARE(integrity(folder.file("copy.db")), QStringLiteral("ok"));
        QVERIFY(countRows(folder.file("copy.db"), "workMemo") >= 40000);
        QCOMPARE(countRows(folder.databasePath(), "workMemo"), 40001);
    }

    // A restore keeps the data windows waiting, but the window's events go on meanwhile.
    void restoreKeepsTheWindowAlive()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        fillLarge(data.database);
        const QString copy = folder.file("copy.db");
        backupDatabase(data.database.handle(), copy);
        int ticks = 0;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        ui.ui.fileAnswers << copy;
        restoreCommand(&data);
        QVERIFY(outcomeShown(ui.ui));
        QVERIFY(ticks > 0);
        QVERIFY(restoredWithSafetyCopy(ui.ui.messages));
        QCOMPARE(data.memoQuery->recordCount(), 40000);
    }
};

int main(int argc, char **argv)
{
    // A backup in a process of its own, for the test that kills one midway.
    if (qEnvironmentVariableIsSet(kChildBackup)) {
        const QStringList paths = qEnvironmentVariable(kChildBackup).split('\n');
        Database db;
        db.open(paths[0]);
        backupDatabase(db.handle(), paths[1]);
        return 0;
    }
    QApplication app(argc, argv);
    TestBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_backup.moc"
