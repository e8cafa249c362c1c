#pragma once
// The "Print" buttons' preview, from the print module: printing links Qt's print support,
// which the program maps only when a report is first shown.
#include "reportlayout.h"

class QWidget;

namespace qm {

class RecordQuery;

using ReportPreviewFunction = void (*)(ReportKind kind, RecordQuery *query, QWidget *parent);

// Programs that link the reports in (tests) register previewReport here; the module is
// then never loaded.
void setReportPreview(ReportPreviewFunction preview);

// Shows the report's print preview (previewReport); a print module that cannot be loaded
// is reported as an Error.
void showReportPreview(ReportKind kind, RecordQuery *query, QWidget *parent);

} // namespace qm
