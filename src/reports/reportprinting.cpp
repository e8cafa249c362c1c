#include "reportprinting.h"
#include "recordquery.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

namespace qm {

namespace {

constexpr int kFirstPreviewPages = 4;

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
    QPrinter printer(QPrinter::HighResolution);
    prepareReportPrinter(printer, kind);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(reportLayout(kind).form);
    preview.setWindowTitle(reportLayout(kind).title);
    // The preview opens with its first pages and then receives the rest: a long report
    // is laid out in full only once the window is up.
    int lastPage = kFirstPreviewPages;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *p) {
        if (p != &printer || lastPage == 0) {
            printReport(kind, query, p);
            return;
        }
        const int pages = paint(kind, query, *p, 0, lastPage);
        lastPage = 0;
        if (pages > kFirstPreviewPages)
            QTimer::singleShot(150, &preview, [&preview] {
                if (auto *widget = preview.findChild<QPrintPreviewWidget *>())
                    widget->updatePreview();
            });
    });
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}

} // namespace qm
