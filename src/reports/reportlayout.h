#pragma once
// The report layout engine: five fixed layouts as tables of elements, laid out band by
// band on A4 pages and painted onto any paged device (the preview, a printer, a PDF).
//
// A layout is one detail band of a fixed height, printed once per row from the first row
// to the last. Element positions are millimetres from the band's top-left corner. A band
// that does not fit on the rest of a page starts a new page; no rows give one blank page.
// Data fields print their text on one line, as wide as the text; content boxes wrap it
// inside a fixed rectangle and leave out what does not fit.
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QPointF>
#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;

namespace qm {

enum class ReportKind { Plan, Memo, Diary, Linkman, Mail };

struct ReportElement {
    enum Kind { Caption, Field, Box, Rule };
    Kind kind;
    QString text; // the caption's text, or the column a field or box prints
    double left, top; // mm from the band's corner
    double width = 0, height = 0; // boxes; a rule's length is its width
    QString family = QStringLiteral("Arial");
    double points = 10;
    bool bold = false;
};

struct ReportLayout {
    QString form; // objectName of the report form
    QString title; // caption of the preview and name of the print job
    double bandHeight; // mm
    QList<ReportElement> elements;
};

const ReportLayout &reportLayout(ReportKind kind);

// The page: A4 portrait with 10 mm margins on every side.
constexpr double kPageWidthMm = 210, kPageHeightMm = 297, kMarginMm = 10;
constexpr double kPrintableWidthMm = kPageWidthMm - 2 * kMarginMm;
constexpr double kPrintableHeightMm = kPageHeightMm - 2 * kMarginMm;

// How many bands fit on one page (at least one).
int bandsPerPage(double bandHeightMm);
// Pages a report of rowCount rows takes (one for no rows).
int pageCount(int rowCount, double bandHeightMm);

// The rows a report walks: from the first to the last, in the query's order.
struct ReportRows {
    std::function<void()> first;
    std::function<bool()> atEnd;
    std::function<void()> next;
    std::function<QString(const QString &column)> text;
};

// The family the report fonts map to on this platform ("Arial" -> a metric-compatible
// font, "宋体" -> the CJK font the project installs). Installed once as font substitutions.
void installReportFonts();
QFont reportFont(const ReportElement &element);

// A report laid out for a device of one resolution: what each page shows and where, in
// the device's pixels, to be painted without further layout. Laying out reads the rows
// and wraps the boxes' texts; it touches no device, so it runs on any thread.
struct LaidOutText {
    int font; // index into LaidOutReport::fonts
    QPointF at; // the text's baseline start
    QString text;
};
struct LaidOutPage {
    QList<LaidOutText> texts;
    QList<QLineF> rules;
};
struct LaidOutReport {
    QList<QFont> fonts;
    double rulePenWidth = 0;
    int pageCount = 1; // pages of the whole report
    int firstPage = 1; // the number of pages.first()
    QList<LaidOutPage> pages; // the pages in [fromPage, toPage] only
};
// metrics gives the resolution (a QImage with the device's dots per metre will do).
LaidOutReport layOutReport(const ReportLayout &layout, ReportRows &rows, const QPaintDevice *metrics, int fromPage = 0,
    int toPage = 0);
// Paints a laid-out report, a device page for each of its pages.
void paintReport(const LaidOutReport &report, QPainter &painter, QPagedPaintDevice &device);
// Paints one of its pages (an index into report.pages) where the painter stands.
void paintLaidOutPage(const LaidOutReport &report, qsizetype index, QPainter &painter);
// The first row (0-based) printed on a page (1-based): every page holds the same number of
// bands, so any page can be laid out from its own rows alone.
int firstRowOfPage(int page, double bandHeightMm);

// Lays out the rows onto the device, page after page. Pages outside [fromPage, toPage]
// (1-based; 0 means no limit) are walked but not painted. Returns the pages laid out.
int renderReport(const ReportLayout &layout, ReportRows &rows, QPainter &painter, QPagedPaintDevice &device,
    int fromPage = 0, int toPage = 0);

// A4 portrait with 10 mm margins. Reports paint from the paper's corner (a printer in
// full-page mode, a PDF without margins) and keep the margins themselves.
QPageLayout reportPageLayout();
// Writes the report to a PDF file. Returns the number of pages.
int writeReportPdf(const ReportLayout &layout, ReportRows &rows, const QString &path);

// The lines of text that fit in a box of the given size (mm) on the device, word-wrapped.
QStringList fittingLines(const QString &text, const QFont &font, double widthMm, double heightMm,
    const QPaintDevice *device);

} // namespace qm
