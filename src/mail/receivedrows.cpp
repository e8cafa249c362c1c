#include "receivedrows.h"
#include "recordquery.h"
#include "ui.h"

#include <QtGlobal>

namespace qm {

void showStoredMail(RecordQuery *list)
{
    if (!list->isActive())
        return;
    // The run only adds rows: they are read after the ones shown, a page at most.
    if (list->takeNewRows())
        return;
    const bool browsing = list->state() == RecordQuery::Browse;
    const int row = browsing ? list->recNo() : -1;
    guarded([&] {
        list->reopenKeepingPending();
        if (browsing && row >= 0 && list->recordCount() > 0)
            list->moveTo(qMin(row, list->recordCount() - 1));
    });
}

void showReceivedAccount(RecordQuery *accounts, int row)
{
    if (row < 0 || !accounts->isActive() || accounts->state() != RecordQuery::Browse)
        return;
    guarded([&] {
        if (accounts->recordCount() > row)
            accounts->moveTo(row);
    });
}

} // namespace qm
