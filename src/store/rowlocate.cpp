/*
 * Scans a query's rows from the first, reading another page whenever the fetched rows run out,
 * until a rowid matches or nothing more can be fetched.
 */
#include "rowlocate.h"
#include "recordquery.h"

namespace qm {

bool moveToRowid(RecordQuery *query, qint64 rowid)
{
    for (int row = 0;; ++row) {
        if (row >= query->fetchedCount()) {
            if (!query->canFetchMore())
                return false;
            query->fetchMore();
        }
        // Checked again because the page just read may hold no further row.
        if (row < query->fetchedCount() && query->rowidAt(row) == rowid) {
            query->moveTo(row);
            return true;
        }
    }
}

} // namespace qm
