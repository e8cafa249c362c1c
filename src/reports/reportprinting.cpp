#include "reportprinting.h"
#include "recordquery.h"

#include "reportpreviewwindow.h"

#include <QPainter>
#include <QPrinter>

namespace qm {

namespace {

int paint(ReportKind kind, RecordQuery *query, QPagedPaintDevice &device, int fromPage, int toPage)
{
    ReportRows rows = queryRows(query);
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const int pages = renderReport(reportLayout(kind), rows, painter, device, fromPage, toPage);
    painter.end();
    return pages;
}

} // namespace

ReportRows queryRows(RecordQuery *query)
{
    // The report reads the rows by number rather than moving the grid through every one
    // of them; afterwards the last row is made current, as a walk would leave it.
    auto row = std::make_shared<int>(0);
    ReportRows rows;
    rows.first = [query, row] {
        query->first(); // settles a pending row first
        *row = 0;
    };
    rows.atEnd = [query, row] {
        if (*row < query->recordCount())
            return false;
        if (!query->isEmpty() && query->recNo() != query->recordCount() - 1)
            query->last();
        return true;
    };
    rows.next = [row] { ++*row; };
    rows.text = [query, row](const QString &column) {
        const int c = query->fieldIndex(column);
        return c < 0 ? QString() : query->displayAt(*row, c);
    };
    return rows;
}

void prepareReportPrinter(QPrinter &printer, ReportKind kind)
{
    printer.setPageLayout(reportPageLayout());
    printer.setFullPage(true);
    printer.setDocName(reportLayout(kind).title);
    printer.setCopyCount(1);
}

int printReport(ReportKind kind, RecordQuery *query, QPrinter *printer)
{
    const bool range = printer->printRange() == QPrinter::PageRange;
    return paint(kind, query, *printer, range ? printer->fromPage() : 0, range ? printer->toPage() : 0);
}

int writeReportPdf(ReportKind kind, RecordQuery *query, const QString &path)
{
    ReportRows rows = queryRows(query);
    return writeReportPdf(reportLayout(kind), rows, path);
}

void previewReport(ReportKind kind, RecordQuery *query, QWidget *parent)
{
    // The walk a layout makes, done once: the pages then read their own rows by number.
    walkForReport(query);
    ReportPreviewWindow preview(kind, query, parent);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}

} // namespace qm
