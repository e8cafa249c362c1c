/*
 * Builds the five report layouts as element tables and turns rows into positioned text and rules
 * for a device of one resolution. layOutReport walks the rows band by band, using bandsPerPage to
 * count pages, and records each text's font index and baseline in device pixels; fittingLines
 * wraps the content boxes. paintLaidOutPage and paintReport then replay that record on a painter
 * without measuring again, and renderReport and writeReportPdf chain the two steps. Positions
 * already include the 10 mm margin, so the target device must paint from the paper's corner, as
 * writeReportPdf sets up.
 */
#include "reportlayout.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace qm {

namespace {

using E = ReportElement;
// The family of the diary's date field and its feel caption; installReportFonts maps it to a
// substitute family.
const QString kSong = QStringLiteral("宋体");

// Captions print their own text in 12 point bold Arial, unlike the element defaults of 10 point
// regular.
E caption(const QString &text, double left, double top)
{
    return {E::Caption, text, left, top, 0, 0, QStringLiteral("Arial"), 12, true};
}
// A field names a column and keeps the default font; its width and height stay 0 because it prints
// on one line, as wide as its text.
E field(const QString &column, double left, double top) { return {E::Field, column, left, top}; }
// A box's width and height bound the wrapped text; fittingLines leaves out the lines that pass its
// height.
E box(const QString &column, double left, double top, double width, double height)
{
    return {E::Box, column, left, top, width, height};
}

// Each kind gets a form name, a translated title, a band height in millimetres and its elements;
// the 47.4 mm linkman band puts five records on a page, and each 276 mm band takes a page of its
// own.
std::map<ReportKind, ReportLayout> makeLayouts()
{
    // The title-like fields are built here and then adjusted, since field() takes no font
    // arguments.
    E planName = field(QStringLiteral("NAME"), 87.3, 5.3);
    planName.points = 14, planName.bold = true;
    E memoTitle = field(QStringLiteral("TITLE"), 85.2, 3.2);
    memoTitle.points = 14, memoTitle.bold = true;
    E diaryDate = field(QStringLiteral("DATE"), 89.4, 5.3);
    diaryDate.family = kSong, diaryDate.points = 14, diaryDate.bold = true;
    E feel = caption(QCoreApplication::translate("qm", "Feel"), 6.9, 16.9);
    feel.family = kSong;
    return {
        {ReportKind::Plan,
            {QStringLiteral("TplanPrintFrm"), QCoreApplication::translate("qm", "Print plan"), 276.0,
                {planName, caption(QCoreApplication::translate("qm", "Make date"), 6.9, 19.1),
                    field(QStringLiteral("FROMDATE"), 37.8, 18.8),
                    caption(QCoreApplication::translate("qm", "Realize date"), 7.1, 29.6),
                    field(QStringLiteral("TODATE"), 37.8, 29.6),
                    caption(QCoreApplication::translate("qm", "Author"), 7.1, 40.5),
                    field(QStringLiteral("AUTHOR"), 37.8, 40.7),
                    caption(QCoreApplication::translate("qm", "Content"), 7.1, 57.1),
                    box(QStringLiteral("CONTENT"), 7.1, 65.6, 179.1, 207.7)}}},
        {ReportKind::Memo,
            {QStringLiteral("TmemoPrintFrm"), QCoreApplication::translate("qm", "Print memo"), 276.0,
                {memoTitle, caption(QCoreApplication::translate("qm", "Date"), 6.9, 14.8),
                    field(QStringLiteral("DATE"), 25.1, 14.6),
                    caption(QCoreApplication::translate("qm", "Content"), 7.1, 27.5),
                    box(QStringLiteral("CONTENT"), 8.2, 36.0, 178.1, 237.3)}}},
        {ReportKind::Diary,
            {QStringLiteral("TdiaryPrintFrm"), QCoreApplication::translate("qm", "Print diary"), 276.0,
                {diaryDate, feel, field(QStringLiteral("HEART"), 37.8, 16.7),
                    box(QStringLiteral("CONTENT"), 6.3, 29.6, 179.9, 243.7)}}},
        {ReportKind::Linkman,
            {QStringLiteral("TlinkmanPrintFrm"), QCoreApplication::translate("qm", "Print linkman"), 47.4,
                {caption(QCoreApplication::translate("qm", "Name"), 7.1, 3.7), field(QStringLiteral("NAME"), 34.4, 4.2),
                    caption(QCoreApplication::translate("qm", "Telephone"), 7.4, 11.9),
                    field(QStringLiteral("TEL"), 34.4, 12.4),
                    caption(QCoreApplication::translate("qm", "Address"), 7.4, 20.4),
                    field(QStringLiteral("ADDR"), 34.4, 20.9),
                    caption(QCoreApplication::translate("qm", "Company"), 7.4, 28.8),
                    field(QStringLiteral("COMPANY"), 34.4, 29.4),
                    caption(QCoreApplication::translate("qm", "eMail"), 109.0, 5.8),
                    field(QStringLiteral("EMAIL"), 126.5, 6.3),
                    caption(QCoreApplication::translate("qm", "ICQ"), 109.3, 14.0),
                    field(QStringLiteral("QQ"), 126.5, 14.6),
                    caption(QCoreApplication::translate("qm", "Fax"), 109.3, 22.5),
                    field(QStringLiteral("FAX"), 126.5, 23.0),
                    caption(QCoreApplication::translate("qm", "Kind"), 109.3, 31.0),
                    field(QStringLiteral("KIND"), 126.5, 31.5), {E::Rule, QString(), 6.3, 41.4, 178.1, 0}}}},
        {ReportKind::Mail,
            {QStringLiteral("TmailPrintFrm"), QCoreApplication::translate("qm", "Print mails"), 276.0,
                // The header block: one field a line, so that no address runs into a label.
                {caption(QCoreApplication::translate("qm", "From", "a mail's sender"), 6.9, 8.5),
                    field(QStringLiteral("FROM"), 37.8, 8.2),
                    caption(QCoreApplication::translate("qm", "Date"), 6.9, 16.9),
                    field(QStringLiteral("DATE"), 37.8, 16.7),
                    caption(QCoreApplication::translate("qm", "CC"), 6.9, 25.4),
                    field(QStringLiteral("CC"), 37.8, 25.1),
                    caption(QCoreApplication::translate("qm", "Subject"), 6.9, 33.8),
                    field(QStringLiteral("SUBJECT"), 37.8, 33.6), {E::Rule, QString(), 6.3, 41.0, 178.1, 0},
                    box(QStringLiteral("CONTENT"), 6.3, 44.0, 178.1, 229.3)}}},
    };
}

// One line of a data field: line breaks in the column's text become spaces.
QString oneLine(QString text)
{
    // CRLF is replaced first so it gives one space, not two: "a\r\nb" becomes "a b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace

// The map is built on the first call, as a static initialised once, so the titles and captions are
// translated into the language in use at that moment; at() throws std::out_of_range for a kind
// with no entry.
const ReportLayout &reportLayout(ReportKind kind)
{
    static const std::map<ReportKind, ReportLayout> layouts = makeLayouts();
    return layouts.at(kind);
}

// The printable height is 277 mm: a 276 mm band gives 1, the 47.4 mm band gives floor(5.84) = 5,
// and a band taller than the page still gets one slot so that paging moves on.
int bandsPerPage(double bandHeightMm)
{
    // A hair of tolerance so that a band exactly as high as the page still fits.
    return std::max(1, int(std::floor(kPrintableHeightMm / bandHeightMm + 1e-9)));
}

// Rounds up: 12 rows at 5 bands a page give (12 + 4) / 5 = 3 pages.
int pageCount(int rowCount, double bandHeightMm)
{
    // No rows still make one blank page, matching layOutReport, whose page counter starts at 1.
    if (rowCount <= 0)
        return 1;
    const int per = bandsPerPage(bandHeightMm);
    return (rowCount + per - 1) / per;
}

// The substitutions are inserted once per process, by a static initialised from a lambda; later
// calls do nothing.
void installReportFonts()
{
    static const bool installed = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(kSong, QStringLiteral("WenQuanYi Micro Hei"));
        return true;
    }();
    (void)installed;
}

// Each call makes sure the substitutions exist before the family is resolved.
QFont reportFont(const ReportElement &element)
{
    installReportFonts();
    QFont f(element.family);
    f.setPointSizeF(element.points);
    f.setBold(element.bold);
    // Shapes and widths as designed, not snapped to the device's pixel grid.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Works in device pixels: widthMm and heightMm are converted with the device's logical DPI, so a
// box holds the same lines on any device of that resolution.
QStringList fittingLines(const QString &text, const QFont &font, double widthMm, double heightMm,
    const QPaintDevice *device)
{
    QString t = text;
    // Line breaks become QChar::LineSeparator, which QTextLayout breaks at inside one paragraph;
    // CRLF goes first so it makes one break, not two.
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    t.replace(QLatin1Char('\r'), QChar::LineSeparator);
    const double pxPerMm = device->logicalDpiX() / 25.4;
    const double width = widthMm * pxPerMm, height = heightMm * device->logicalDpiY() / 25.4;
    // The layout measures with the device's resolution, so the wrapping matches what is painted
    // there.
    QTextLayout layout(t, font, const_cast<QPaintDevice *>(device));
    QTextOption option;
    // A word wider than the box is broken anywhere instead of running past its right edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    QStringList lines;
    // Lines advance by the font's line spacing, the same step layOutReport uses for the baselines,
    // so the height test agrees with where lines are painted.
    const double spacing = QFontMetricsF(font, const_cast<QPaintDevice *>(device)).lineSpacing();
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The 0.01 px slack keeps a line whose bottom lands on the box's edge after rounding.
        if (y + line.height() > height + 0.01)
            break; // the rest does not fit; the box does not grow
        QString s = t.mid(line.textStart(), line.textLength());
        // Each line's slice still holds the break or space it ended on; trimming it leaves only
        // the visible text.
        while (!s.isEmpty() && (s.back() == QChar::LineSeparator || s.back().isSpace()))
            s.chop(1);
        lines << s;
        y += spacing;
    }
    layout.endLayout();
    return lines;
}

// Every row is walked, so pageCount covers the whole report, but only pages in [fromPage, toPage]
// get content; 0 or less on either side removes that bound.
LaidOutReport layOutReport(const ReportLayout &layout, ReportRows &rows, const QPaintDevice *metrics, int fromPage,
    int toPage)
{
    // Painting starts at the paper's corner: the margins are added here, in millimetres,
    // because a device's own margins are kept in whole points.
    auto *device = const_cast<QPaintDevice *>(metrics);
    // Device pixels per millimetre: at 1200 dpi about 47.24, so a field 34.4 mm into the band
    // lands at (10 + 34.4) × 47.24 ≈ 2097.6 px.
    const double pxX = device->logicalDpiX() / 25.4, pxY = device->logicalDpiY() / 25.4;
    LaidOutReport out;
    out.firstPage = std::max(1, fromPage);
    // Rules are 0.2 mm thick at any resolution.
    out.rulePenWidth = 0.2 * pxY;
    // Font metrics are taken once per element, not per row; font is the element's index into
    // out.fonts, which gets one entry per element.
    struct Prepared {
        const ReportElement *element;
        int font;
        double ascent, spacing;
    };
    QList<Prepared> prepared;
    for (const ReportElement &e : layout.elements) {
        const QFont f = reportFont(e);
        const QFontMetricsF m(f, device);
        prepared.append({&e, int(out.fonts.size()), m.ascent(), m.lineSpacing()});
        out.fonts.append(f);
    }
    // Elements of one font one after the other: a font change is the costly part of a
    // text on a PDF or a preview page.
    std::stable_sort(prepared.begin(), prepared.end(), [](const Prepared &a, const Prepared &b) {
        // stable_sort keeps the table's order among elements of the same font, and that is also
        // the order in which their texts are painted.
        return std::tie(a.element->family, a.element->points, a.element->bold)
            < std::tie(b.element->family, b.element->points, b.element->bold);
    });
    const int per = bandsPerPage(layout.bandHeight);
    auto wanted = [&](int page) { return (fromPage <= 0 || page >= fromPage) && (toPage <= 0 || page <= toPage); };
    // page is 1-based and onPage counts the bands already placed on it; a page is only opened when
    // a row needs it, so with no rows page stays at 1.
    int page = 1, onPage = 0;
    rows.first();
    while (!rows.atEnd()) {
        // The page advances before a band is placed: with 5 bands a page, rows 0 to 4 go to page 1
        // and row 5 opens page 2.
        if (onPage == per) {
            ++page;
            onPage = 0;
        }
        if (wanted(page)) {
            // A page entry is opened at each page's first band; the empty-list test also covers
            // the first wanted band.
            if (onPage == 0 || out.pages.isEmpty())
                out.pages.append(LaidOutPage());
            LaidOutPage &p = out.pages.last();
            // Bands stack down from the top of the printable area, one bandHeight each.
            const double bandTop = onPage * layout.bandHeight;
            for (const Prepared &pr : std::as_const(prepared)) {
                const ReportElement &e = *pr.element;
                const double x = (kMarginMm + e.left) * pxX, y = (kMarginMm + bandTop + e.top) * pxY;
                if (e.kind == ReportElement::Rule) {
                    p.rules.append(QLineF(x, y, x + e.width * pxX, y));
                } else if (e.kind == ReportElement::Box) {
                    const QStringList lines
                        = fittingLines(rows.text(e.text), out.fonts[pr.font], e.width, e.height, device);
                    for (int i = 0; i < lines.size(); ++i)
                        p.texts.append({pr.font, QPointF(x, y + pr.ascent + i * pr.spacing), lines[i]});
                } else {
                    // Captions print their fixed text; fields read the row's column and print it
                    // on one line.
                    const QString text = e.kind == ReportElement::Caption ? e.text : oneLine(rows.text(e.text));
                    // An empty field adds nothing to the page.
                    if (!text.isEmpty())
                        p.texts.append({pr.font, QPointF(x, y + pr.ascent), text});
                }
            }
        }
        // Rows on unwanted pages still advance the band counter, so the later pages keep their
        // numbers.
        ++onPage;
        rows.next();
    }
    // The last page number reached, which is the whole report's page count even when fewer pages
    // were laid out.
    out.pageCount = page;
    return out;
}

// Texts come first, in their recorded order, and the painter's font changes only when the index
// does; the rules follow with the recorded pen width. index must name an entry of report.pages.
void paintLaidOutPage(const LaidOutReport &report, qsizetype index, QPainter &painter)
{
    // A page starts with its own state.
    painter.setPen(Qt::black);
    // -1 matches no font index, so the first text always sets its font.
    int current = -1;
    for (const LaidOutText &t : report.pages[index].texts) {
        if (t.font != current) {
            painter.setFont(report.fonts[t.font]);
            current = t.font;
        }
        painter.drawText(t.at, t.text);
    }
    painter.setPen(QPen(Qt::black, report.rulePenWidth));
    for (const QLineF &rule : report.pages[index].rules)
        painter.drawLine(rule);
}

// The painter must already be active on device; the first page needs no newPage, and each later
// one does.
void paintReport(const LaidOutReport &report, QPainter &painter, QPagedPaintDevice &device)
{
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        paintLaidOutPage(report, i, painter);
    }
}

// Page 3 with 5 bands a page starts at row (3 − 1) × 5 = 10; a page of 0 or less counts as page 1.
int firstRowOfPage(int page, double bandHeightMm) { return (std::max(1, page) - 1) * bandsPerPage(bandHeightMm); }

int renderReport(const ReportLayout &layout, ReportRows &rows, QPainter &painter, QPagedPaintDevice &device,
    int fromPage, int toPage)
{
    // Laid out against the target device itself, so the measurements match its resolution; the
    // report's total page count is returned.
    const LaidOutReport report = layOutReport(layout, rows, &device, fromPage, toPage);
    paintReport(report, painter, device);
    return report.pageCount;
}

QPageLayout reportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
}

// Returns 0 when the painter cannot begin on the file.
int writeReportPdf(const ReportLayout &layout, ReportRows &rows, const QString &path)
{
    QPdfWriter writer(path);
    QPageLayout page = reportPageLayout();
    // The minimum margins are cleared first so that zero margins are accepted; layOutReport adds
    // the 10 mm itself.
    page.setMinimumMargins(QMarginsF());
    page.setMargins(QMarginsF()); // painted from the paper's corner
    writer.setPageLayout(page);
    writer.setTitle(layout.title);
    writer.setCreator(QStringLiteral("Quillmate"));
    QPainter painter;
    if (!painter.begin(&writer))
        return 0;
    const int pages = renderReport(layout, rows, painter, writer);
    painter.end();
    return pages;
}

} // namespace qm
