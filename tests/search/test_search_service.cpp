// The search service: builds off the window thread, a newer search replacing the older,
// and a damaged index rebuilt without the user doing anything.
#include "database.h"
#include "searchindex.h"
#include "searchservice.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qm;

class SearchServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aStaleIndexIsBuiltInTheBackground()
    {
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        QVERIFY(!searchIndexIsCurrent(db));
        SearchService service(folder.databasePath());
        QSignalSpy progress(&service, &SearchService::buildProgress);
        QSignalSpy finished(&service, &SearchService::buildFinished);
        service.buildIfNeeded();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QString());
        QCOMPARE(progress.count(), 9);
        QVERIFY(searchIndexIsCurrent(db));
        // Current: nothing to do the next time.
        service.buildIfNeeded();
        QVERIFY(service.isBuilding());
        QTRY_VERIFY(!service.isBuilding());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(progress.count(), 9);
    }

    // Received mail waits for the index; the service indexes it in the background, also
    // when it arrives while a build runs (which read the mail table before it came).
    void receivedMailIsIndexedInTheBackground_data()
    {
        QTest::addColumn<bool>("duringABuild");
        QTest::newRow("index current") << false;
        QTest::newRow("during a build") << true;
    }
    void receivedMailIsIndexedInTheBackground()
    {
        QFETCH(bool, duringABuild);
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        if (!duringABuild)
            rebuildSearchIndex(db);
        SearchService service(folder.databasePath());
        QSignalSpy finished(&service, &SearchService::buildFinished);
        const auto receive = [&] {
            inTransaction(db, [&] {
                setMailIndexedByWriter(db, true);
                db.exec(QStringLiteral("insert into mail (\"from\", subject, content) values ('ann', 'Arrived', 'dockside')"));
                MailIndexWaitingList(db).add(db.lastInsertRowid());
                setMailIndexedByWriter(db, false);
            });
            service.indexReceivedMail();
        };
        if (duringABuild) {
            // The mail arrives as the build ends: after it indexed what waited, before its
            // thread is gone.
            connect(&service, &SearchService::buildFinished, this, [&] {
                if (finished.count() == 1) {
                    QVERIFY(service.isBuilding());
                    receive();
                }
            });
            service.buildIfNeeded(true);
        } else {
            receive();
        }
        QTRY_VERIFY(!service.isBuilding() && mailWaitingForIndex(db) == 0);
        QTRY_COMPARE(finished.count(), duringABuild ? 2 : 1);
        QSignalSpy results(&service, &SearchService::resultsReady);
        service.search(QStringLiteral("dockside"));
        QTRY_COMPARE(results.count(), 1);
        const auto outcome = results.at(0).at(1).value<SearchOutcome>();
        QCOMPARE(outcome.hits.size(), 1);
        QCOMPARE(outcome.hits.first().title, QStringLiteral("Arrived"));
    }

    void aNewerSearchReplacesTheOlder()
    {
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        db.exec(QStringLiteral("insert into workMemo (title, content) values ('A', 'alpha'), ('B', 'bravo')"));
        SearchService service(folder.databasePath());
        QSignalSpy results(&service, &SearchService::resultsReady);
        service.search(QStringLiteral("alpha"));
        service.search(QStringLiteral("bravo"));
        QTRY_COMPARE(results.count(), 1);
        QTest::qWait(100);
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.at(0).at(0).toString(), QStringLiteral("bravo"));
        const auto outcome = results.at(0).at(1).value<SearchOutcome>();
        QCOMPARE(outcome.hits.size(), 1);
        QCOMPARE(outcome.hits.first().title, QStringLiteral("B"));
    }

    void aDamagedIndexIsRebuiltWhenASearchFindsIt()
    {
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        db.exec(QStringLiteral("insert into plan (name) values ('Harbour visit')"));
        rebuildSearchIndex(db);
        // The index's pages lost: reading it fails.
        db.exec(QStringLiteral("delete from search_plan_data where id > 10"));
        db.close();
        SearchService service(folder.databasePath());
        QSignalSpy results(&service, &SearchService::resultsReady);
        QSignalSpy finished(&service, &SearchService::buildFinished);
        service.search(QStringLiteral("harbour"));
        QTRY_COMPARE(results.count(), 1);
        QVERIFY(results.at(0).at(1).value<SearchOutcome>().damaged);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QString());
        service.search(QStringLiteral("harbour"));
        QTRY_COMPARE(results.count(), 2);
        const auto outcome = results.at(1).at(1).value<SearchOutcome>();
        QVERIFY(!outcome.damaged);
        QCOMPARE(outcome.hits.size(), 1);
    }

    // The look at start finds damage that no search met yet, before a save meets it.
    void aDamagedIndexIsRebuiltAtStart()
    {
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        db.exec(QStringLiteral("insert into plan (name) values ('Harbour visit')"));
        rebuildSearchIndex(db);
        db.exec(QStringLiteral("delete from search_plan_data where id > 10"));
        QVERIFY(searchIndexIsCurrent(db));
        SearchService service(folder.databasePath());
        QSignalSpy progress(&service, &SearchService::buildProgress);
        QSignalSpy finished(&service, &SearchService::buildFinished);
        service.buildIfNeeded();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(progress.count(), 9);
        QVERIFY(searchIndexLooksWhole(db));
        QSignalSpy results(&service, &SearchService::resultsReady);
        service.search(QStringLiteral("harbour"));
        QTRY_COMPARE(results.count(), 1);
        QCOMPARE(results.at(0).at(1).value<SearchOutcome>().hits.size(), 1);
    }

    // A save over a damaged index goes through without it; the service then builds it
    // anew, and the saved row is found.
    void aSaveOverADamagedIndexHasItRebuilt()
    {
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        rebuildSearchIndex(db);
        SearchService service(folder.databasePath());
        QSignalSpy finished(&service, &SearchService::buildFinished);
        // Damage from outside (a failing disk), found when the program next opens the file.
        db.exec(QStringLiteral("delete from search_plan_data where id = 10"));
        db.open(folder.databasePath());
        db.exec(QStringLiteral("insert into plan (name) values ('Harbour visit')"));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QString());
        QVERIFY(searchIndexIsCurrent(db));
        QVERIFY(searchIndexLooksWhole(db));
        QSignalSpy results(&service, &SearchService::resultsReady);
        service.search(QStringLiteral("harbour"));
        QTRY_COMPARE(results.count(), 1);
        QCOMPARE(results.at(0).at(1).value<SearchOutcome>().hits.size(), 1);
    }
};

QTEST_GUILESS_MAIN(SearchServiceTest)
#include "test_search_service.moc"
