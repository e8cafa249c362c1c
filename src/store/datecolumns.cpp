/*
 * Lists the date and time columns the program writes, which rewriteDatesAsIso walks in order. The
 * list is built once, on first use. textDateColumnKind looks a column up by table and name without
 * case, so ("PLAN", "fromdate") gives Date, and gives None for any column not listed.
 */
#include "datecolumns.h"

namespace qm {

const QList<DateColumn> &writtenDateColumns()
{
    static const QList<DateColumn> columns{
        {QStringLiteral("plan"), QStringLiteral("FROMDATE"), DateKind::Date},
        {QStringLiteral("plan"), QStringLiteral("TODATE"), DateKind::Date},
        {QStringLiteral("awake"), QStringLiteral("DATE"), DateKind::Date},
        {QStringLiteral("awake"), QStringLiteral("TIME"), DateKind::Time},
        {QStringLiteral("appointment"), QStringLiteral("DATE"), DateKind::Date},
        {QStringLiteral("appointment"), QStringLiteral("TIME"), DateKind::Time},
        // Filled by the database, but a grid cell may change them.
        {QStringLiteral("workMemo"), QStringLiteral("DATE"), DateKind::Date},
        {QStringLiteral("diary"), QStringLiteral("DATE"), DateKind::Date},
    };
    return columns;
}

DateKind textDateColumnKind(const QString &table, const QString &column)
{
    for (const DateColumn &c : writtenDateColumns())
        if (c.table.compare(table, Qt::CaseInsensitive) == 0 && c.column.compare(column, Qt::CaseInsensitive) == 0)
            return c.kind;
    return DateKind::None;
}

} // namespace qm
