// RecordQuery's editing rules and the grid model, on a real database file in a
// temporary program folder (the grid and the field binder: test_storewidgets).
#include "error.h"
#include "planrows.h"
#include "recordgridmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

using namespace qm;

// Registers the step type with Qt's meta-type system so that QTest::addColumn<Step> and QFETCH can
// carry a lambda in a data row; without the registration those templates cannot store the type.
Q_DECLARE_METATYPE(std::function<void(qm::RecordQuery &)>)

class RecordQueryTest : public QObject, qmtest::PlanRows {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before every test function and every data row, so each case starts from
    // what openPlanRows sets up. The expectations below take that to be the query q over plan
    // holding A, B and C, with A current.
    void init() { openPlanRows(); }
    // Runs after every test function and data row, pairing with init so that no case sees another
    // case's rows or pending edits.
    void cleanup() { closePlanRows(); }

    // Each row gives a step sequence run on q, the NAME values expected in the table afterwards,
    // the state expected, and the NAME text of the current row. Field names are written as NAME,
    // name and Name across rows, so the lookup is expected to ignore case.
    void editingRules_data()
    {
        using Step = std::function<void(RecordQuery &)>;
        QTest::addColumn<Step>("steps");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("current");

        // The appended row comes after C, and after the post it stays current, so the current text
        // is D.
        QTest::newRow("append, set, post") << Step([](RecordQuery &r) {
            r.append();
            r.setText(QStringLiteral("NAME"), QStringLiteral("D"));
            r.post();
        }) << QStringList{"A", "B", "C", "D"}
                                           << int(RecordQuery::Browse) << "D";
        // Cancel puts back B's stored text and writes nothing, leaving the query in Browse on row
        // 1.
        QTest::newRow("edit, set, cancel restores") << Step([](RecordQuery &r) {
            r.moveTo(1);
            r.edit();
            r.setText(QStringLiteral("name"), QStringLiteral("X"));
            r.cancel();
        }) << QStringList{"A", "B", "C"} << int(RecordQuery::Browse)
                                                    << "B";
        // setText in Browse starts an edit on B (see the "setting a value in browse" row). next()
        // must post B2 before it moves, which leaves C current.
        QTest::newRow("moving off a changed row posts it") << Step([](RecordQuery &r) {
            r.moveTo(1);
            r.setText(QStringLiteral("Name"), QStringLiteral("B2"));
            r.next();
        }) << QStringList{"A", "B2", "C"} << int(RecordQuery::Browse)
                                                           << "C";
        // An edit with no value set counts as unchanged, so prior() writes nothing and settles to
        // Browse on A.
        QTest::newRow("moving off an unchanged edit writes nothing") << Step([](RecordQuery &r) {
            r.moveTo(1);
            r.edit();
            r.prior();
        }) << QStringList{"A", "B", "C"} << int(RecordQuery::Browse) << "A";
        // An appended row with nothing set is discarded by the move, so the table keeps three rows
        // and first() lands on A.
        QTest::newRow("an untouched new row is dropped on a move") << Step([](RecordQuery &r) {
            r.moveTo(1);
            r.append();
            r.first();
        }) << QStringList{"A", "B", "C"} << int(RecordQuery::Browse)
                                                                   << "A";
        // The second append must first post D and only then start E, so both rows end up stored in
        // order.
        QTest::newRow("append settles a changed row first") << Step([](RecordQuery &r) {
            r.append();
            r.setText(QStringLiteral("NAME"), QStringLiteral("D"));
            r.append();
            r.setText(QStringLiteral("NAME"), QStringLiteral("E"));
            r.post();
        }) << QStringList{"A", "B", "C", "D", "E"} << int(RecordQuery::Browse)
                                                            << "E";
        // close() throws away the pending insert instead of posting it. Opening again leaves the
        // first row, A, current.
        QTest::newRow("close drops a changed new row") << Step([](RecordQuery &r) {
            r.append();
            r.setText(QStringLiteral("NAME"), QStringLiteral("D"));
            r.close();
            r.open();
        }) << QStringList{"A", "B", "C"} << int(RecordQuery::Browse)
                                                       << "A";
        // After removing C there is no row after it, so the one before it (B) becomes current.
        QTest::newRow("delete at the end makes the previous row current") << Step([](RecordQuery &r) {
            r.last();
            r.remove();
        }) << QStringList{"A", "B"} << int(RecordQuery::Browse) << "B";
        // Removing B at index 1 leaves C at that index, so C becomes current.
        QTest::newRow("delete in the middle makes the next row current") << Step([](RecordQuery &r) {
            r.moveTo(1);
            r.remove();
        }) << QStringList{"A", "C"} << int(RecordQuery::Browse) << "C";
        // The current row is A at the start, and setText switches it to Edit. remove() deletes the
        // stored A, not just the pending text, and B becomes current.
        QTest::newRow("delete while editing deletes the stored row") << Step([](RecordQuery &r) {
            r.setText(QStringLiteral("NAME"), QStringLiteral("changed"));
            r.remove();
        }) << QStringList{"B", "C"} << int(RecordQuery::Browse) << "B";
        // remove() on a row that is only being inserted cancels it, and nothing reaches the table.
        // The query returns to A.
        QTest::newRow("delete of a new row cancels it") << Step([](RecordQuery &r) {
            r.append();
            r.setText(QStringLiteral("NAME"), QStringLiteral("D"));
            r.remove();
        }) << QStringList{"A", "B", "C"} << int(RecordQuery::Browse)
                                                        << "A";
        // Only the state changes here: the row is in Edit and text() shows C2, while the table
        // still holds C because nothing has posted.
        QTest::newRow("setting a value in browse starts an edit") << Step([](RecordQuery &r) {
            r.last();
            r.setText(QStringLiteral("NAME"), QStringLiteral("C2"));
        }) << QStringList{"A", "B", "C"} << int(RecordQuery::Edit) << "C2";
        // The indices are passed out of order (2, then 0), and both C and A must go, leaving B as
        // the only row and current.
        QTest::newRow("delete selected rows") << Step([](RecordQuery &r) {
            r.removeRows({2, 0});
        }) << QStringList{"B"} << int(RecordQuery::Browse)
                                              << "B";
    }

    // Runs one row of editingRules_data against q, with a grid model attached so that the model's
    // reactions to each step are checked too.
    void editingRules()
    {
        QFETCH(std::function<void(RecordQuery &)>, steps);
        QFETCH(QStringList, stored);
        QFETCH(int, state);
        QFETCH(QString, current);
        // The tester watches every signal the model emits while the steps run and reports any
        // inconsistency as a QtTest failure. The empty list gives the model no named columns.
        QAbstractItemModelTester tester(new RecordGridModel(q.get(), {}, q.get()),
            QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The steps act on the fixture's query directly; the model only follows.
        steps(*q);
        QCOMPARE(int(q->state()), state);
        QCOMPARE(q->text(QStringLiteral("NAME")), current);
        QCOMPARE(storedNames(), stored);
    }

    // With a result that holds no rows there is nothing to edit, so edit() and setText() both
    // start an insert instead. The result is filtered, but the post still stores N in the table
    // after A, B and C.
    void emptyQueryEditsStartANewRow()
    {
        // "where 1=2" is never true, so the query opens with no rows: recNo is -1 and eof and bof
        // are both true.
        q->requery(QStringLiteral("select * from plan where 1=2"));
        QCOMPARE(q->recNo(), -1);
        QVERIFY(q->eof() && q->bof());
        q->edit();
        QCOMPARE(q->state(), RecordQuery::Insert);
        q->cancel();
        // After the cancel the query is back in Browse with no row, and setting a value is enough
        // to start the insert again and mark it modified.
        q->setText(QStringLiteral("name"), QStringLiteral("N"));
        QCOMPARE(q->state(), RecordQuery::Insert);
        QVERIFY(q->modified());
        q->post();
        QCOMPARE(storedNames(), (QStringList{"A", "B", "C", "N"}));
    }

    // A post in Browse throws Error, and so does remove() when the result has no rows.
    void postOutsideEditingIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(Error, q->post());
        q->requery(QStringLiteral("select * from plan where 1=2"));
        QVERIFY_THROWS_EXCEPTION(Error, q->remove());
    }

    // A post the database refuses must keep the pending row and its text so that the user can
    // correct it. Any move that needs that post fails as well.
    void refusedPostKeepsTheRowPending()
    {
        // SQLite's raise(abort, ...) aborts the insert with the given text, and the test expects
        // that text as the Error's message.
        db->exec(QStringLiteral("create trigger refuse before insert on plan when new.name = 'refuse' "
                                "begin select raise(abort, 'plan refused'); end"));
        q->append();
        q->setText(QStringLiteral("NAME"), QStringLiteral("refuse"));
        try {
            q->post();
            QFAIL("the post must fail");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("plan refused"));
        }
        QCOMPARE(q->state(), RecordQuery::Insert);
        QVERIFY(q->modified());
        QVERIFY_THROWS_EXCEPTION(Error, q->first()); // the move needs the post, so it fails too
        // The pending row keeps its place at index 3, after the three stored rows, because the
        // failed move did not leave it.
        QCOMPARE(q->recNo(), 3);
        q->setText(QStringLiteral("NAME"), QStringLiteral("D"));
        // With an acceptable name, the move posts D and then moves to A.
        q->first();
        QCOMPARE(q->state(), RecordQuery::Browse);
        QCOMPARE(storedNames(), (QStringList{"A", "B", "C", "D"}));
    }

    // Uses its own query on appointment. setText refuses a text that is no boolean with Error, and
    // accepts "True" written with a differently cased field name.
    void booleanColumnsHoldTrueAndFalse()
    {
        RecordQuery a(db.get(), QStringLiteral("appointQuery"));
        a.requery(QStringLiteral("select * from appointment"));
        a.append();
        QVERIFY_THROWS_EXCEPTION(Error, a.setText(QStringLiteral("ENABLE"), QStringLiteral("maybe")));
        a.setText(QStringLiteral("enable"), QStringLiteral("True"));
        a.post();
        QCOMPARE(a.text(QStringLiteral("ENABLE")), QStringLiteral("True"));
        QVERIFY(a.boolValue(QStringLiteral("ENABLE")));
        // SQLite reads "true" as 1, so the count shows the column stores a value equal to 1.
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from appointment where enable = true")).toInt(), 1);
    }

    void defaultsAloneDoNotCountAsAChange()
    {
        q->append();
        // A default fills a field without marking the row modified, so the move that follows
        // treats the row as untouched.
        q->setDefault(QStringLiteral("FROMDATE"), QStringLiteral("9/2/2026"));
        QVERIFY(!q->modified());
        q->first(); // left untouched: dropped
        QCOMPARE(storedNames(), (QStringList{"A", "B", "C"}));
        q->append();
        q->setDefault(QStringLiteral("FROMDATE"), QStringLiteral("9/2/2026"));
        q->setText(QStringLiteral("NAME"), QStringLiteral("D"));
        q->first(); // changed: posted with its default (a date, stored as ISO)
        QCOMPARE(db->scalar(QStringLiteral("select fromdate from plan where name = 'D'")).toString(),
            QStringLiteral("2026-09-02"));
    }

    // Another connection changes the table while a row is pending, and reopenKeepingPending must
    // reload the rows without losing the pending insert or edit.
    void reopenKeepsAPendingRow()
    {
        q->append();
        q->setText(QStringLiteral("NAME"), QStringLiteral("typing"));
        db->exec(QStringLiteral("delete from plan where name = 'A'")); // another writer
        q->reopenKeepingPending();
        QCOMPARE(q->state(), RecordQuery::Insert);
        QVERIFY(q->modified());
        // Three rows: B and C from the table, plus the pending "typing" row.
        QCOMPARE(q->recordCount(), 3);
        QCOMPARE(q->text(QStringLiteral("NAME")), QStringLiteral("typing"));
        q->post();
        QCOMPARE(storedNames(), (QStringList{"B", "C", "typing"}));

        // The list is now B, C, typing, so index 1 is C. Setting a value starts an edit there that
        // must also survive the reopen.
        q->moveTo(1);
        q->setText(QStringLiteral("NAME"), QStringLiteral("C2"));
        q->reopenKeepingPending();
        QCOMPARE(q->state(), RecordQuery::Edit);
        QCOMPARE(q->recNo(), 1);
        // The move posts C2, which shows that the edit kept across the reopen was still live.
        q->next();
        QCOMPARE(storedNames(), (QStringList{"B", "C2", "typing"}));
    }

    // The SQL and its parameters are kept by the query, so reopen, refresh and a later open rerun
    // the same search.
    void requeryKeepsTextAndValues()
    {
        const QString sql = QStringLiteral("select * from plan where name like ?");
        // Values are bound to "?", so the quote is part of the searched text and not SQL. No name
        // contains "b'", giving 0 rows.
        q->requery(sql, {QStringLiteral("%b'%")});
        QCOMPARE(q->recordCount(), 0);
        // SQLite's LIKE ignores ASCII case, so "%b%" matches B: 1 row.
        q->requery(sql, {QStringLiteral("%b%")});
        QCOMPARE(q->recordCount(), 1);
        db->exec(QStringLiteral("insert into plan (NAME) values ('abba')"));
        // reopen reruns the kept search and picks up "abba", giving 2.
        q->reopen();
        QCOMPARE(q->recordCount(), 2);
        QCOMPARE(q->sql(), sql);
        QCOMPARE(q->params(), QVariantList{QStringLiteral("%b%")});
        q->refresh();
        QCOMPARE(q->recordCount(), 2);
        // A statement without rows closes the query but leaves the search in force.
        q->execSql(QStringLiteral("delete from plan where name = ?"), {QStringLiteral("abba")});
        QVERIFY(!q->isActive());
        q->open();
        QCOMPARE(q->recordCount(), 1);
    }

    // Refresh reloads and keeps the same record current, not the same index. C was at index 2;
    // after A is deleted and Z added, C is still current among B, C and Z.
    void refreshFollowsTheCurrentRow()
    {
        q->moveTo(2);
        db->exec(QStringLiteral("delete from plan where name = 'A'"));
        db->exec(QStringLiteral("insert into plan (NAME) values ('Z')"));
        q->refresh();
        QCOMPARE(q->recordCount(), 3);
        QCOMPARE(q->text(QStringLiteral("NAME")), QStringLiteral("C"));
    }

    // A statement that fails to prepare throws and leaves the query inactive, and reading a value
    // from it throws too.
    void badSqlLeavesTheQueryClosed()
    {
        QVERIFY_THROWS_EXCEPTION(Error, q->requery(QStringLiteral("select * from nosuchtable")));
        QVERIFY(!q->isActive());
        QVERIFY_THROWS_EXCEPTION(Error, q->value(QStringLiteral("NAME")));
        // One bound value for a statement with no "?" is also refused.
        QVERIFY_THROWS_EXCEPTION(Error, q->requery(QStringLiteral("select * from plan"), {1}));
        q->requery(QStringLiteral("select * from plan"));
        // On an open query, an unknown column name throws instead of giving an empty value.
        QVERIFY_THROWS_EXCEPTION(Error, q->value(QStringLiteral("nosuchcolumn")));
    }

    // A long list is read as it is shown: the first screenful when it opens, more as the
    // grid scrolls or a move goes past what was read, and rows stored meanwhile by
    // another connection after them, a page at a time, never a row twice or out of order.
    void longListsAreReadAsTheyAreShown()
    {
        // Inserts rows n<from>..n<to-1> in one transaction. AUTHOR is "even" for even i and "odd"
        // for odd i, so the "even" list holds n0, n2, n4 and so on, and row k of it is n(2k).
        auto bulk = [](Database &d, int from, int to) {
            d.exec(QStringLiteral("begin"));
            for (int i = from; i < to; ++i)
                d.exec(QStringLiteral("insert into plan (NAME, AUTHOR) values (?, ?)"),
                    {QStringLiteral("n%1").arg(i), i % 2 ? QStringLiteral("odd") : QStringLiteral("even")});
            d.exec(QStringLiteral("commit"));
        };
        // Empties plan first, so the only "even" rows are the ones bulk adds.
        db->exec(QStringLiteral("delete from plan"));
        bulk(*db, 0, 4000);
        RecordQuery r(db.get(), QStringLiteral("long"));
        r.setSql(QStringLiteral("select * from plan where author = ?"), {QStringLiteral("even")});
        // A deferred open leaves the reading to later requests, which the model's row count and
        // fetchMore drive below.
        r.open(RecordQuery::Deferred);
        RecordGridModel model(&r, {{QStringLiteral("NAME"), QStringLiteral("Name")}});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The rows read so far must be at least one and fewer than the 2000 that match.
        const int shown = model.rowCount();
        QVERIFY2(shown > 0 && shown < 2000, qPrintable(QString::number(shown)));
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        QVERIFY(model.rowCount() > shown);
        // The first row that fetchMore read is at index shown, and since row k is n(2k) its name
        // is n(2*shown). For example, shown 256 gives n512.
        QCOMPARE(model.index(shown, 0).data().toString(), QStringLiteral("n%1").arg(2 * shown));
        // Moving past what was read reads on; the grid hears of the rows.
        r.moveTo(1500);
        QCOMPARE(r.recNo(), 1500);
        QCOMPARE(r.text(QStringLiteral("NAME")), QStringLiteral("n3000"));
        QVERIFY(model.rowCount() > 1500);

        // Another connection stores rows; a page of them comes when asked for, the rest
        // with the rows before them.
        Database other;
        other.open(folder->databasePath());
        bulk(other, 4000, 5000);
        // 500 "even" rows arrive (n4000..n4998). Every row is now read, giving 2000 + 500 = 2500,
        // with nothing left to fetch.
        QVERIFY(r.takeNewRows());
        QCOMPARE(r.recordCount(), 2500);
        QVERIFY(!model.canFetchMore({}));
        QCOMPARE(model.rowCount(), 2500);
        bulk(other, 5000, 6000);
        QVERIFY(r.takeNewRows());
        // 500 more "even" rows arrive, but takeNewRows reads at most a page of them. At most 256
        // rows over 2500 are read, and the model can still fetch the rest.
        QVERIFY2(r.fetchedCount() <= 2500 + 256, qPrintable(QString::number(r.fetchedCount())));
        QVERIFY(model.canFetchMore({}));
        // The row read last is deleted here; the next row stored takes its rowid again.
        other.exec(QStringLiteral("insert into plan (NAME, AUTHOR) values ('tail', 'even')"));
        // Reaching the last row reads every row that is still unread, so "tail" is current.
        r.last();
        QCOMPARE(r.text(QStringLiteral("NAME")), QStringLiteral("tail"));
        r.remove();
        other.exec(QStringLiteral("insert into plan (NAME, AUTHOR) values ('again', 'even')"));
        QVERIFY(r.takeNewRows());
        // 2000 + 500 + 500 = 3000 numbered rows; "tail" was removed and "again" added, giving
        // 3001.
        QCOMPARE(r.recordCount(), 3001);
        QStringList names;
        for (r.first(); !r.eof(); r.next())
            names << r.text(QStringLiteral("NAME"));
        QCOMPARE(names.size(), 3001);
        // Index 1999 is the last of the first batch (n3998) and index 2000 the first of the second
        // (n4000). Index 2500 + k is n(5000 + 2k), so index 2998 (k = 498) is n5996.
        QCOMPARE(names.at(1999), QStringLiteral("n3998"));
        QCOMPARE(names.at(2000), QStringLiteral("n4000"));
        QCOMPARE(names.at(2998), QStringLiteral("n5996"));
        QCOMPARE(names.last(), QStringLiteral("again"));
        QCOMPARE(model.rowCount(), 3001);
    }

    // Rows another connection stored, handed over once committed: each shows once, after
    // the rows already there, whether or not the list had read to its end.
    void storedRowsAreAppendedOnce_data()
    {
        // Each row gives how many rows the table holds before the other connection writes, and the
        // query to open. 20 is meant as a screenful and 300 as more than one.
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("sql");
        QTest::newRow("a screenful") << 20 << "select * from plan";
        QTest::newRow("more than a screenful") << 300 << "select * from plan";
        QTest::newRow("more, filtered") << 300 << "select * from plan where author = 'me'";
        // "newN" does not match the glob, since 'e' is no digit, yet the test still expects the
        // five handed-over rows to be appended.
        QTest::newRow("more, not matching") << 300 << "select * from plan where name glob 'n[0-9]*'";
    }
    void storedRowsAreAppendedOnce()
    {
        QFETCH(int, before);
        QFETCH(QString, sql);
        db->exec(QStringLiteral("delete from plan"));
        db->exec(QStringLiteral("begin"));
        for (int i = 0; i < before; ++i)
            db->exec(QStringLiteral("insert into plan (NAME, AUTHOR) values (?, 'me')"),
                {QStringLiteral("n%1").arg(i)});
        db->exec(QStringLiteral("commit"));
        RecordQuery r(db.get(), QStringLiteral("list"));
        // Opens on the rows written just above. The other connection writes only after this.
        r.requery(sql);
        // A grid that has shown only the first screenful (a model tester would read them all).
        RecordGridModel model(&r, {{QStringLiteral("NAME"), QStringLiteral("Name")}});
        Database other;
        other.open(folder->databasePath());
        QVector<qint64> ids;
        other.exec(QStringLiteral("begin"));
        for (int i = 0; i < 5; ++i) {
            other.exec(QStringLiteral("insert into plan (NAME, AUTHOR) values (?, 'me')"),
                {QStringLiteral("new%1").arg(i)});
            // Collects the rowid of each insert, to hand to appendStored once the transaction
            // commits.
            ids << other.lastInsertRowid();
        }
        other.exec(QStringLiteral("commit"));
        // Handing over the ids appends the five rows after the ones already there and makes the
        // last of them current. For example, with 300 rows before there are 305 in all, recNo is
        // 304 showing new4, and index 300 holds new0.
        r.appendStored(ids);
        const int expected = before + 5;
        QCOMPARE(r.recordCount(), expected);
        QCOMPARE(model.rowCount(), expected);
        QCOMPARE(r.recNo(), expected - 1);
        QCOMPARE(r.text(QStringLiteral("NAME")), QStringLiteral("new4"));
        r.moveTo(expected - 5);
        QCOMPARE(r.text(QStringLiteral("NAME")), QStringLiteral("new0"));
    }

    // The same 2000 rows read with select * either eagerly or deferred, and through an explicit
    // column list that the row label says keeps all values.
    void largeSnapshotsReadEveryRow_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("mode");
        QTest::newRow("paged by rowid") << "select * from plan where author = 'bulk'" << int(RecordQuery::Eager);
        QTest::newRow("paged, deferred") << "select * from plan where author = 'bulk'" << int(RecordQuery::Deferred);
        QTest::newRow("all values kept") << "select name, author from plan where author = 'bulk'"
                                         << int(RecordQuery::Eager);
    }

    // Adds 2000 "bulk" rows to the fixture's rows. The filter selects only them, named n0..n1999
    // in insert order.
    void largeSnapshotsReadEveryRow()
    {
        QFETCH(QString, sql);
        QFETCH(int, mode);
        db->exec(QStringLiteral("begin"));
        for (int i = 0; i < 2000; ++i)
            db->exec(QStringLiteral("insert into plan (NAME, AUTHOR) values (?, 'bulk')"),
                {QStringLiteral("n%1").arg(i)});
        db->exec(QStringLiteral("commit"));
        RecordQuery r(db.get(), QStringLiteral("big"));
        r.setSql(sql);
        r.open(RecordQuery::OpenMode(mode));
        // A separate deferred query whose very first action is append: the count then includes the
        // pending row (2001), and cancel brings it back to 2000.
        if (mode == RecordQuery::Deferred) {
            // The first thing done to a deferred query may be an append.
            RecordQuery fresh(db.get(), QStringLiteral("fresh"));
            fresh.setSql(sql);
            fresh.open(RecordQuery::Deferred);
            fresh.append();
            QCOMPARE(fresh.recordCount(), 2001);
            fresh.cancel();
            QCOMPARE(fresh.recordCount(), 2000);
        }
        QCOMPARE(r.recordCount(), 2000);
        int i = 0;
        // Walks every row in order. Each name must match its position, so no row is missed,
        // doubled or out of order.
        for (r.first(); !r.eof(); r.next())
            QCOMPARE(r.text(QStringLiteral("NAME")), QStringLiteral("n%1").arg(i++));
        QCOMPARE(i, 2000);
        // Rows far apart: edit one, post by moving, delete another; the rest stays in place.
        r.moveTo(1700);
        r.setText(QStringLiteral("name"), QStringLiteral("edited"));
        r.moveTo(3);
        r.remove();
        QCOMPARE(r.text(QStringLiteral("NAME")), QStringLiteral("n4"));
        // The removal shifted the rows after it down by one. The edited row is now at 1699, and
        // n1999 is at 1998, the last index. Column 0 holds NAME for both queries here.
        QCOMPARE(r.displayAt(1699, 0), QStringLiteral("edited"));
        QCOMPARE(r.displayAt(1999 - 1, 0), QStringLiteral("n1999"));
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from plan where name = 'edited'")).toInt(), 1);
        // One bulk row was deleted, leaving 1999, and the edit was written exactly once.
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from plan where author = 'bulk'")).toInt(), 1999);
    }

    // A deferred column (a mail's body) is read for the row that asks for it, never with a
    // page of rows; a post writes it only when it was set.
    void deferredColumnsAreReadForTheRowAsked()
    {
        // AUTHOR is deferred: page reads leave it out, and it is read from the table for the row
        // that asks. The reopen makes the setting take effect.
        q->setDeferredColumns({QStringLiteral("author")});
        q->reopen();
        q->moveTo(1);
        // Reading row 2 for display loads the page that holds it, so the update that follows does
        // not change what the page shows.
        QCOMPARE(q->displayAt(2, 0), QStringLiteral("C")); // the page is read
        db->exec(QStringLiteral("update plan set author = 'late', name = 'late' where name = 'C'"));
        QCOMPARE(q->displayAt(2, 0), QStringLiteral("C")); // as the page holds it
        // Current row B: its deferred AUTHOR is not yet held, while NAME came with the page.
        QVERIFY(!q->holdsValue(QStringLiteral("AUTHOR")));
        QVERIFY(q->holdsValue(QStringLiteral("NAME")));
        // Asking for the text reads B's AUTHOR from the table ("me"), and from then on the row
        // holds it.
        QCOMPARE(q->text(QStringLiteral("author")), QStringLiteral("me"));
        QVERIFY(q->holdsValue(QStringLiteral("AUTHOR")));
        const int author = q->fieldIndex(QStringLiteral("author"));
        // valueAt reads the deferred column from the table at the moment it is asked, so it sees
        // the update ("late") even though the page still shows C.
        QCOMPARE(q->valueAt(2, author).toString(), QStringLiteral("late")); // read when asked
        // An edit of another column leaves it as stored.
        q->setText(QStringLiteral("NAME"), QStringLiteral("B2"));
        // The edit of NAME leaves AUTHOR unheld, so the post that follows does not write it and
        // the stored "me" stays.
        QVERIFY(!q->holdsValue(QStringLiteral("AUTHOR")));
        q->post();
        QCOMPARE(db->scalar(QStringLiteral("select author from plan where name = 'B2'")).toString(),
            QStringLiteral("me"));
        // Set on the pending row, it is held and written.
        q->setText(QStringLiteral("AUTHOR"), QStringLiteral("you"));
        QVERIFY(q->holdsValue(QStringLiteral("AUTHOR")));
        QCOMPARE(q->text(QStringLiteral("AUTHOR")), QStringLiteral("you"));
        q->post();
        QCOMPARE(q->text(QStringLiteral("AUTHOR")), QStringLiteral("you"));
        QCOMPARE(db->scalar(QStringLiteral("select author from plan where name = 'B2'")).toString(),
            QStringLiteral("you"));
        // A new row holds what was set, and nothing else.
        q->append();
        // A new row holds every column, including the deferred one, as null until something is
        // set.
        QVERIFY(q->holdsValue(QStringLiteral("AUTHOR")));
        QVERIFY(q->value(QStringLiteral("AUTHOR")).isNull());
        q->setText(QStringLiteral("NAME"), QStringLiteral("D"));
        q->setDefault(QStringLiteral("AUTHOR"), QStringLiteral("new"));
        q->post();
        // C was renamed "late" in the table by the update above, and storedNames reads the table.
        QCOMPARE(storedNames(), (QStringList{"A", "B2", "late", "D"}));
        QCOMPARE(q->text(QStringLiteral("author")), QStringLiteral("new"));
        // A text with a column list is read whole: nothing is deferred there.
        q->requery(QStringLiteral("select name, author from plan"));
        QVERIFY(q->holdsValue(QStringLiteral("AUTHOR")));
        QCOMPARE(q->text(QStringLiteral("author")), QStringLiteral("me"));
    }

    // workMemo's DATE is filled by the database on insert. After the post, the query shows it as
    // today's ISO date and, as display text, as DateTexts::showDate gives it.
    void databaseDefaultsShowAfterPost()
    {
        RecordQuery m(db.get(), QStringLiteral("memoQuery"));
        m.requery(QStringLiteral("select * from workMemo"));
        m.append();
        m.setText(QStringLiteral("TITLE"), QStringLiteral("t"));
        m.post();
        QCOMPARE(m.text(QStringLiteral("DATE")), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(m.displayText(QStringLiteral("date")), DateTexts::showDate(QDate::currentDate()));
    }

    // A read no caller can catch (a deferred query asked for its rows by a getter) goes to
    // the query's handler once control is back in the event loop; the query keeps no rows.
    void readFailuresGoToTheErrorHandler()
    {
        // The query is opened deferred and its table dropped before any read. The first read then
        // happens inside a getter, where the failure cannot be thrown to the caller.
        RecordQuery r(db.get(), QStringLiteral("deferred"));
        QStringList errors;
        r.setErrorHandler([&errors](const QString &message) { errors << message; });
        r.setSql(QStringLiteral("select * from plan"));
        r.open(RecordQuery::Deferred);
        db->exec(QStringLiteral("drop table plan"));
        // The failed read leaves no rows: recNo is -1 and eof is true.
        QCOMPARE(r.recNo(), -1);
        QVERIFY(r.eof());
        QVERIFY(errors.isEmpty()); // not in the middle of the getter
        // QTRY_COMPARE runs the event loop until the handler has been called once, or the wait
        // times out.
        QTRY_COMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("no such table")), qPrintable(errors.first()));
        // A grid scrolling on asks for no more rows, so the failure is not reported twice.
        QVERIFY(!r.canFetchMore());
        r.fetchMore();
        QCoreApplication::processEvents();
        QCOMPARE(errors.size(), 1);
    }

    // A grid edit moves the query to the cell's row and goes through setText, posting by the same
    // rules as the query's own moves.
    void gridEditsGoThroughTheQuery()
    {
        RecordGridModel model(q.get(), {{QStringLiteral("name"), QStringLiteral("Plan name")}});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The header shows the caption given in the column list, not the field name.
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Plan name"));
        // setData on row 1 makes row 1 current and starts an edit, and the cell shows the new text
        // before any post.
        QVERIFY(model.setData(model.index(1, 0), QStringLiteral("B2"), Qt::EditRole));
        QCOMPARE(q->recNo(), 1);
        QCOMPARE(q->state(), RecordQuery::Edit);
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("B2"));
        // Editing another row posts the first.
        QVERIFY(model.setData(model.index(2, 0), QStringLiteral("C2"), Qt::EditRole));
        QCOMPARE(storedNames(), (QStringList{"A", "B2", "C"}));
        // Cancels the C2 edit, and the cell shows the stored C again.
        q->cancel();
        QCOMPARE(model.data(model.index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("C"));
        // Leaving a cell with its text unchanged starts no edit.
        QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("A"), Qt::EditRole));
        QCOMPARE(q->state(), RecordQuery::Browse);
        // A pending new row appears in the grid as a fourth row and disappears again on cancel.
        q->append();
        QCOMPARE(model.rowCount(), 4);
        q->cancel();
        QCOMPARE(model.rowCount(), 3);
    }

    // Every column that holds a date or a time stores ISO texts and shows the locale's;
    // a text that is no date or time is refused, typed or posted.
    void dateColumnsStoreIsoAndRefuseOtherText_data()
    {
        // Each row names a table, a column, the text typed, the ISO text expected in the table and
        // the text expected on display. An empty stored value means the typed text is refused.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<QString>("shown");
        QTest::newRow("plan date") << "plan"
                                   << "TODATE"
                                   << "9/2/2026"
                                   << "2026-09-02"
                                   << "9/2/2026";
        // A zero-padded date is stored the same as the unpadded one and shown without padding.
        QTest::newRow("plan date, padded") << "plan"
                                           << "FROMDATE"
                                           << "09/02/2026"
                                           << "2026-09-02"
                                           << "9/2/2026";
        QTest::newRow("plan date, not a date") << "plan"
                                               << "TODATE"
                                               << "soon"
                                               << ""
                                               << "";
        // A time alone is no date, so a date column refuses it.
        QTest::newRow("plan date, a time alone") << "plan"
                                                 << "TODATE"
                                                 << "10:00 AM"
                                                 << ""
                                                 << "";
        QTest::newRow("alert date") << "awake"
                                    << "DATE"
                                    << "12/31/2026"
                                    << "2026-12-31"
                                    << "12/31/2026";
        // A time typed without seconds is stored with ":00" added and shown with the seconds.
        QTest::newRow("alert time") << "awake"
                                    << "TIME"
                                    << "2:05 PM"
                                    << "14:05:00"
                                    << "2:05:00 PM";
        QTest::newRow("alert time, not a time") << "awake"
                                                << "TIME"
                                                << "nine"
                                                << ""
                                                << "";
        QTest::newRow("appointment time") << "appointment"
                                          << "TIME"
                                          << "7:00:00 AM"
                                          << "07:00:00"
                                          << "7:00:00 AM";
        QTest::newRow("appointment date") << "appointment"
                                          << "DATE"
                                          << "1/2/2027"
                                          << "2027-01-02"
                                          << "1/2/2027";
        QTest::newRow("memo date") << "workMemo"
                                   << "DATE"
                                   << "1/2/2027"
                                   << "2027-01-02"
                                   << "1/2/2027";
        QTest::newRow("memo date, not a date") << "workMemo"
                                               << "DATE"
                                               << "Monday"
                                               << ""
                                               << "";
    }

    // Each data row is typed once into a grid cell, which refuses at once, and once set by code,
    // which is refused only at the post.
    void dateColumnsStoreIsoAndRefuseOtherText()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        db->exec(QStringLiteral("delete from ") + table);
        // The query name is built from the table name, for example "planQuery".
        RecordQuery r(db.get(), table + QStringLiteral("Query"));
        r.requery(QStringLiteral("select * from ") + table);
        QStringList errors; // what the grid refuses goes to the query's handler
        r.setErrorHandler([&errors](const QString &message) { errors << message; });
        // Double quotes mark the column as an identifier, so names such as DATE and TIME are read
        // as columns.
        const QString stored1 = QStringLiteral("select \"%1\" from %2").arg(column, table);

        // Typed into a grid cell.
        RecordGridModel model(&r, {{column, column}});
        r.append();
        // The new row's index is recNo, so the text goes into the pending row's cell.
        const bool taken = model.setData(model.index(r.recNo(), 0), typed, Qt::EditRole);
        QCOMPARE(taken, !stored.isEmpty());
        // A refused cell sends exactly one message to the handler and none when taken.
        QCOMPARE(errors.size(), stored.isEmpty() ? 1 : 0);
        if (!stored.isEmpty()) {
            QCOMPARE(model.index(r.recNo(), 0).data().toString(), shown);
            r.post();
            QCOMPARE(db->scalar(stored1).toString(), stored);
            QCOMPARE(r.displayText(column), shown);
        }
        // Drops the pending new row that is left when the grid refused the text.
        r.cancel();

        // Written as text by code (a box typed into, an older caller): the post makes it
        // ISO or refuses it, and a refused row stays pending.
        db->exec(QStringLiteral("delete from ") + table);
        r.reopen();
        r.append();
        // setText takes the text here even when it is no date or time, and the check comes at the
        // post.
        r.setText(column, typed);
        if (stored.isEmpty()) {
            // A refused post throws and keeps the row in Insert, and the table stays empty.
            QVERIFY_THROWS_EXCEPTION(Error, r.post());
            QCOMPARE(r.state(), RecordQuery::Insert);
            QCOMPARE(db->scalar(QStringLiteral("select count(*) from ") + table).toInt(), 0);
        } else {
            r.post();
            QCOMPARE(db->scalar(stored1).toString(), stored);
        }
    }
};

// Generates main, which creates the application object and runs every private slot above with its
// data rows. The .moc include is needed because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(RecordQueryTest)
#include "test_recordquery.moc"
