#include "playlist.h"
#include "libraryrules.h"
#include "recordquery.h"

namespace qm {

int nextPlayableRow(const PlayList &list)
{
    const int n = list.count();
    const int from = list.current() + 1;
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
    return after >= 0 ? after : find(0, from);
}

int QueryPlayList::count() const { return query_->isActive() ? query_->recordCount() : 0; }

int QueryPlayList::current() const
{
    return !query_->isActive() || query_->isEmpty() || query_->eof() ? count() : query_->recNo();
}

QString QueryPlayList::fileNameAt(int row) const
{
    return query_->valueAt(row, query_->fieldIndex(QStringLiteral("fname"))).toString();
}

} // namespace qm
