/*
 * Builds, once per kind, the table of what differs between the record panels, and runs the
 * widget-free rules over it. Each xxxTraits() function fills a RecordPanelTraits field by field,
 * and recordPanelTraits() keeps the five results in function-local statics and hands out
 * references to them. buildSearch() turns what a search bar holds into SQL text with ?
 * placeholders plus a matching list of bound values. firstFailedCheck() walks a kind's Save checks
 * in order. Neither touches a widget or the database: the panel reads the input, and the caller
 * runs the SQL.
 */
#include "recordkinds.h"
#include "textfunctions.h"

#include <QCoreApplication>

namespace qm {

namespace {

// Wraps a braced list so that each traits function can assign its columns in one expression.
QList<GridColumn> cols(std::initializer_list<GridColumn> c) { return QList<GridColumn>(c); }

// Prior, Next, Add, Edit, Delete, Print, Query, All: "ButtonN" by number (0: none).
RecordButtons buttonNames(int prior, int next, int add, int edit, int remove, int print, int query, int all)
{
    // A zero yields an empty name, meaning the panel has no such button; the website notes pass 0
    // for Print. 14 yields "Button14".
    auto name = [](int n) { return n ? QStringLiteral("Button%1").arg(n) : QString(); };
    return {name(prior), name(next), name(add), name(edit), name(remove), name(print), name(query), name(all)};
}

// Object, table and column names are ASCII text, so Latin-1 reads them as written; shown texts go
// through translate instead.
QString txt(const char *latin1) { return QString::fromLatin1(latin1); }

// Plan is the only kind whose search bar has both a text box and date pickers. Its Make date
// picker starts ticked and its Realize date picker unticked, so a first Query matches the name box
// and the make date.
RecordPanelTraits planTraits()
{
    RecordPanelTraits t;
    t.kind = RecordKind::Plan;
    t.table = txt("plan");
    t.panel = txt("Panel1");
    t.heading = QCoreApplication::translate("qm", "Make plan");
    t.grid = txt("DBGrid1");
    t.columns = cols({{txt("NAME"), QCoreApplication::translate("qm", "Plan name"), 243},
        {txt("CONTENT"), QCoreApplication::translate("qm", "Plan content"), 291},
        {txt("FROMDATE"), QCoreApplication::translate("qm", "Make date"), 111},
        {txt("TODATE"), QCoreApplication::translate("qm", "Realize date"), 107},
        {txt("AUTHOR"), QCoreApplication::translate("qm", "Author"), 107}});
    t.buttons = buttonNames(14, 15, 16, 17, 18, 79, 19, 9);
    t.searchBoxes = {{txt("PlanName"), QCoreApplication::translate("qm", "Plan name"), txt("name")}};
    t.searchDates = {{txt("dt1"), QCoreApplication::translate("qm", "Make date"), true, txt("fromdate")},
        {txt("dt2"), QCoreApplication::translate("qm", "Realize date"), false, txt("todate")}};
    t.dialog = txt("planFrm");
    t.addCaption = QCoreApplication::translate("qm", "Add Plan");
    t.editCaption = QCoreApplication::translate("qm", "Edit Plan");
    // Width then height of the edit dialog.
    t.dialogSize = {495, 463};
    t.fields = {{QCoreApplication::translate("qm", "Plan name"), txt("NAME"), FieldBox::Line},
        {QCoreApplication::translate("qm", "Make date"), txt("FROMDATE"), FieldBox::Date},
        {QCoreApplication::translate("qm", "Realize date"), txt("TODATE"), FieldBox::Date},
        {QCoreApplication::translate("qm", "Author"), txt("AUTHOR"), FieldBox::Line},
        {QCoreApplication::translate("qm", "Content"), txt("CONTENT"), FieldBox::Memo}};
    // A new plan is made and to be realised today unless the user says otherwise.
    t.startsToday = {txt("FROMDATE"), txt("TODATE")};
    // Checked in this order, so when both the name and the author are empty, Save reports only the
    // name.
    t.required = {{txt("NAME"), QCoreApplication::translate("qm", "Plan name can't be null!")},
        {txt("AUTHOR"), QCoreApplication::translate("qm", "Author can't be null!")},
        {txt("CONTENT"), QCoreApplication::translate("qm", "Content can't be null!")}};
    return t;
}

RecordPanelTraits memoTraits()
{
    RecordPanelTraits t;
    t.kind = RecordKind::Memo;
    t.table = txt("workMemo");
    t.panel = txt("Panel2");
    t.heading = QCoreApplication::translate("qm", "Memo");
    t.grid = txt("DBGrid2");
    t.columns = cols({{txt("TITLE"), QCoreApplication::translate("qm", "Title"), 175},
        {txt("CONTENT"), QCoreApplication::translate("qm", "Content"), 550},
        {txt("DATE"), QCoreApplication::translate("qm", "Date"), 111}});
    t.buttons = buttonNames(20, 21, 22, 23, 24, 26, 25, 69);
    t.searchBoxes = {{txt("Edit21"), QCoreApplication::translate("qm", "Title"), txt("title")}};
    t.searchDates = {{txt("dt21"), QCoreApplication::translate("qm", "Date"), false, txt("date")}};
    t.dialog = txt("memoFrm");
    t.addCaption = QCoreApplication::translate("qm", "Add memo");
    t.editCaption = QCoreApplication::translate("qm", "Edit memo");
    t.dialogSize = {505, 453};
    t.fields = {{QCoreApplication::translate("qm", "Title"), txt("TITLE"), FieldBox::Line},
        {QCoreApplication::translate("qm", "Content"), txt("CONTENT"), FieldBox::Memo}};
    t.required = {{txt("TITLE"), QCoreApplication::translate("qm", "Title can't be null!")},
        {txt("CONTENT"), QCoreApplication::translate("qm", "Content can't be null!")}};
    return t;
}

RecordPanelTraits diaryTraits()
{
    RecordPanelTraits t;
    t.kind = RecordKind::Diary;
    t.table = txt("diary");
    t.panel = txt("Panel3");
    t.heading = QCoreApplication::translate("qm", "Write diary");
    t.grid = txt("DBGrid3");
    t.columns = cols({{txt("DATE"), QCoreApplication::translate("qm", "Date"), 132},
        {txt("HEART"), QCoreApplication::translate("qm", "Feel"), 79},
        {txt("CONTENT"), QCoreApplication::translate("qm", "Content"), 625}});
    t.buttons = buttonNames(27, 28, 29, 30, 31, 32, 33, 74);
    // From and To are days, both included, and both must be given.
    t.searchDates = {{txt("dt31"), QCoreApplication::translate("qm", "From"), true, QString()},
        {txt("dt32"), QCoreApplication::translate("qm", "To"), true, QString()}};
    // Setting rangeColumn switches buildSearch to the From/To form. The pickers' own columns stay
    // empty because the range names the column.
    t.rangeColumn = txt("date");
    t.dialog = txt("diaryFrm");
    t.addCaption = QCoreApplication::translate("qm", "Write diary");
    t.editCaption = QCoreApplication::translate("qm", "Edit diary");
    t.dialogSize = {502, 463};
    t.fields = {{QCoreApplication::translate("qm", "Feel"), txt("HEART"), FieldBox::Line},
        {QCoreApplication::translate("qm", "Content"), txt("CONTENT"), FieldBox::Memo}};
    // The diary's date is not among its dialog fields, so after Save the row is read again to show
    // the value the database gave it.
    t.rereadAfterSave = true;
    t.required = {{txt("CONTENT"), QCoreApplication::translate("qm", "Content can't be null!")}};
    return t;
}

RecordPanelTraits linkmanTraits()
{
    RecordPanelTraits t;
    t.kind = RecordKind::Linkman;
    t.table = txt("linkman");
    t.panel = txt("Panel4");
    t.heading = QCoreApplication::translate("qm", "Address list");
    t.grid = txt("DBGrid4");
    t.columns = cols({{txt("NAME"), QCoreApplication::translate("qm", "Name"), 86},
        {txt("TEL"), QCoreApplication::translate("qm", "Telephone"), 105},
        {txt("QQ"), QCoreApplication::translate("qm", "ICQ"), 84},
        {txt("EMAIL"), QCoreApplication::translate("qm", "eMail"), 124},
        {txt("ADDR"), QCoreApplication::translate("qm", "Address"), 163},
        {txt("COMPANY"), QCoreApplication::translate("qm", "Company"), 106},
        {txt("FAX"), QCoreApplication::translate("qm", "Fax"), 93},
        {txt("KIND"), QCoreApplication::translate("qm", "Kind"), 67, linkmanKinds()}});
    t.buttons = buttonNames(34, 35, 36, 37, 38, 39, 40, 78);
    t.searchBoxes = {{txt("Edit41"), QCoreApplication::translate("qm", "Name"), txt("name")},
        {txt("Edit42"), QCoreApplication::translate("qm", "Address"), txt("addr")},
        {txt("Edit43"), QCoreApplication::translate("qm", "Company"), txt("company")}};
    // With this set, an empty box is skipped. A search with all three boxes empty therefore has no
    // where clause and lists every contact. Plans and memos keep the default, where an empty box
    // still adds a condition.
    t.emptyBoxesMatchAll = true;
    t.dialog = txt("linkmanFrm");
    t.addCaption = QCoreApplication::translate("qm", "Add linkman");
    t.editCaption = QCoreApplication::translate("qm", "Edit Address list");
    t.dialogSize = {390, 362};
    t.fields = {{QCoreApplication::translate("qm", "Name"), txt("NAME"), FieldBox::Line},
        {QCoreApplication::translate("qm", "Telephone"), txt("TEL"), FieldBox::Line},
        {QCoreApplication::translate("qm", "Fax"), txt("FAX"), FieldBox::Line},
        {QCoreApplication::translate("qm", "eMail\uFF1A"), txt("EMAIL"), FieldBox::Line},
        {QCoreApplication::translate("qm", "Address"), txt("ADDR"), FieldBox::Line},
        {QCoreApplication::translate("qm", "Company"), txt("COMPANY"), FieldBox::Line},
        {QCoreApplication::translate("qm", "ICQ\uFF1A"), txt("QQ"), FieldBox::Line},
        {QCoreApplication::translate("qm", "Kind"), txt("KIND"), FieldBox::Kind}};
    t.required = {{txt("NAME"), QCoreApplication::translate("qm", "Name can't be null!")},
        {txt("KIND"), QCoreApplication::translate("qm", "kind can't be null!")}};
    // Only the address book sets an e-mail column, so only its Save runs the "@" check.
    t.emailColumn = txt("EMAIL");
    return t;
}

RecordPanelTraits linkTraits()
{
    RecordPanelTraits t;
    t.kind = RecordKind::Link;
    t.table = txt("links");
    t.panel = txt("Panel8");
    t.heading = QCoreApplication::translate("qm", "Website Note");
    t.grid = txt("DBGrid8");
    t.columns = cols({{txt("NAME"), QCoreApplication::translate("qm", "Website Name"), 142},
        {txt("LINK"), QCoreApplication::translate("qm", "URL"), 151},
        {txt("KIND"), QCoreApplication::translate("qm", "Kind"), 74}});
    // Print is 0, so the notes panel gets no Print button name; reportOf() gives this kind no
    // report either.
    t.buttons = buttonNames(48, 62, 63, 64, 65, 0, 67, 99);
    // Notes are found by kind only; an empty keyword lists every note with a kind.
    t.searchBoxes = {{txt("Edit81"), QCoreApplication::translate("qm", "Keyword"), txt("kind")}};
    t.required = {{txt("NAME"), QCoreApplication::translate("qm", "Website name can't be null!")},
        {txt("LINK"), QCoreApplication::translate("qm", "URL can't be null!")}};
    return t;
}

} // namespace

QList<Choice> linkmanKinds()
{
    // In each pair, the first text is what the address book stores and searches, and the second is
    // what the interface shows.
    return {{QStringLiteral("朋友"), QCoreApplication::translate("qm", "Friend")},
        {QStringLiteral("家人"), QCoreApplication::translate("qm", "Family")},
        {QStringLiteral("客户"), QCoreApplication::translate("qm", "Customer")},
        {QStringLiteral("其他"), QCoreApplication::translate("qm", "Other")}};
}

const RecordPanelTraits &recordPanelTraits(RecordKind kind)
{
    // Built on the first call only. The translated texts inside stay in whatever language is
    // loaded at that moment, and every later call returns the same objects, so the references stay
    // valid for the rest of the program.
    static const RecordPanelTraits plan = planTraits(), memo = memoTraits(), diary = diaryTraits(),
                                   linkman = linkmanTraits(), link = linkTraits();
    switch (kind) {
    case RecordKind::Plan:
        return plan;
    case RecordKind::Memo:
        return memo;
    case RecordKind::Diary:
        return diary;
    case RecordKind::Linkman:
        return linkman;
    // Link breaks out of the switch to the return below, which also catches any value outside the
    // enum, so every path returns a reference.
    case RecordKind::Link:
        break;
    }
    return link;
}

const QList<RecordKind> &allRecordKinds()
{
    // Link is left out: it is the kind without an edit dialog.
    static const QList<RecordKind> kinds{RecordKind::Plan, RecordKind::Memo, RecordKind::Diary, RecordKind::Linkman};
    return kinds;
}

// The text is wrapped in wildcards on both sides, so a match may begin and end anywhere. Any % or
// _ inside is first made literal by likeLiteral, to suit the escape '\' clause that buildSearch
// writes.
QString containing(const QString &text) { return u'%' + likeLiteral(text) + u'%'; }

QString listAllSql(RecordKind kind) { return QStringLiteral("select * from ") + recordPanelTraits(kind).table; }

SearchSql buildSearch(RecordKind kind, const SearchInput &in)
{
    const RecordPanelTraits &traits = recordPanelTraits(kind);
    // A missing date gives an invalid QDate, whose ISO text is empty. Dates are indexed like the
    // pickers, not like the text boxes.
    auto day = [&](int i) { return in.dates.value(i).toString(Qt::ISODate); };
    SearchSql s;
    s.sql = QStringLiteral("select * from ") + traits.table;
    // The range form ignores searchBoxes and any other condition and returns its own SQL.
    if (!traits.rangeColumn.isEmpty()) {
        // value() yields false for a missing tick, so too few ticks also ask for a date. Diary
        // example: with both ticked and From and To set to the same day, the SQL is "where
        // dayof(date) >= dayof(?) and dayof(date) <= dayof(?)", and that day's ISO text is bound
        // twice, finding just that day.
        if (!in.ticked.value(0) || !in.ticked.value(1)) {
            s.message = QCoreApplication::translate("qm", "Please select date!");
            // An empty sql together with a message tells the caller that nothing can run.
            s.sql.clear();
            return s;
        }
        s.sql += QStringLiteral(" where dayof(%1) >= dayof(?) and dayof(%1) <= dayof(?)").arg(traits.rangeColumn);
        s.params << day(0) << day(1);
        return s;
    }
    QStringList conditions;
    for (int i = 0; i < traits.searchBoxes.size(); ++i) {
        const QString text = in.texts.value(i);
        // Without emptyBoxesMatchAll, an empty box still adds a condition whose pattern is only
        // the two wildcards. Under LIKE, that matches any non-null value.
        if (traits.emptyBoxesMatchAll && text.isEmpty())
            continue;
        // The typed text goes in as a bound value. Only the column name, taken from the traits
        // table, is written into the SQL text.
        conditions << traits.searchBoxes[i].column + QStringLiteral(" like ? escape '\\'");
        s.params << containing(text);
    }
    // A date condition matches the day itself (not every date text that contains it).
    for (int i = 0; i < traits.searchDates.size(); ++i) {
        if (!in.ticked.value(i))
            continue;
        conditions << QStringLiteral("dayof(%1) = dayof(?)").arg(traits.searchDates[i].column);
        s.params << day(i);
    }
    // With no condition at all, the SQL stays a plain select of the whole table. Memo example:
    // title "x" with its date ticked gives "where title like ? escape '\' and dayof(date) =
    // dayof(?)", with the pattern and the day bound in that order.
    if (!conditions.isEmpty())
        s.sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return s;
}

QString firstFailedCheck(RecordKind kind, const std::function<QString(const QString &)> &field)
{
    const RecordPanelTraits &traits = recordPanelTraits(kind);
    // Only the empty text counts as empty: blanks pass.
    for (const RequiredField &r : traits.required)
        if (field(r.column).isEmpty())
            return r.message;
    // A blank e-mail passes. A filled one needs only an "@" somewhere in it, so "a@" passes and
    // "a.b" fails.
    if (!traits.emailColumn.isEmpty()) {
        const QString email = field(traits.emailColumn);
        if (!email.isEmpty() && !email.contains(u'@'))
            return QCoreApplication::translate("qm", "Email is invalid!");
    }
    // An empty text means every check passed and Save may post.
    return {};
}

} // namespace qm
