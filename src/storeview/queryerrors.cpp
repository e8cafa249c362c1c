#include "queryerrors.h"
#include "error.h"
#include "recordquery.h"

namespace qm {

void showQueryErrors(RecordQuery *query)
{
    if (query && !query->hasErrorHandler())
        query->setErrorHandler(&showError);
}

} // namespace qm
