/*
 * Chooses the row to play after a piece ends and supplies a library query's file names to that
 * choice. nextPlayableRow sees only count, current and fileNameAt. QueryPlayList answers them from
 * the query and caches one chunk of names in names_, starting at row namesFrom_. Asking for any
 * row outside that chunk refills the whole chunk from that row on.
 */
#include "playlist.h"
#include "database.h"
#include "libraryrules.h"
#include "recordquery.h"

#include <QHash>
#include <algorithm>
#include <sqlite3.h>

namespace qm {

int nextPlayableRow(const PlayList &list)
{
    const int n = list.count();
    const int from = list.current() + 1;
    // current() gives count() past the end, which makes from n+1; an empty list has nothing to
    // play either.
    if (from >= n + 1 || n == 0)
        return -1; // already past the end
    if (from == n)
        return -1; // the last row played: the list ends there
    auto find = [&](int begin, int end) {
        for (int row = begin; row < end; ++row)
            if (isPlayable(classifyFile(list.fileNameAt(row))))
                return row;
        return -1;
    };
    const int after = find(from, n);
    // Example: with n = 5 and current 2, rows 3 and 4 are searched, then rows 0 to 2, so the
    // current row itself can play again.
    return after >= 0 ? after : find(0, from);
}

int QueryPlayList::count() const { return query_->isActive() ? query_->recordCount() : 0; }

int QueryPlayList::current() const
{
    return !query_->isActive() || query_->isEmpty() || query_->eof() ? count() : query_->recNo();
}

QString QueryPlayList::fileNameAt(int row) const
{
    if (row < namesFrom_ || row >= namesFrom_ + int(names_.size()))
        readNames(row);
    // A row at or past count() is never read into the chunk, so it gives an empty string.
    return names_.value(row - namesFrom_);
}

void QueryPlayList::readNames(int from) const
{
    constexpr int kChunk = 4096;
    const int end = std::min(count(), from + kChunk);
    namesFrom_ = from;
    names_.clear();
    // The rowids reach the statement as one JSON array such as [7,9,12], which json_each splits
    // into values.
    QByteArray ids = "[";
    for (int row = from; row < end; ++row)
        ids += QByteArray::number(query_->rowidAt(row)) + ',';
    ids[ids.size() - 1] = ']';
    QHash<qint64, QString> byRowid;
    if (end > from) {
        sqlite3_stmt *st = db_->prepare(QStringLiteral("select rowid, fname from \"%1\" where rowid in "
                                                       "(select value from json_each(?))")
                                            .arg(query_->tableName()),
            {QString::fromLatin1(ids)});
        while (sqlite3_step(st) == SQLITE_ROW)
            byRowid.insert(sqlite3_column_int64(st, 0), columnValue(st, 1).toString());
        sqlite3_finalize(st);
    }
    const int fname = query_->fieldIndex(QStringLiteral("fname"));
    for (int row = from; row < end; ++row) {
        const qint64 id = query_->rowidAt(row);
        // A new row not yet stored has its name only in the query.
        names_ << (id != 0 ? byRowid.value(id) : query_->valueAt(row, fname).toString());
    }
}

} // namespace qm
