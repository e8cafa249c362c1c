#include "playlist.h"
#include "libraryrules.h"
#include "recordquery.h"

namespace qm {

bool advanceToNextPlayable(PlayCursor &list)
{
    if (list.atEnd())
        return false;
    list.next();
    bool wrapped = false;
    while (!list.atEnd()) {
        if (isPlayable(classifyFile(list.fileName())))
            return true;
        list.next();
        if (list.atEnd()) {
            if (wrapped)
                return false; // a whole pass found nothing to play
            list.first();
            wrapped = true;
        }
    }
    return false;
}

bool QueryPlayCursor::atEnd() const { return !query_->isActive() || query_->isEmpty() || query_->eof(); }

void QueryPlayCursor::next() { query_->next(); }

void QueryPlayCursor::first() { query_->first(); }

QString QueryPlayCursor::fileName() const { return query_->text(QStringLiteral("fname")); }

} // namespace qm
