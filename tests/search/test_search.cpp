// The search over everything on a real database file: the index follows every way a row
// is written, and the query finds words as users type them, whatever they type.
#include "database.h"
#include "error.h"
#include "recordgridmodel.h"
#include "recordquery.h"
#include "searchindex.h"
#include "searchquery.h"
#include "testsupport.h"

#include <QtTest>
#include <sqlite3.h>

using namespace qm;
using qmtest::TempProgramFolder;

// Registers SearchKind as a metatype, so QtTest can hold its values in QVariants.
Q_DECLARE_METATYPE(qm::SearchKind)

namespace {

// The titles of the hits of one kind, best first.
QStringList titles(const SearchOutcome &o, SearchKind kind)
{
    // The hits keep their order, so comparisons of these lists check the ranking too.
    QStringList out;
    for (const SearchHit &h : o.hits)
        if (h.kind == kind)
            out << h.title;
    return out;
}

QStringList found(Database &db, const QString &text, SearchKind kind = SearchKind::Memo)
{
    const SearchOutcome o = runSearch(db.handle(), text);
    // Damage is only warned about here, so the test's own comparison still decides the result.
    if (o.damaged)
        qWarning("index reported damaged for %s", qPrintable(text));
    return titles(o, kind);
}

} // namespace

// init and cleanup give each test function, and each of its data rows, a new database file in a
// new folder.
class SearchTest : public QObject {
    Q_OBJECT

    TempProgramFolder *folder = nullptr;
    Database *db = nullptr;

    // Inserts through plain SQL, so the index is kept current by the database's own triggers on
    // workMemo.
    void memo(const QString &title, const QString &content)
    {
        db->exec(QStringLiteral("insert into workMemo (title, content) values (?, ?)"), {title, content});
    }

private Q_SLOTS:
    void init()
    {
        folder = new TempProgramFolder;
        db = new Database;
        // Opening the new file creates its tables, its search index tables and the triggers that
        // feed them.
        db->open(folder->databasePath());
    }
    void cleanup()
    {
        // The database is closed before its folder is removed.
        delete db;
        delete folder;
    }

    void anSqlWriterKeepsTheIndexCurrent()
    {
        memo(QStringLiteral("Budget"), QStringLiteral("The third quarter budget review"));
        QCOMPARE(found(*db, "review"), QStringList{"Budget"});
        // An update replaces the row's indexed words: the old "review" no longer matches and the
        // new "holiday" does.
        db->exec(QStringLiteral("update workMemo set content = 'Holiday plans' where title = 'Budget'"));
        QCOMPARE(found(*db, "review"), QStringList{});
        QCOMPARE(found(*db, "holiday"), QStringList{"Budget"});
        db->exec(QStringLiteral("delete from workMemo"));
        QCOMPARE(found(*db, "holiday"), QStringList{});
        // A row taking the deleted row's rowid does not inherit its words.
        memo(QStringLiteral("Other"), QStringLiteral("nothing alike"));
        QCOMPARE(found(*db, "holiday"), QStringList{});
        QCOMPARE(found(*db, "alike"), QStringList{"Other"});
    }

    void theRecordQueryAndTheGridKeepTheIndexCurrent()
    {
        // The query is bound to the same Database, so its posts run through the same triggers.
        RecordQuery q(db, QStringLiteral("workMemoQuery"));
        q.requery(QStringLiteral("select * from workMemo"));
        // A panel's save: append, type, post.
        q.append();
        q.setText(QStringLiteral("title"), QStringLiteral("Supplier list"));
        q.setText(QStringLiteral("content"), QStringLiteral("Call Müller about the invoice"));
        q.post();
        // "Müller" is found by typing "muller": accents are folded, and both typed words must
        // occur.
        QCOMPARE(found(*db, "muller invoice"), QStringList{"Supplier list"});
        // An edit in the grid.
        RecordGridModel grid(&q);
        const int column = q.fieldIndex(QStringLiteral("content"));
        // setData writes the cell into the query's current row, and post() then saves it.
        QVERIFY(grid.setData(grid.index(0, column), QStringLiteral("Call Dupont about the order"), Qt::EditRole));
        q.post();
        QCOMPARE(found(*db, "muller"), QStringList{});
        QCOMPARE(found(*db, "dupont"), QStringList{"Supplier list"});
        // Removing the row also takes its words out of the index.
        q.remove();
        QCOMPARE(found(*db, "dupont"), QStringList{});
    }

    void matching_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("finds");
        QTest::newRow("accents ignored") << "Herr Müller kommt"
                                         << "muller" << true;
        QTest::newRow("accents typed") << "Cafe on the corner"
                                       << "café" << true;
        QTest::newRow("case ignored") << "BUDGET meeting"
                                      << "budget" << true;
        QTest::newRow("prefix") << "Budget meeting"
                                << "budg" << true;
        QTest::newRow("prefix of an earlier long word") << "Budget meeting"
                                                        << "budg meeting" << true;
        // An earlier typed word counts as a prefix only if it is long enough: "budg" with 4
        // letters qualifies, "tea" with 3 does not.
        QTest::newRow("an earlier short word is whole") << "team meeting"
                                                        << "tea meeting" << false;
        // The last typed word is always a prefix, so "tea" matches "team" when it comes last.
        QTest::newRow("the last short word is a prefix") << "team meeting"
                                                         << "meeting tea" << true;
        // A prefix must match at a word's start, so "budg" does not match inside "Rebudget".
        QTest::newRow("prefix only at word start") << "Rebudget meeting"
                                                   << "budg" << false;
        QTest::newRow("words in any order") << "budget meeting friday"
                                            << "friday budget" << true;
        QTest::newRow("every word needed") << "budget meeting"
                                           << "budget lunch" << false;
        // Quotes turn the words into a phrase that must occur in that order.
        QTest::newRow("phrase in order") << "the quarter budget review"
                                         << "\"budget review\"" << true;
        QTest::newRow("phrase out of order") << "review the budget"
                                             << "\"budget review\"" << false;
        // CJK text matches as a substring, even for a single character and for two.
        QTest::newRow("CJK one character") << "第三季度报告"
                                           << "季" << true;
        QTest::newRow("CJK two characters") << "第三季度报告"
                                            << "季度" << true;
        QTest::newRow("CJK three characters") << "第三季度报告"
                                              << "季度报" << true;
        QTest::newRow("CJK absent") << "第三季度报告"
                                    << "年度" << false;
        QTest::newRow("Japanese substring") << "会議の議事録を送ります"
                                            << "議事録" << true;
        // A CJK term and a Latin word combine, and each must match.
        QTest::newRow("CJK with a word") << "Q3 第三季度报告 draft"
                                         << "季度 draft" << true;
        QTest::newRow("CJK with a missing word") << "Q3 第三季度报告 draft"
                                                 << "季度 final" << false;
    }
    void matching()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, finds);
        memo(QStringLiteral("Note"), stored);
        // A second memo that would show up as an extra title if a search matched everything.
        memo(QStringLiteral("Filler"), QStringLiteral("nothing to see"));
        QCOMPARE(found(*db, typed), finds ? QStringList{"Note"} : QStringList{});
    }

    void hostileInputNeverReachesFtsSyntax_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("finds");
        QTest::newRow("a quote") << "\"" << false;
        // Each row that finds nothing holds a word the memo lacks, such as near, or, content,
        // title or drop. Rows with only a stray quote, star or minus still find "budget".
        QTest::newRow("an unclosed phrase") << "\"budget" << true;
        QTest::newRow("a star") << "*" << false;
        QTest::newRow("a star after a word") << "budget*" << true;
        QTest::newRow("NEAR(") << "NEAR(budget" << false;
        QTest::newRow("a minus") << "-budget" << true;
        QTest::newRow("operators as words") << "budget OR AND NOT" << false;
        QTest::newRow("column filter") << "content:budget" << false;
        QTest::newRow("braces and carets") << "{title} ^budget" << false;
        QTest::newRow("SQL quote") << "budget'; drop table workMemo; --" << false;
        // One 20,000-letter word matches nothing. The 2900 repeats of "budget " come to 20,300
        // characters and still find the memo.
        QTest::newRow("20,000 characters") << QString(20000, QLatin1Char('x')) << false;
        QTest::newRow("20,000 characters of words") << QStringLiteral("budget ").repeated(2900) << true;
    }
    void hostileInputNeverReachesFtsSyntax()
    {
        QFETCH(QString, typed);
        QFETCH(bool, finds);
        memo(QStringLiteral("Budget"), QStringLiteral("budget review"));
        const SearchOutcome o = runSearch(db->handle(), typed);
        // Malformed syntax in the typed text is never reported as damage to the index.
        QVERIFY(!o.damaged);
        QCOMPARE(titles(o, SearchKind::Memo), finds ? QStringList{"Budget"} : QStringList{});
        // The memo table is left with its one row after every input, including the SQL-like one.
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from workMemo")).toInt(), 1);
    }

    void hitsAreGroupedByKindWithTheirContextMarked()
    {
        db->exec(QStringLiteral(
            "insert into plan (name, content, fromdate) values ('Trip', 'Visit Zürich office', '2026-05-01')"));
        db->exec(QStringLiteral("insert into linkman (name, company) values ('Anna', 'Zurich Insurance')"));
        db->exec(QStringLiteral("insert into links (name, link) values ('Zurich weather', 'https://example.org/zh')"));
        // The document's title is empty, so its hit is titled with the file name, as checked
        // below.
        db->exec(QStringLiteral(
            "insert into doc (fname, path, kind, title) values ('zurich.mp3', '/m/zurich.mp3', 'Music', '')"));
        const SearchOutcome o = runSearch(db->handle(), QStringLiteral("zurich"));
        QList<SearchKind> kinds;
        for (const SearchHit &h : o.hits)
            kinds << h.kind;
        // One hit for each of the four kinds, in this order.
        QCOMPARE(kinds,
            (QList<SearchKind>{SearchKind::Plan, SearchKind::Contact, SearchKind::WebsiteNote, SearchKind::Library}));
        const SearchHit &plan = o.hits.first();
        QCOMPARE(plan.title, QStringLiteral("Trip"));
        QCOMPARE(plan.date, QStringLiteral("2026-05-01"));
        // The context marks the word as stored, accent included, and keeps the text around it.
        QCOMPARE(markedHtml(plan.context), QStringLiteral("Visit <b>Zürich</b> office"));
        QCOMPARE(o.hits.at(3).title, QStringLiteral("zurich.mp3"));
    }

    void bestMatchesComeFirst()
    {
        // Three occurrences in a short text outrank a single occurrence in a longer one.
        memo(QStringLiteral("Once"), QStringLiteral("budget and a long text about many other things entirely"));
        memo(QStringLiteral("Thrice"), QStringLiteral("budget budget budget"));
        QCOMPARE(found(*db, "budget"), (QStringList{"Thrice", "Once"}));
    }

    void contextLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("needles");
        QTest::addColumn<QString>("html");
        QTest::newRow("marks every match")
            << "Budget talk: the budget" << QStringList{"budg"} << "<b>Budg</b>et talk: the <b>budg</b>et";
        QTest::newRow("escapes the text")
            << "<b>x</b> budget" << QStringList{"budget"} << "&lt;b&gt;x&lt;/b&gt; <b>budget</b>";
        QTest::newRow("decomposed accents")
            << QStringLiteral("Mu\u0308ller") << QStringList{"muller"} << QStringLiteral("<b>Mu\u0308ller</b>");
        QTest::newRow("CJK inside a run") << "第三季度报告" << QStringList{"季度"} << "第三<b>季度</b>报告";
        QTest::newRow("far match starts with an ellipsis")
            << QString(QStringLiteral("word ").repeated(100) + "target end") << QStringList{"target"}
            << QString("…" + QStringLiteral("word ").repeated(6) + "<b>target</b> end");
        // A long text is looked through a piece at a time: a match far in or across two
        // pieces is found, and only at a word's start.
        QTest::newRow("a match far into a long text")
            << QString(QStringLiteral("word ").repeated(3000) + "target end") << QStringList{"target"}
            << QString("…" + QStringLiteral("word ").repeated(6) + "<b>target</b> end");
        QTest::newRow("a match across two pieces") << QString(QString(4093, 'x') + " target") << QStringList{"target"}
                                                   << QString("…" + QString(29, 'x') + " <b>target</b>");
        QTest::newRow("inside a word after a piece")
            << QString(QString(4095, 'x') + "target") << QStringList{"target"} << QString(QString(90, 'x') + "…");
    }
    void contextLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, needles);
        QFETCH(QString, html);
        QCOMPARE(markedHtml(contextLine(text, needles)), html);
    }

    void aMissingOrStaleIndexIsRebuilt()
    {
        QVERIFY(searchIndexIsCurrent(*db) == false); // a new file: nothing built yet
        // A file written by a version without the index: rows the triggers never saw.
        for (const char *t : {"search_memo_insert", "search_memo_delete", "search_memo_update"})
            db->exec(QStringLiteral("drop trigger %1").arg(t));
        memo(QStringLiteral("Old"), QStringLiteral("written before the index"));
        QCOMPARE(found(*db, "written"), QStringList{});
        // Once marked stale, the index reads as not current until a rebuild.
        markSearchIndexStale(*db);
        QVERIFY(!searchIndexIsCurrent(*db));
        QList<int> steps;
        // Each progress call is folded into one int as done * 100 + total, so 909 means 9 done of
        // 9. Nine calls end with done equal to total.
        rebuildSearchIndex(*db, [&](int done, int total) { steps << done * 100 + total; });
        QCOMPARE(steps.size(), 9);
        QCOMPARE(steps.last(), 909);
        QVERIFY(searchIndexIsCurrent(*db));
        QCOMPARE(found(*db, "written"), QStringList{"Old"});
    }

    void aDamagedIndexIsReportedAndRebuilt()
    {
        memo(QStringLiteral("Kept"), QStringLiteral("survives damage"));
        // Deleting rows of these shadow tables breaks the index under its table.
        db->exec(QStringLiteral("delete from search_memo_data where id > 10"));
        db->exec(QStringLiteral("delete from search_memo_idx"));
        SearchOutcome o = runSearch(db->handle(), QStringLiteral("survives"));
        // A search may report the damage or simply find nothing; both are accepted.
        QVERIFY(o.damaged || titles(o, SearchKind::Memo).isEmpty());
        // A rebuild makes the index whole again, so the same search finds the memo without damage.
        rebuildSearchIndex(*db);
        o = runSearch(db->handle(), QStringLiteral("survives"));
        QVERIFY(!o.damaged);
        QCOMPARE(titles(o, SearchKind::Memo), QStringList{"Kept"});
    }

    // The triggers write to the index on every save: a damaged index must not cost the
    // user a save. It goes through without the index, which is marked for a build.
    void aSaveSucceedsOverADamagedIndex_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("structure garbled") << "update search_memo_data set block = x'00' where id = 10";
        QTest::newRow("structure lost") << "delete from search_memo_data where id = 10";
        QTest::newRow("averages lost") << "delete from search_memo_data where id = 1";
        QTest::newRow("table dropped") << "drop table search_memo";
    }
    void aSaveSucceedsOverADamagedIndex()
    {
        QFETCH(QString, damage);
        memo(QStringLiteral("Kept"), QStringLiteral("survives damage"));
        rebuildSearchIndex(*db);
        QVERIFY(searchIndexIsCurrent(*db));
        db->exec(damage);
        QList<QString> told;
        // The handler is told the path of each database whose index is set aside. It is removed
        // right after the save so it does not outlive this test.
        const int handler = addSearchIndexAsideHandler([&](const QString &path) { told << path; });
        RecordQuery q(db, QStringLiteral("workMemoQuery"));
        q.requery(QStringLiteral("select * from workMemo"));
        q.append();
        q.setText(QStringLiteral("title"), QStringLiteral("Saved"));
        q.setText(QStringLiteral("content"), QStringLiteral("written over a damaged index"));
        q.post();
        removeSearchIndexAsideHandler(handler);
        // The path reported is the absolute path of the database file.
        QCOMPARE(told, QStringList{QFileInfo(folder->databasePath()).absoluteFilePath()});
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from workMemo where title = 'Saved'")).toInt(), 1);
        // The save went through, and the index is now marked for a rebuild.
        QVERIFY(!searchIndexIsCurrent(*db));
        // The next saves, of this kind and others, go through too.
        q.edit();
        q.setText(QStringLiteral("content"), QStringLiteral("edited over a damaged index"));
        q.post();
        // A save of another kind, into plan, also goes through.
        db->exec(QStringLiteral("insert into plan (name) values ('Harbour visit')"));
        rebuildSearchIndex(*db);
        QVERIFY(searchIndexIsCurrent(*db));
        QCOMPARE(found(*db, "edited damaged"), QStringList{"Saved"});
        QCOMPARE(found(*db, "survives"), QStringList{"Kept"});
        QCOMPARE(found(*db, "harbour", SearchKind::Plan), QStringList{"Harbour visit"});
        // The build put the triggers back.
        memo(QStringLiteral("Later"), QStringLiteral("after the build"));
        QCOMPARE(found(*db, "after build"), QStringList{"Later"});
    }

    // A failure the index did not cause stays the failure it was, and nothing is set aside.
    void aFailureOfTheRowItselfIsNotRetried()
    {
        memo(QStringLiteral("Kept"), QStringLiteral("survives damage"));
        rebuildSearchIndex(*db);
        // The unique index makes the next insert fail for a reason that has nothing to do with the
        // search index.
        db->exec(QStringLiteral("create unique index memotitle on workMemo (title)"));
        QString message;
        // The failing insert throws Error, and its message is kept for the check.
        try {
            memo(QStringLiteral("Kept"), QStringLiteral("again"));
        } catch (const Error &e) {
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("UNIQUE constraint failed")), qPrintable(message));
        // The failure leaves the index current and whole, and nothing was set aside.
        QVERIFY(searchIndexIsCurrent(*db));
        QVERIFY(searchIndexLooksWhole(*db));
        QCOMPARE(found(*db, "survives"), QStringList{"Kept"});
    }

    void aDamagedIndexIsFoundByTheStartCheck_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("none") << QString();
        QTest::newRow("pages lost") << "delete from search_diary_data where id > 10";
        QTest::newRow("last page lost")
            << "delete from search_diary_data where id = (select max(id) from search_diary_data)";
        QTest::newRow("structure garbled") << "update search_link_cjk_data set block = x'0102' where id = 10";
        QTest::newRow("table dropped") << "drop table search_doc";
        // A missing trigger counts as damage too, since saves would stop reaching the index.
        QTest::newRow("trigger dropped") << "drop trigger search_mail_update";
    }
    void aDamagedIndexIsFoundByTheStartCheck()
    {
        QFETCH(QString, damage);
        db->exec(QStringLiteral("insert into diary (heart, content) values ('Calm', 'a walk by the sea')"));
        rebuildSearchIndex(*db);
        QVERIFY(searchIndexLooksWhole(*db));
        if (!damage.isEmpty())
            db->exec(damage);
        // The start check calls the index whole only when no damage was done.
        QCOMPARE(searchIndexLooksWhole(*db), damage.isEmpty());
    }

    void aDroppedIndexTableIsNoFailure()
    {
        memo(QStringLiteral("Kept"), QStringLiteral("survives damage"));
        // The dropped table is the plan kind's, not the memo kind's that is searched.
        db->exec(QStringLiteral("drop table search_plan"));
        const SearchOutcome o = runSearch(db->handle(), QStringLiteral("survives"));
        // The search flags the damage but still returns the memo hits from the kinds that remain.
        QVERIFY(o.damaged);
        QCOMPARE(titles(o, SearchKind::Memo), QStringList{"Kept"});
    }

    void mailIsIndexedFromItsDecodedText()
    {
        // The HTML holds a style block, a script and entities, which the decoded text must not
        // index as words.
        db->exec(QStringLiteral("insert into mail (\"from\", \"to\", subject, content) values (?, ?, ?, ?)"),
            {"Anna <anna@example.org>", "me@example.org", "Quarterly figures",
                "<html><head><style>.budget{}</style></head><body><p>Caf&eacute; &amp; "
                "<b>Bud</b>get</p><script>var hidden = 1;</script></body></html>"});
        const qint64 rowid = db->lastInsertRowid();
        // Stored text as the trigger took it: tags are words.
        QCOMPARE(titles(runSearch(db->handle(), "style"), SearchKind::Mail), QStringList{"Quarterly figures"});
        // Re-indexes the row from its decoded text. Style and script contents leave the index,
        // while sender and subject words stay.
        indexMail(*db, rowid, "Anna <anna@example.org>", "Quarterly figures",
            db->scalar("select content from mail where rowid = ?", {rowid}).toString());
        QCOMPARE(titles(runSearch(db->handle(), "style"), SearchKind::Mail), QStringList{});
        QCOMPARE(titles(runSearch(db->handle(), "hidden"), SearchKind::Mail), QStringList{});
        QCOMPARE(titles(runSearch(db->handle(), "anna figures"), SearchKind::Mail), QStringList{"Quarterly figures"});
        // The to address stays searchable, although indexMail was not given it.
        QCOMPARE(titles(runSearch(db->handle(), "me@example"), SearchKind::Mail), QStringList{"Quarterly figures"});
        // Deleting the row also removes the words indexMail wrote for it.
        db->exec(QStringLiteral("delete from mail"));
        QCOMPARE(titles(runSearch(db->handle(), "anna"), SearchKind::Mail), QStringList{});
    }

    // Trigrams cost about four times the text they index: only text holding CJK goes in
    // (of received mail only its CJK runs), and a CJK term is still found, beside words
    // from the other columns, until the row changes or goes.
    void theTrigramTablesHoldOnlyCjkText_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("latinInCjkColumn"); // rows whose CJK subject's Latin word has trigrams
        QTest::newRow("a record") << "memo" << 1;
        QTest::newRow("a mail written") << "mail" << 1;
        QTest::newRow("a mail received") << "received" << 0;
    }
    void theTrigramTablesHoldOnlyCjkText()
    {
        QFETCH(QString, writer);
        QFETCH(int, latinInCjkColumn);
        const bool isMemo = writer == QLatin1String("memo");
        const SearchKind kind = isMemo ? SearchKind::Memo : SearchKind::Mail;
        const QString subject = QStringLiteral("会议记录 Quarterly");
        const QString english = QStringLiteral("An English invoice text of some length");
        if (isMemo) {
            memo(subject, english);
        } else {
            db->exec(QStringLiteral("insert into mail (\"from\", \"to\", subject, content) values (?, ?, ?, ?)"),
                {"ann@example.org", "me@example.org", subject, english});
            // A received mail is indexed through indexMail. A written mail has only what the
            // triggers put in.
            if (writer == QLatin1String("received"))
                indexMail(*db, db->lastInsertRowid(), "ann@example.org", subject, english);
        }
        // k.cjk names the kind's trigram table.
        const SearchKindSpec &k = searchKind(kind);
        const QString subjectColumn = isMemo ? QStringLiteral("title") : QStringLiteral("subject");
        const auto trigramRows = [&](const QString &match) {
            // Matching against the table's own name searches all of its columns.
            return db->scalar(QStringLiteral("select count(*) from %1 where %1 match ?").arg(k.cjk), {match}).toInt();
        };
        // The English content has no CJK, so none of it enters the trigram table.
        QCOMPARE(trigramRows(QStringLiteral("\"invoice\"")), 0);
        // The column filter counts rows whose subject has "Quarterly" in trigrams: 1 for a memo or
        // a written mail, 0 for a received mail, where only the CJK run goes in.
        QCOMPARE(trigramRows(subjectColumn + QStringLiteral(" : \"Quarterly\"")), latinInCjkColumn);
        // The CJK run of the subject is there, whichever way the row was written.
        QCOMPARE(trigramRows(QStringLiteral("\"会议记\"")), 1);
        // The typed forms include the whole run, two characters, one character, a CJK term beside
        // an English word, and a quoted English phrase beside a CJK term.
        for (const QString &typed : {"会议记录", "议记", "会", "记录 invoice", "\"english invoice\" 议记录"})
            QCOMPARE(titles(runSearch(db->handle(), typed), kind), QStringList{subject});
        QCOMPARE(titles(runSearch(db->handle(), QStringLiteral("季度")), kind), QStringList{});
        const QString table = isMemo ? QStringLiteral("workMemo") : QStringLiteral("mail");
        // A change to the content keeps the CJK subject findable beside the new words.
        db->exec(QStringLiteral("update %1 set content = 'Other words'").arg(table));
        QCOMPARE(titles(runSearch(db->handle(), QStringLiteral("议记 other")), kind), QStringList{subject});
        // A subject with no CJK takes the row's entry out of the trigram table.
        db->exec(QStringLiteral("update %1 set %2 = 'Plain'").arg(table, subjectColumn));
        QCOMPARE(trigramRows(QStringLiteral("\"会议记\"")), 0);
        QCOMPARE(titles(runSearch(db->handle(), QStringLiteral("会议")), kind), QStringList{});
        // A new CJK subject goes back in and is found by a three-character term.
        db->exec(QStringLiteral("update %1 set %2 = '第三季度报告'").arg(table, subjectColumn));
        QCOMPARE(titles(runSearch(db->handle(), QStringLiteral("季度报")), kind), QStringList{"第三季度报告"});
        db->exec(QStringLiteral("delete from %1").arg(table));
        QCOMPARE(trigramRows(QStringLiteral("\"季度报\"")), 0);
        QCOMPARE(titles(runSearch(db->handle(), QStringLiteral("季度")), kind), QStringList{});
    }

    void htmlBecomesText()
    {
        // &nbsp; becomes a space, entities are decoded, the comment is dropped, and the two blocks
        // are separated by a space.
        QCOMPARE(htmlToText("<p>A&nbsp;&lt;b&gt;</p><!-- c --><div>&#x41;&#66;</div>"), QStringLiteral("A <b> AB"));
    }

    void aNewerQueryCancelsTheOlder()
    {
        // One transaction, so the 2000 inserts commit together.
        db->exec(QStringLiteral("begin"));
        for (int i = 0; i < 2000; ++i)
            memo(QStringLiteral("m%1").arg(i), QStringLiteral("budget line %1").arg(i));
        db->exec(QStringLiteral("commit"));
        int asked = 0;
        // The callback is asked while the search runs. It answers true from its second call on,
        // which stops the search and sets interrupted.
        const SearchOutcome o = runSearch(db->handle(), "budget", 8, [&] { return ++asked > 1; });
        QVERIFY(o.interrupted);
        QVERIFY(asked > 1);
        // Without a callback, the same search finishes with 8 hits.
        QCOMPARE(runSearch(db->handle(), "budget").hits.size(), 8);
    }

    void typedTextWorthSearching_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("worth");
        // One Latin letter is not worth searching, but one CJK character is, and punctuation alone
        // never is.
        QTest::newRow("one letter") << "b" << false;
        QTest::newRow("two letters") << "bu" << true;
        QTest::newRow("punctuation") << "*-\"" << false;
        QTest::newRow("one CJK character") << "季" << true;
    }
    void typedTextWorthSearching()
    {
        QFETCH(QString, typed);
        QFETCH(bool, worth);
        QCOMPARE(worthSearching(typed), worth);
    }
};

// A QCoreApplication is enough here, since no widget is created.
QTEST_GUILESS_MAIN(SearchTest)
#include "test_search.moc"
