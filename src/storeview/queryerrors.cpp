/*
 * Gives a query the shared error box as its handler, keeping any handler already set.
 */
#include "queryerrors.h"
#include "recordquery.h"
#include "ui.h"

namespace qm {

void showQueryErrors(RecordQuery *query)
{
    if (query && !query->hasErrorHandler())
        query->setErrorHandler(&showError);
}

} // namespace qm
