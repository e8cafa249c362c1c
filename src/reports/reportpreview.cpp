/*
 * Gets the print module's preview entry and calls it, or throws an Error holding the reason the
 * entry gave.
 */
#include "reportpreview.h"
#include "error.h"

#include <QCoreApplication>

namespace qm {

void showReportPreview(ReportKind kind, RecordQuery *query, QWidget *parent)
{
    QString error;
    ReportPreviewFunction preview = reportPreviewEntry.get(&error);
    if (!preview)
        throw Error(QCoreApplication::translate("qm", "Printing cannot be started: ") + error);
    preview(kind, query, parent);
}

} // namespace qm
