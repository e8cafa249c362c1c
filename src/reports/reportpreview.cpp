#include "reportpreview.h"
#include "error.h"
#include "moduleloader.h"

#include <QCoreApplication>

namespace qm {

namespace {
ModuleEntry<ReportPreviewFunction> previewEntry("libquillmate-print.so", "quillmate_preview_report");
} // namespace

void setReportPreview(ReportPreviewFunction preview) { previewEntry.set(preview); }

void showReportPreview(ReportKind kind, RecordQuery *query, QWidget *parent)
{
    QString error;
    ReportPreviewFunction preview = previewEntry.get(&error);
    if (!preview)
        throw Error(QCoreApplication::translate("qm", "Printing cannot be started: ") + error);
    preview(kind, query, parent);
}

} // namespace qm
