#pragma once
// The columns that hold dates and times. Several are declared TEXT (the schema is kept as
// it is, so that older files and other tools still open), so the program knows them by
// name: they are shown in the locale's formats, typed texts are read as dates or times,
// and they are stored as ISO texts.
#include <QList>
#include <QString>

namespace qm {

enum class DateKind { None, Date, Time, DateTime };

struct DateColumn {
    QString table, column;
    DateKind kind;
};

// The date and time columns the program writes, table by table.
const QList<DateColumn> &writtenDateColumns();
// The kind of a column declared TEXT, found by its table and name (any case).
DateKind textDateColumnKind(const QString &table, const QString &column);

} // namespace qm
