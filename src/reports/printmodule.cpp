// The print module's entry point: the print preview and Qt's print support stay out of
// the program until the first report is shown.
#include "reportprinting.h"

extern "C" Q_DECL_EXPORT void quillmate_preview_report(qm::ReportKind kind, qm::RecordQuery *query, QWidget *parent)
{
    qm::previewReport(kind, query, parent);
}
