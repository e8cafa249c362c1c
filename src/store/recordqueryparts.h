#pragma once
// What the two halves of RecordQuery (recordquery.cpp, recordediting.cpp) share.
#include <QString>

namespace qm::recordquery {

// An SQL identifier in double quotes.
inline QString quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Flags of a pending column: to be written by the post, and changed by the user.
constexpr quint8 kWrite = 1;
constexpr quint8 kChanged = 2;

} // namespace qm::recordquery
