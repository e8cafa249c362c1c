#pragma once
// Finding a row by its rowid among a query's rows, for opening an item found elsewhere
// (a search hit) where it lives.
#include <QtGlobal>

namespace qm {

class RecordQuery;

// Makes the row with that rowid current, reading further pages as needed; false (nothing
// moved) when the query's rows do not hold it.
bool moveToRowid(RecordQuery *query, qint64 rowid);

} // namespace qm
