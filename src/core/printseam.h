#pragma once
// What the program sees of the print module (Qt's print support behind it), loaded when
// the first report is shown.
#include "moduleloader.h"

class QWidget;

namespace qm {

enum class ReportKind; // reportlayout.h
class RecordQuery;

// Shows the report of that kind over the query's rows in the print preview.
using ReportPreviewFunction = void (*)(ReportKind kind, RecordQuery *query, QWidget *parent);

// The module's entry point; programs that link the reports in (tests) set() theirs, and
// the module is then never loaded.
extern ModuleEntry<ReportPreviewFunction> reportPreviewEntry;

} // namespace qm
