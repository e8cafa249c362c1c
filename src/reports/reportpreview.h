#pragma once
// The "Print" buttons' preview, from the print module: printing links Qt's print support,
// which the program maps only when a report is first shown.
#include "printseam.h"
#include "reportlayout.h"

class QWidget;

namespace qm {

class RecordQuery;

// Shows the report's print preview (previewReport, through reportPreviewEntry); a print
// module that cannot be loaded is reported as an Error.
void showReportPreview(ReportKind kind, RecordQuery *query, QWidget *parent);

} // namespace qm
