/*
 * Serves a report over a RecordQuery one page at a time. rowsOfPage gives a page's slice of the
 * query as ReportRows, layOutPage lays out that slice alone, and previewPage keeps up to 24
 * laid-out pages for the preview, dropping the least recently used. renderPage paints a cached
 * page into an image, while print lays out each page again at the printer's resolution. The cache
 * is not refreshed by itself, so invalidate is needed after the rows change.
 */
#include "reportpages.h"
#include "recordquery.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>

namespace qm {

namespace {

constexpr int kLayoutDpi = 1200; // a high-resolution printer's, as the pages print
constexpr qsizetype kLaidOutKept = 24; // a screenful at the smallest zoom, and some

// A 1×1 image whose only use is to carry a resolution for font metrics: 1200 dpi gives 1200 /
// 0.0254 ≈ 47244 dots per metre.
QImage metricsOf(int dpi)
{
    QImage image(1, 1, QImage::Format_Mono);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

} // namespace

// layout_ points into the map that reportLayout keeps as a static.
ReportPages::ReportPages(ReportKind kind, RecordQuery *query)
    : layout_(&reportLayout(kind)), query_(query), metrics_(metricsOf(kLayoutDpi))
{
}

int ReportPages::pageCount() const { return qm::pageCount(query_->recordCount(), layout_->bandHeight); }

// The cursor lives in a shared int so the copied closures move together; they capture this, so the
// rows must not outlive the object. Page 2 of a memo, one band a page, reads row 1 only.
ReportRows ReportPages::rowsOfPage(int page) const
{
    // The page's rows by number; the current row stays where the walk left it.
    const int first = firstRowOfPage(page, layout_->bandHeight);
    const int end = first + bandsPerPage(layout_->bandHeight);
    auto row = std::make_shared<int>(first);
    ReportRows rows;
    rows.first = [row, first] { *row = first; };
    // The page ends after its band count or at the query's last record, whichever comes first.
    rows.atEnd = [this, row, end] { return *row >= end || *row >= query_->recordCount(); };
    rows.next = [row] { ++*row; };
    rows.text = [this, row](const QString &column) {
        const int c = query_->fieldIndex(column);
        // A column the query does not have prints as empty text.
        return c < 0 ? QString() : query_->displayAt(*row, c);
    };
    return rows;
}

LaidOutReport ReportPages::layOutPage(int page, const QPaintDevice *metrics) const
{
    ReportRows rows = rowsOfPage(page);
    // Walked alone, the slice is page 1 of its own walk, so firstPage and pageCount are set back
    // to the real numbers.
    LaidOutReport out = layOutReport(*layout_, rows, metrics);
    out.firstPage = page;
    out.pageCount = pageCount();
    return out;
}

const LaidOutReport &ReportPages::previewPage(int page) const
{
    // The page moves to the end of recent_, so the front always holds the least recently used
    // page.
    recent_.removeOne(page);
    recent_.append(page);
    auto it = laidOut_.find(page);
    if (it == laidOut_.end())
        it = laidOut_.insert(page, layOutPage(page, &metrics_));
    // The page just used is last in recent_, so it is never the one evicted here.
    while (recent_.size() > kLaidOutKept)
        laidOut_.remove(recent_.takeFirst());
    return *it;
}

QImage ReportPages::renderPage(int page, QSize pixels, qreal dpr) const
{
    const LaidOutReport &report = previewPage(page);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // The image takes the layout's resolution, so that point sizes mean what they meant
    // there; the painter then scales the page down to the image.
    image.setDotsPerMeterX(metrics_.dotsPerMeterX());
    image.setDotsPerMeterY(metrics_.dotsPerMeterY());
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The page's width in layout pixels, 210 mm at 1200 dpi ≈ 9921; an image 794 pixels wide
    // scales by about 0.08, and both axes use that factor so the page keeps its proportions.
    const double pageWidth = kPageWidthMm * kLayoutDpi / 25.4;
    painter.scale(pixels.width() / pageWidth, pixels.width() / pageWidth);
    // A page past the last row has no content and stays white.
    if (!report.pages.isEmpty())
        paintLaidOutPage(report, 0, painter);
    painter.end();
    image.setDevicePixelRatio(dpr);
    return image;
}

void ReportPages::invalidate()
{
    laidOut_.clear();
    recent_.clear();
}

int ReportPages::print(QPrinter *printer, const std::function<bool(int, int)> &progress) const
{
    const int count = pageCount();
    QList<int> wanted;
    // Without a PageRange print range, or with no ranges given, every page is wanted.
    const QPageRanges ranges = printer->pageRanges();
    for (int p = 1; p <= count; ++p)
        if (printer->printRange() != QPrinter::PageRange || ranges.isEmpty() || ranges.contains(p))
            wanted << p;
    // Copies the printer cannot make itself (a PDF file) are printed here.
    const int copies = printer->supportsMultipleCopies() ? 1 : std::max(1, printer->copyCount());
    QList<int> pages;
    // Collated copies repeat the whole run (1 2 1 2); otherwise each page is repeated in place (1
    // 1 2 2).
    for (int c = 0; c < copies && printer->collateCopies(); ++c)
        pages += wanted;
    for (qsizetype i = 0; i < wanted.size() && !printer->collateCopies(); ++i)
        pages += QList<int>(copies, wanted[i]);
    QPainter painter;
    if (!painter.begin(printer))
        return -1;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer->newPage();
        // Each printed page is laid out for the printer's own resolution and is not cached.
        const LaidOutReport report = layOutPage(pages[i], printer);
        if (!report.pages.isEmpty())
            paintLaidOutPage(report, 0, painter);
        if (progress && !progress(int(i + 1), int(pages.size()))) {
            printer->abort();
            painter.end();
            // A cancelled job leaves no half-written file behind.
            if (!printer->outputFileName().isEmpty())
                QFile::remove(printer->outputFileName());
            return -1;
        }
    }
    painter.end();
    return int(pages.size());
}

void walkForReport(RecordQuery *query)
{
    query->first(); // settles a pending row first
    if (!query->isEmpty())
        query->last();
}

} // namespace qm
