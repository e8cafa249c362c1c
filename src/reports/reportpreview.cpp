#include "reportpreview.h"
#include "error.h"

namespace qm {

void showReportPreview(ReportKind kind, RecordQuery *query, QWidget *parent)
{
    QString error;
    ReportPreviewFunction preview = reportPreviewEntry.get(&error);
    if (!preview)
        throw Error(QStringLiteral("Printing cannot be started: ") + error);
    preview(kind, query, parent);
}

} // namespace qm
