#include "recordkinds.h"
#include "textfunctions.h"

namespace qm {

namespace {

QList<GridColumn> cols(std::initializer_list<GridColumn> c) { return QList<GridColumn>(c); }

QStringList buttonNames(std::initializer_list<int> n)
{
    QStringList out;
    for (int i : n)
        out << QStringLiteral("Button%1").arg(i);
    return out;
}

} // namespace

QStringList linkmanKinds()
{
    return {QStringLiteral("朋友"), QStringLiteral("家人"), QStringLiteral("客户"), QStringLiteral("其他")};
}

const RecordPanelTraits &recordPanelTraits(RecordKind kind)
{
    static const QList<RecordPanelTraits> allTraits{
        {RecordKind::Plan, QStringLiteral("plan"), QStringLiteral("Panel1"), QStringLiteral("Make plan"),
            QStringLiteral("DBGrid1"),
            cols({{QStringLiteral("NAME"), QStringLiteral("Plan name"), 243},
                {QStringLiteral("CONTENT"), QStringLiteral("Plan content"), 291},
                {QStringLiteral("FROMDATE"), QStringLiteral("Make date"), 111},
                {QStringLiteral("TODATE"), QStringLiteral("Realize date"), 107},
                {QStringLiteral("AUTHOR"), QStringLiteral("Author"), 107}}),
            buttonNames({14, 15, 16, 17, 18, 79, 19, 9}), QStringLiteral("Add Plan"), QStringLiteral("Edit Plan")},
        {RecordKind::Memo, QStringLiteral("workMemo"), QStringLiteral("Panel2"), QStringLiteral("Memo"),
            QStringLiteral("DBGrid2"),
            cols({{QStringLiteral("TITLE"), QStringLiteral("Title"), 175},
                {QStringLiteral("CONTENT"), QStringLiteral("Content"), 550},
                {QStringLiteral("DATE"), QStringLiteral("Date"), 111}}),
            buttonNames({20, 21, 22, 23, 24, 26, 25, 69}), QStringLiteral("Add memo"), QStringLiteral("Edit memo")},
        {RecordKind::Diary, QStringLiteral("diary"), QStringLiteral("Panel3"), QStringLiteral("Write diary"),
            QStringLiteral("DBGrid3"),
            cols({{QStringLiteral("DATE"), QStringLiteral("Date"), 132},
                {QStringLiteral("HEART"), QStringLiteral("Feel"), 79},
                {QStringLiteral("CONTENT"), QStringLiteral("Content"), 625}}),
            buttonNames({27, 28, 29, 30, 31, 32, 33, 74}), QStringLiteral("Write diary"), QStringLiteral("Edit diary")},
        {RecordKind::Linkman, QStringLiteral("linkman"), QStringLiteral("Panel4"), QStringLiteral("Address list"),
            QStringLiteral("DBGrid4"),
            cols({{QStringLiteral("NAME"), QStringLiteral("Name"), 86},
                {QStringLiteral("TEL"), QStringLiteral("Telephone"), 105},
                {QStringLiteral("QQ"), QStringLiteral("ICQ"), 84},
                {QStringLiteral("EMAIL"), QStringLiteral("eMail"), 124},
                {QStringLiteral("ADDR"), QStringLiteral("Address"), 163},
                {QStringLiteral("COMPANY"), QStringLiteral("Company"), 106},
                {QStringLiteral("FAX"), QStringLiteral("Fax"), 93},
                {QStringLiteral("KIND"), QStringLiteral("Kind"), 67, linkmanKinds()}}),
            buttonNames({34, 35, 36, 37, 38, 39, 40, 78}), QStringLiteral("Add linkman"),
            QStringLiteral("Edit Address list")},
        {RecordKind::Link, QStringLiteral("links"), QStringLiteral("Panel8"), QStringLiteral("Website Note"),
            QStringLiteral("DBGrid8"),
            cols({{QStringLiteral("NAME"), QStringLiteral("Website Name"), 142},
                {QStringLiteral("LINK"), QStringLiteral("URL"), 151},
                {QStringLiteral("KIND"), QStringLiteral("Kind"), 74}}),
            buttonNames({48, 62, 63, 64, 65, 0 /* no Print */, 67, 99}), QString(), QString()},
    };
    return allTraits[int(kind)];
}

const QList<RecordKind> &allRecordKinds()
{
    static const QList<RecordKind> kinds{RecordKind::Plan, RecordKind::Memo, RecordKind::Diary, RecordKind::Linkman};
    return kinds;
}

QString containing(const QString &text) { return u'%' + likeLiteral(text) + u'%'; }

QString listAllSql(RecordKind kind) { return QStringLiteral("select * from ") + recordPanelTraits(kind).table; }

SearchSql buildSearch(RecordKind kind, const SearchInput &in)
{
    auto text = [&](int i) { return in.texts.value(i); };
    auto ticked = [&](int i) { return in.ticked.value(i); };
    auto day = [&](int i) { return in.dates.value(i).toString(Qt::ISODate); };
    const QString like = QStringLiteral(" like ? escape '\\'");
    // A date condition matches the day itself (not every date text that contains it).
    const QString sameDay = QStringLiteral(" and dayof(%1) = dayof(?)");
    SearchSql s;
    switch (kind) {
    case RecordKind::Plan:
        s.sql = QStringLiteral("select * from plan where name") + like;
        s.params << containing(text(0));
        if (ticked(0)) {
            s.sql += sameDay.arg(QLatin1String("fromdate"));
            s.params << day(0);
        }
        if (ticked(1)) {
            s.sql += sameDay.arg(QLatin1String("todate"));
            s.params << day(1);
        }
        break;
    case RecordKind::Memo:
        s.sql = QStringLiteral("select * from workMemo where title") + like;
        s.params << containing(text(0));
        if (ticked(0)) {
            s.sql += sameDay.arg(QLatin1String("date"));
            s.params << day(0);
        }
        break;
    case RecordKind::Diary:
        if (!ticked(0) || !ticked(1)) {
            s.message = QStringLiteral("Please select date!");
            break;
        }
        // From and To are days, both included.
        s.sql = QStringLiteral("select * from diary where dayof(date) >= dayof(?) and dayof(date) <= dayof(?)");
        s.params << day(0) << day(1);
        break;
    case RecordKind::Linkman: {
        // An empty box adds no condition.
        QStringList conditions;
        const char *columns[] = {"name", "addr", "company"};
        for (int i = 0; i < 3; ++i) {
            if (text(i).isEmpty())
                continue;
            conditions << QLatin1String(columns[i]) + like;
            s.params << containing(text(i));
        }
        s.sql = QStringLiteral("select * from linkman");
        if (!conditions.isEmpty())
            s.sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
        break;
    }
    case RecordKind::Link:
        // Notes are found by kind only; an empty keyword lists every note with a kind.
        s.sql = QStringLiteral("select * from links where kind") + like;
        s.params << containing(text(0));
        break;
    }
    return s;
}

QString firstFailedCheck(RecordKind kind, const std::function<QString(const QString &)> &field)
{
    struct Check {
        const char *field;
        const char *message;
    };
    QList<Check> required;
    switch (kind) {
    case RecordKind::Plan:
        required = {{"NAME", "Plan name can't be null!"}, {"AUTHOR", "Author can't be null!"},
            {"CONTENT", "Content can't be null!"}};
        break;
    case RecordKind::Memo:
        required = {{"TITLE", "Title can't be null!"}, {"CONTENT", "Content can't be null!"}};
        break;
    case RecordKind::Diary:
        required = {{"CONTENT", "Content can't be null!"}};
        break;
    case RecordKind::Linkman:
        required = {{"NAME", "Name can't be null!"}, {"KIND", "kind can't be null!"}};
        break;
    case RecordKind::Link:
        required = {{"NAME", "Website name can't be null!"}, {"LINK", "URL can't be null!"}};
        break;
    }
    // Only the empty text counts as empty: blanks pass.
    for (const Check &c : required)
        if (field(QLatin1String(c.field)).isEmpty())
            return QString::fromLatin1(c.message);
    if (kind == RecordKind::Linkman) {
        const QString email = field(QStringLiteral("EMAIL"));
        if (!email.isEmpty() && !email.contains(u'@'))
            return QStringLiteral("Email is invalid!");
    }
    return {};
}

} // namespace qm
