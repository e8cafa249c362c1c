// The record panels' searches run against a real database, and the checks of Save.
#include "database.h"
#include "datetexts.h"
#include "recordkinds.h"
#include "recordquery.h"
#include "testsupport.h"

#include <QtTest>

using namespace qm;

// Each test gets a new temporary program folder and an opened database from init, so rows inserted
// by one test are never seen by the next.
class RecordRulesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<qmtest::TempProgramFolder> folder;
    std::unique_ptr<Database> db;

    // Builds the search SQL for the kind and input and returns the given column of every matching
    // row in query order; when buildSearch answers with a message instead of SQL, that message
    // comes back as a one-item list, so a test compares rows and refusals the same way.
    QStringList found(RecordKind kind, const SearchInput &in, const QString &column)
    {
        const SearchSql s = buildSearch(kind, in);
        if (!s.message.isEmpty())
            return {s.message};
        RecordQuery q(db.get(), QStringLiteral("q"));
        q.requery(s.sql, s.params);
        QStringList out;
        // Walks from first until eof, so a search that matches nothing gives an empty list rather
        // than an error.
        for (q.first(); !q.eof(); q.next())
            out << q.text(column);
        return out;
    }

private Q_SLOTS:
    void init()
    {
        folder = std::make_unique<qmtest::TempProgramFolder>();
        db = std::make_unique<Database>();
        db->open(folder->databasePath());
    }
    void cleanup()
    {
        // The database is closed before the folder holding its file is removed, then the date
        // locale is put back so a locale set by one test does not carry into the next.
        db.reset();
        folder.reset();
        DateTexts::resetLocale();
    }

    void dateConditionsFindThatDayOnly()
    {
        // A format without leading zeros: 2026/9/2 is contained in 2026/9/20 as text.
        DateTexts::setLocale(QLocale(QLocale::Chinese, QLocale::China));
        for (const char *d : {"2026/9/2", "2026/9/20", "2026/9/25", "2026/10/2"})
            db->exec(QStringLiteral("insert into plan (NAME, FROMDATE, TODATE) values (?, ?, ?)"),
                {QString::fromLatin1(d), QString::fromLatin1(d), QStringLiteral("not a date")});
        // The second member is the ticked flags of the two date boxes (set below as in.ticked);
        // ticking only the first for 2 September must give that one row, not 2026/9/20 or
        // 2026/9/25.
        SearchInput in{{QString()}, {true, false}, {QDate(2026, 9, 2), QDate(2026, 9, 2)}};
        QCOMPARE(found(RecordKind::Plan, in, QStringLiteral("NAME")), QStringList{"2026/9/2"});
        // A free text in a date column is passed over, not an error.
        in.ticked = {false, true};
        // With only the second box ticked no row matches, and the answer is an empty list rather
        // than a message, since every row's TODATE holds free text.
        QCOMPARE(found(RecordKind::Plan, in, QStringLiteral("NAME")), QStringList());
        in.ticked = {false, false};
        // No box ticked and an empty text add no condition, so all four rows come back.
        QCOMPARE(found(RecordKind::Plan, in, QStringLiteral("NAME")).size(), 4);

        db->exec(QStringLiteral(
            "insert into workMemo (TITLE, DATE) values ('early', '2026-09-02'), ('late', '2026-09-22')"));
        // Memo dates are stored in ISO form; a one-date search on 2 September must leave out 22
        // September, which holds "2026-09-2" as text.
        QCOMPARE(found(RecordKind::Memo, {{QString()}, {true}, {QDate(2026, 9, 2)}}, QStringLiteral("TITLE")),
            QStringList{"early"});
    }

    void diaryRangeIsInclusiveDays()
    {
        for (const char *d : {"2026-09-01", "2026-09-02", "2026-09-03", "2026-09-04", "2026-10-02"})
            db->exec(QStringLiteral("insert into diary (DATE, CONTENT) values (?, ?)"),
                {QString::fromLatin1(d), QString::fromLatin1(d)});
        // Both boxes ticked make a range whose ends both count: 1 and 4 September and 2 October
        // fall outside.
        QCOMPARE(found(RecordKind::Diary, {{}, {true, true}, {QDate(2026, 9, 2), QDate(2026, 9, 3)}},
                     QStringLiteral("CONTENT")),
            (QStringList{"2026-09-02", "2026-09-03"}));
        // For a diary one ticked box alone is refused with a message, which found returns as its
        // only item.
        QCOMPARE(found(RecordKind::Diary, {{}, {true, false}, {QDate(2026, 9, 2), QDate(2026, 9, 3)}},
                     QStringLiteral("CONTENT")),
            QStringList{"Please select date!"});
    }

    void addressBookEmptyBoxesAddNoCondition()
    {
        db->exec(QStringLiteral("insert into linkman (NAME, ADDR, COMPANY) values ('Li Lei', null, null), "
                                "('Han Meimei', 'Park Road', 'Acme'), ('Lin Tao', 'Park Lane', null)"));
        // Takes one text per box; going by the rows below, the three boxes are compared against
        // name, address and company.
        auto names = [&](QStringList texts) {
            return found(RecordKind::Linkman, {texts, {}, {}}, QStringLiteral("NAME"));
        };
        QCOMPARE(names({"Lei", "", ""}), (QStringList{"Li Lei"}));
        // All boxes empty add no condition, so even rows whose ADDR and COMPANY are null are
        // listed.
        QCOMPARE(names({"", "", ""}).size(), 3);
        // Case is ignored: "park" finds "Park Road" and "Park Lane", and the row with a null ADDR
        // is left out.
        QCOMPARE(names({"", "park", ""}), (QStringList{"Han Meimei", "Lin Tao"}));
        // Filled boxes combine: both must match, so only the row with "Acme" remains.
        QCOMPARE(names({"", "park", "acme"}), (QStringList{"Han Meimei"}));
    }

    void searchTextsAreValuesNotSql()
    {
        db->exec(QStringLiteral("insert into plan (NAME) values (?), (?), (?)"),
            {QStringLiteral("O'Brien's plan"), QStringLiteral("50% done"), QStringLiteral("500 done")});
        auto plans = [&](const QString &text) {
            return found(RecordKind::Plan, {{text}, {false, false}, {QDate(), QDate()}}, QStringLiteral("NAME"));
        };
        QCOMPARE(plans(QStringLiteral("o'brien")), QStringList{"O'Brien's plan"});
        // The percent sign matches only itself; as a LIKE wildcard, "50%" would also have found
        // "500 done".
        QCOMPARE(plans(QStringLiteral("50%")), QStringList{"50% done"});
        // The underscore matches only itself; as a wildcard, "5_0" would have found "500 done".
        QCOMPARE(plans(QStringLiteral("5_0")), QStringList());
        QCOMPARE(plans(QStringLiteral("'; drop table plan; --")), QStringList());
        // The text shaped as SQL was matched as a value: the table still holds its three rows.
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from plan")).toInt(), 3);
    }

    // Each row gives a record kind, the field values entered and the message of the first failing
    // check, empty when Save may go ahead.
    void saveChecks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("message");
        const int plan = int(RecordKind::Plan), memo = int(RecordKind::Memo), diary = int(RecordKind::Diary),
                  contact = int(RecordKind::Linkman);
        QTest::newRow("plan without name")
            << plan << QVariantMap{{"AUTHOR", "a"}, {"CONTENT", "c"}} << "Plan name can't be null!";
        QTest::newRow("plan without author")
            << plan << QVariantMap{{"NAME", "n"}, {"CONTENT", "c"}} << "Author can't be null!";
        // Author and content are both missing, and only the first failing check is reported, so
        // the message names the author.
        QTest::newRow("plan with only a name") << plan << QVariantMap{{"NAME", "n"}} << "Author can't be null!";
        QTest::newRow("plan without content")
            << plan << QVariantMap{{"NAME", "n"}, {"AUTHOR", "a"}} << "Content can't be null!";
        // No dates are given and the message is empty, so plan dates are not required.
        QTest::newRow("plan with empty dates")
            << plan << QVariantMap{{"NAME", "n"}, {"AUTHOR", "a"}, {"CONTENT", "c"}} << "";
        // A name of one blank passes: the check is for empty text, not blank text.
        QTest::newRow("plan name of blanks")
            << plan << QVariantMap{{"NAME", " "}, {"AUTHOR", "a"}, {"CONTENT", "c"}} << "";
        QTest::newRow("memo without title") << memo << QVariantMap{{"CONTENT", "c"}} << "Title can't be null!";
        QTest::newRow("memo without content") << memo << QVariantMap{{"TITLE", "t"}} << "Content can't be null!";
        QTest::newRow("diary without content") << diary << QVariantMap{{"HEART", "h"}} << "Content can't be null!";
        // A diary needs only its content; HEART may be left empty.
        QTest::newRow("diary without feel") << diary << QVariantMap{{"CONTENT", "c"}} << "";
        QTest::newRow("contact all empty") << contact << QVariantMap{} << "Name can't be null!";
        QTest::newRow("contact without kind") << contact << QVariantMap{{"NAME", "n"}} << "kind can't be null!";
        QTest::newRow("contact email without at")
            << contact << QVariantMap{{"NAME", "n"}, {"KIND", "x"}, {"EMAIL", "a.b"}} << "Email is invalid!";
        // The email check asks only for an "@": "@" alone passes while "a.b" fails.
        QTest::newRow("contact email only at")
            << contact << QVariantMap{{"NAME", "n"}, {"KIND", "x"}, {"EMAIL", "@"}} << "";
        // An email is checked only when one is given.
        QTest::newRow("contact without email") << contact << QVariantMap{{"NAME", "n"}, {"KIND", "自由"}} << "";
    }

    void saveChecks()
    {
        QFETCH(int, kind);
        QFETCH(QVariantMap, fields);
        QFETCH(QString, message);
        // firstFailedCheck reads each field by column name through the callback; a name missing
        // from the map gives an invalid QVariant, whose toString is empty.
        QCOMPARE(firstFailedCheck(RecordKind(kind), [&](const QString &c) { return fields.value(c).toString(); }),
            message);
    }
};

QTEST_MAIN(RecordRulesTest)
#include "test_recordrules.moc"
