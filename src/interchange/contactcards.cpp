/*
 * Converts between vCards and flat contact rows of eight text columns. rowFromCard reads each
 * column through a selector that picks the card's property indices for it, then flattens those
 * properties to text. cardForRow goes the other way: it starts from a kept card when there is one
 * and rewrites only the columns whose row value differs from what that card reads as. For each
 * such column it drops the properties the column's selector picks and appends replacements built
 * by propertiesFor. uidOf gives the card's UID, or a stable one derived from the card's text.
 */
#include "contactcards.h"

#include <QCryptographicHash>
#include <QUuid>
#include <algorithm>

namespace qm::contacts {

namespace {

using vcard::Card;
using vcard::Property;

const QString kTel = QStringLiteral("TEL");

bool isFax(const Property &p) { return p.hasType(QStringLiteral("fax")); }

// The value is trimmed first, then a leading "tel:" is removed, matched in any case.
QString telValue(const Property &p)
{
    QString v = p.text().trimmed();
    if (v.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        v = v.mid(4);
    return v;
}

// Indices of the properties that fill one column.
using Selector = QList<int> (*)(const Card &);

// Indices come out ascending, in the card's property order.
QList<int> indicesWhere(const Card &card, const std::function<bool(const Property &)> &wanted)
{
    QList<int> found;
    for (int i = 0; i < card.properties.size(); ++i)
        if (wanted(card.properties.at(i)))
            found << i;
    return found;
}

// The preferred property of that name (PREF, TYPE=pref), else the first.
QList<int> preferred(const Card &card, const QString &name)
{
    const QList<int> all = indicesWhere(card, [&](const Property &p) { return p.name == name; });
    for (int i : all)
        if (card.properties.at(i).hasType(QStringLiteral("pref")))
            return {i};
    return all.isEmpty() ? QList<int>() : QList<int>{all.first()};
}

QList<int> nameProps(const Card &card)
{
    return indicesWhere(card,
        [](const Property &p) { return p.name == QLatin1String("FN") || p.name == QLatin1String("N"); });
}
QList<int> telProps(const Card &card)
{
    return indicesWhere(card, [](const Property &p) { return p.name == kTel && !isFax(p); });
}
QList<int> faxProps(const Card &card)
{
    return indicesWhere(card, [](const Property &p) { return p.name == kTel && isFax(p); });
}
QList<int> emailProps(const Card &card) { return preferred(card, QStringLiteral("EMAIL")); }
QList<int> addrProps(const Card &card) { return preferred(card, QStringLiteral("ADR")); }
QList<int> companyProps(const Card &card) { return preferred(card, QStringLiteral("ORG")); }
// At most one index is returned. X-QQ wins, then an IMPP whose value starts with "qq:", then the
// preferred IMPP of any scheme.
QList<int> qqProps(const Card &card)
{
    QList<int> found = indicesWhere(card, [](const Property &p) { return p.name == QLatin1String("X-QQ"); });
    if (found.isEmpty())
        found = indicesWhere(card, [](const Property &p) {
            return p.name == QLatin1String("IMPP") && p.text().startsWith(QLatin1String("qq:"), Qt::CaseInsensitive);
        });
    if (found.isEmpty())
        found = preferred(card, QStringLiteral("IMPP"));
    return found.mid(0, 1);
}
QList<int> kindProps(const Card &card) { return preferred(card, QStringLiteral("CATEGORIES")); }

// FN is used when it is not blank. Otherwise the name is built from the first N, and with neither
// the result is empty.
QString nameOf(const Card &card)
{
    const QString fn = card.text(QStringLiteral("FN")).trimmed();
    if (!fn.isEmpty())
        return fn;
    const Property *n = card.first(QStringLiteral("N"));
    return n ? vcard::nameFromN(*n) : QString();
}

QString joinedTels(const Card &card, const QList<int> &indices)
{
    QStringList values;
    for (int i : indices)
        if (const QString v = telValue(card.properties.at(i)); !v.isEmpty())
            values << v;
    return values.join(QStringLiteral(", "));
}

QString firstText(const Card &card, const QList<int> &indices)
{
    return indices.isEmpty() ? QString() : card.properties.at(indices.first()).text().trimmed();
}

// Only the first chosen property is read. Newlines inside a component become ", " and empty
// components are skipped, so components {"", "", "12 Main St", "Town"} give "12 Main St, Town".
QString joinedComponents(const Card &card, const QList<int> &indices)
{
    if (indices.isEmpty())
        return {};
    QStringList parts;
    for (QString c : card.properties.at(indices.first()).components()) {
        c = c.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QStringLiteral(", ")).trimmed();
        if (!c.isEmpty())
            parts << c;
    }
    return parts.join(QStringLiteral(", "));
}

QString qqOf(const Card &card)
{
    QString v = firstText(card, qqProps(card));
    if (v.startsWith(QLatin1String("qq:"), Qt::CaseInsensitive))
        v = v.mid(3);
    return v;
}

// Without a CATEGORIES property, or with only blank values, the kind falls back to otherKind().
QString kindOf(const Card &card)
{
    const QList<int> indices = kindProps(card);
    if (!indices.isEmpty())
        for (const QString &c : card.properties.at(indices.first()).listValues())
            if (!c.trimmed().isEmpty())
                return c.trimmed();
    return otherKind();
}

// Callers pass values that are already escaped. A TYPE parameter is added only when types are
// given.
Property make(const QString &name, const QString &value, const QStringList &types = {})
{
    Property p{{}, name, {}, value};
    if (!types.isEmpty())
        p.params << vcard::Param{QStringLiteral("TYPE"), types};
    return p;
}

// What a changed column puts on the card in place of its old properties.
QList<Property> propertiesFor(const QString &column, const Row &row, const Card &kept)
{
    QList<Property> out;
    const auto splitList = [](const QString &v) {
        QStringList items;
        for (const QString &item : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!item.trimmed().isEmpty())
                items << item.trimmed();
        return items;
    };
    if (column == QLatin1String("name") && !row.name.isEmpty())
        out << make(QStringLiteral("FN"), vcard::escape(row.name));
    else if (column == QLatin1String("tel"))
        for (const QString &t : splitList(row.tel))
            out << make(kTel, vcard::escape(t), {QStringLiteral("voice")});
    else if (column == QLatin1String("fax"))
        for (const QString &t : splitList(row.fax))
            out << make(kTel, vcard::escape(t), {QStringLiteral("fax")});
    else if (column == QLatin1String("email") && !row.email.isEmpty())
        out << make(QStringLiteral("EMAIL"), vcard::escape(row.email));
    else if (column == QLatin1String("addr") && !row.addr.isEmpty())
        out << make(QStringLiteral("ADR"), vcard::joinComponents({{}, {}, row.addr, {}, {}, {}, {}}));
    else if (column == QLatin1String("company") && !row.company.isEmpty())
        out << make(QStringLiteral("ORG"), vcard::escape(row.company));
    else if (column == QLatin1String("qq") && !row.qq.isEmpty())
        out << make(QStringLiteral("X-QQ"), vcard::escape(row.qq));
    else if (column == QLatin1String("kind") && !(row.kind == otherKind() && kindProps(kept).isEmpty())) {
        // The categories after the first are kept behind the new kind. When the kind is
        // otherKind() and the card has no CATEGORIES, nothing is written, because kindOf already
        // reads such a card as otherKind(). That keeps an unchanged round trip from adding a
        // property.
        QStringList rest;
        const QList<int> old = kindProps(kept);
        if (!old.isEmpty())
            rest = kept.properties.at(old.first()).listValues().mid(1);
        QStringList values{row.kind};
        values << rest;
        QStringList escaped;
        for (const QString &v : std::as_const(values))
            escaped << vcard::escape(v);
        out << make(QStringLiteral("CATEGORIES"), escaped.join(QLatin1Char(',')));
    }
    return out;
}

} // namespace

// Two rows are equal only when all eight columns match exactly.
bool Row::operator==(const Row &o) const
{
    return name == o.name && tel == o.tel && fax == o.fax && email == o.email && addr == o.addr && company == o.company
        && qq == o.qq && kind == o.kind;
}

QString otherKind() { return QStringLiteral("其他"); }

Row rowFromCard(const Card &card)
{
    Row row;
    row.name = nameOf(card);
    row.tel = joinedTels(card, telProps(card));
    row.fax = joinedTels(card, faxProps(card));
    row.email = firstText(card, emailProps(card));
    row.addr = joinedComponents(card, addrProps(card));
    row.company = joinedComponents(card, companyProps(card));
    row.qq = qqOf(card);
    row.kind = kindOf(card);
    return row;
}

Card cardForRow(const Row &row, const Card *kept)
{
    Card card = kept ? *kept : Card{};
    // was is the row the kept card reads as. A column equal to it is left untouched, which
    // preserves parameters and extra values the row cannot express. Without a kept card, every
    // column is rewritten.
    const Row was = kept ? rowFromCard(*kept) : Row{};
    struct Column {
        const char *name;
        QString Row::*field;
        Selector select;
    };
    static const Column columns[] = {{"name", &Row::name, nameProps}, {"tel", &Row::tel, telProps},
        {"fax", &Row::fax, faxProps}, {"email", &Row::email, emailProps}, {"addr", &Row::addr, addrProps},
        {"company", &Row::company, companyProps}, {"qq", &Row::qq, qqProps}, {"kind", &Row::kind, kindProps}};
    QList<int> drop;
    QList<Property> added;
    for (const Column &c : columns) {
        if (kept && row.*c.field == was.*c.field)
            continue;
        // Selectors run on the card before any removal, so all collected indices refer to the same
        // unmodified property list.
        drop << c.select(card);
        added << propertiesFor(QLatin1String(c.name), row, card);
    }
    // Sorting and removing duplicates means each index is removed only once.
    std::sort(drop.begin(), drop.end());
    drop.erase(std::unique(drop.begin(), drop.end()), drop.end());
    // Removal runs from the highest index down so that earlier removals do not shift the indices
    // still to be removed.
    for (auto it = drop.crbegin(); it != drop.crend(); ++it)
        card.properties.removeAt(*it);
    // Replacement properties are appended after all the untouched ones, not put back in their old
    // positions.
    card.properties << added;
    return card;
}

// A card without a UID gets a name-based version 5 UUID. It is computed from the card written as
// vCard 4.0 under a fixed namespace, so the same card text always yields the same UID.
QString uidOf(const Card &card)
{
    const QString uid = card.text(QStringLiteral("UID")).trimmed();
    if (!uid.isEmpty())
        return uid;
    static const QUuid space = QUuid::fromString(QStringLiteral("{6f1c2a4e-5b8d-4c61-9a57-3e2f0d4b7c19}"));
    return QStringLiteral("urn:uuid:")
        + QUuid::createUuidV5(space, vcard::write(card, vcard::Version::V40)).toString(QUuid::WithoutBraces);
}

} // namespace qm::contacts
