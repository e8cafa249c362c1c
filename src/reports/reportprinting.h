#pragma once
// The reports over the data module's queries: the print preview the "Print" buttons show,
// and printing to a printer or a PDF file. Which rows are printed is whatever the query
// holds; walking them leaves the query's last row current, as the grid then shows.
#include "reportlayout.h"

class QPrinter;
class QWidget;

namespace qm {

class RecordQuery;

// The rows of a query as the report walks them (shown texts: dates in the locale's form).
ReportRows queryRows(RecordQuery *query);

// A4 portrait with 10 mm margins, the report title as the job's name.
void prepareReportPrinter(QPrinter &printer, ReportKind kind);
// Lays the report out onto the printer, honouring a page range chosen in its dialog.
// Returns the number of pages of the report.
int printReport(ReportKind kind, RecordQuery *query, QPrinter *printer);
// Writes the report to a PDF file. Returns the number of pages.
int writeReportPdf(ReportKind kind, RecordQuery *query, const QString &path);

// Shows the report in a maximised print preview (ReportPreviewWindow) titled with the
// report title, modal, until the user closes it. Its objectName is the report form's name.
void previewReport(ReportKind kind, RecordQuery *query, QWidget *parent);

} // namespace qm
