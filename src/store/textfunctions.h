#pragma once
// Text comparison without regard to case for every script, not ASCII alone. Registered
// on each connection in place of SQLite's own, under the same names, so the schema stays
// as it is and other tools still open the file:
//   NOCASE        the collation of the text columns ("=", "<", order by)
//   like(p, t)    "t like p" and "t like p escape e": % any run, _ one character
// Both compare case-folded text (Unicode simple case folding). like has no limit on the
// length of its pattern and never backtracks: a search text of any length is no error.
#include <QString>

struct sqlite3;

namespace qm {

void registerTextFunctions(sqlite3 *db);

// The text as a like pattern that matches it literally, % and _ included; the SQL writes
// "like ? escape '\'".
QString likeLiteral(const QString &text);

} // namespace qm
