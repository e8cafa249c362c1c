#include "reportprinting.h"
#include "recordquery.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QtConcurrent>

namespace qm {

namespace {

constexpr int kFirstPreviewPages = 4;
constexpr int kRestOfPagesDelayMs = 100;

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

namespace {

// The texts of the rows as the report reads them, for a layout away from the query.
struct RowTexts {
    QStringList columns;
    QList<QStringList> rows;
};

RowTexts snapshot(const ReportLayout &layout, RecordQuery *query)
{
    RowTexts out;
    for (const ReportElement &e : layout.elements)
        if ((e.kind == ReportElement::Field || e.kind == ReportElement::Box) && !out.columns.contains(e.text))
            out.columns << e.text;
    ReportRows rows = queryRows(query);
    for (rows.first(); !rows.atEnd(); rows.next()) {
        QStringList texts;
        for (const QString &c : std::as_const(out.columns))
            texts << rows.text(c);
        out.rows << texts;
    }
    return out;
}

ReportRows rowsOf(const RowTexts &texts)
{
    auto row = std::make_shared<qsizetype>(0);
    ReportRows rows;
    rows.first = [row] { *row = 0; };
    rows.atEnd = [row, &texts] { return *row >= texts.rows.size(); };
    rows.next = [row] { ++*row; };
    rows.text = [row, &texts](const QString &column) {
        const qsizetype c = texts.columns.indexOf(column);
        return c < 0 ? QString() : texts.rows[*row][c];
    };
    return rows;
}

// Lays the report out for a device of the printer's resolution, on any thread.
LaidOutReport layOut(const ReportLayout &layout, const RowTexts &texts, QSize dpi, int toPage = 0)
{
    QImage metrics(1, 1, QImage::Format_Mono);
    metrics.setDotsPerMeterX(qRound(dpi.width() / 0.0254));
    metrics.setDotsPerMeterY(qRound(dpi.height() / 0.0254));
    ReportRows rows = rowsOf(texts);
    return layOutReport(layout, rows, &metrics, 0, toPage);
}

// The pages of a print range chosen in the printer's dialog, or all of them.
LaidOutReport pagesToPrint(LaidOutReport report, const QPrinter &printer)
{
    if (printer.printRange() == QPrinter::PageRange) {
        const int from = std::max(1, printer.fromPage()), to = std::min(int(report.pages.size()), printer.toPage());
        report.pages = from <= to ? report.pages.mid(from - 1, to - from + 1) : QList<LaidOutPage>();
    }
    return report;
}

} // namespace

void previewReport(ReportKind kind, RecordQuery *query, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    prepareReportPrinter(printer, kind);
    const ReportLayout &layout = reportLayout(kind);
    // The rows are read here, where the query lives; the whole report is laid out on a
    // worker while the preview shows its first pages, which are laid out at once.
    const auto texts = std::make_shared<const RowTexts>(snapshot(layout, query));
    const QSize dpi(printer.logicalDpiX(), printer.logicalDpiY());
    QFutureWatcher<LaidOutReport> whole;
    whole.setFuture(QtConcurrent::run([&layout, texts, dpi] { return layOut(layout, *texts, dpi); }));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(layout.form);
    preview.setWindowTitle(layout.title);
    // The first paint shows the first pages at once; every later one (the whole report,
    // printing from the preview) paints the laid-out report.
    bool firstShown = false;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *p) {
        if (p->logicalDpiX() != dpi.width() || p->logicalDpiY() != dpi.height()) {
            printReport(kind, query, p); // laid out for another resolution
            return;
        }
        QPainter painter;
        if (!painter.begin(p))
            return;
        if (!firstShown) {
            firstShown = true;
            paintReport(layOut(layout, *texts, dpi, kFirstPreviewPages), painter, *p);
        } else {
            paintReport(pagesToPrint(whole.result(), *p), painter, *p);
        }
        painter.end();
    });
    // The rest of the pages follow once they are laid out and the first ones are on screen.
    QObject::connect(&whole, &QFutureWatcher<LaidOutReport>::finished, &preview, [&] {
        if (whole.result().pageCount <= kFirstPreviewPages)
            return;
        QTimer::singleShot(kRestOfPagesDelayMs, &preview, [&preview] {
            if (auto *widget = preview.findChild<QPrintPreviewWidget *>())
                widget->updatePreview();
        });
    });
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
    whole.waitForFinished();
}

} // namespace qm
