/*
 * Geometry and pixel work for laying handwritten glyphs into text lines on the pad. GlyphBox grows
 * with each ink point. place turns the box into a cut-out, a 32-high cell at the text cursor and
 * the next cursor position, wrapping past the right limit. space and newLine move the cursor
 * relative to the last cell placed. andStretch resamples the cut-out into the cell.
 */
#include "glyphrules.h"

#include <algorithm>
#include <vector>

namespace qm::note {

void GlyphBox::include(QPoint p)
{
    // The first point sets both corners; later points only widen the box.
    if (empty) {
        x1 = x2 = p.x();
        y1 = y2 = p.y();
        empty = false;
        return;
    }
    x1 = std::min(x1, p.x());
    y1 = std::min(y1, p.y());
    x2 = std::max(x2, p.x());
    y2 = std::max(y2, p.y());
}

// Only the height decides: corner-inclusive heights 0 to 3 are flat.
bool isFlat(int, int h) { return h < kFlatHeight; }

int cellWidth(int w, int h)
{
    if (isFlat(w, h))
        return kGlyphHeight;
    // Worked in integer steps: w 50, h 20 gives 5000 / 20 = 250, then 250 * 32 / 100 = 80. A
    // vertical stroke with w 0 would give 0 and gets 1.
    return std::max(1, ((w * 100) / h) * kGlyphHeight / 100);
}

namespace {
// A flat glyph is cut out as a square around its middle, at least as big as the cell,
// so a short dash or a dot keeps its size instead of being blown up.
Span flatSource(const GlyphBox &b)
{
    // The smallest side is 22 + 10 = 32, the cell size, so a dot is copied 1:1; a dash 40 wide
    // gets a 50 square and is shrunk to 32.
    const int side = std::max(b.width(), kGlyphHeight - 2 * kCutMargin) + 2 * kCutMargin;
    // Rounds the midpoint of the inclusive corners up.
    const int midX = (b.x1 + b.x2 + 1) / 2;
    const int midY = (b.y1 + b.y2 + 1) / 2;
    Span s;
    s.left = midX - side / 2;
    s.top = midY - side / 2;
    s.right = s.left + side;
    s.bottom = s.top + side;
    return s;
}
} // namespace

Placement place(const GlyphBox &box, TextCursor c)
{
    Placement p;
    if (isFlat(box.width(), box.height()))
        p.source = flatSource(box);
    else
        p.source = {box.x1 - kCutMargin, box.y1 - kCutMargin, box.x2 + kCutMargin, box.y2 + kCutMargin};
    // The cell is always 32 high; only its width follows the glyph's proportions.
    const int d = cellWidth(box.width(), box.height());
    p.destination = {c.x, c.y, c.x + d, c.y + kGlyphHeight};
    p.next.x = p.destination.right + kGlyphGap;
    p.next.y = c.y;
    // The wrap is decided after placing, so the glyph that crosses 991 stays on this line and the
    // next one starts 10 below its bottom.
    if (p.destination.right > kRightLimit) {
        p.next.x = kLineLeft;
        p.next.y = p.destination.bottom + kLineGap;
    }
    return p;
}

TextCursor space(TextCursor c, const Span &lastGlyph)
{
    c.x += kSpaceAdvance;
    // Before any glyph is placed, lastGlyph is the zero span, so a wrap goes to y 10.
    if (c.x > kRightLimit)
        return newLine(lastGlyph);
    return c;
}

TextCursor newLine(const Span &lastGlyph) { return {kLineLeft, lastGlyph.bottom + kLineGap}; }

namespace {
// For each target index the first and one-past-last source index it covers.
std::vector<std::pair<int, int>> spans(int srcLen, int dstLen)
{
    std::vector<std::pair<int, int>> out(static_cast<size_t>(dstLen));
    for (int i = 0; i < dstLen; ++i) {
        // For example, srcLen 10 and dstLen 4 give 0–2, 2–5, 5–7 and 7–10. Growing from 2 to 4
        // makes b equal a at times, and a + 1 then repeats one pixel. The products use long long
        // so large sizes cannot overflow int.
        const int a = static_cast<int>(static_cast<long long>(i) * srcLen / dstLen);
        const int b = static_cast<int>(static_cast<long long>(i + 1) * srcLen / dstLen);
        out[static_cast<size_t>(i)] = {a, std::max(b, a + 1)};
    }
    return out;
}
} // namespace

QImage andStretch(const QImage &img, const Span &src, int dstW, int dstH)
{
    // Negative sizes become 0, and a zero-sized image comes back null.
    QImage out(std::max(dstW, 0), std::max(dstH, 0), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    out.fill(Qt::white);
    if (src.width() <= 0 || src.height() <= 0)
        return out;
    // RGB32 lets every scan line be read as QRgb values.
    const QImage in = img.convertToFormat(QImage::Format_RGB32);
    const auto cols = spans(src.width(), dstW);
    const auto rows = spans(src.height(), dstH);
    for (int j = 0; j < dstH; ++j) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(j));
        const auto [r0, r1] = rows[static_cast<size_t>(j)];
        for (int i = 0; i < dstW; ++i) {
            const auto [c0, c1] = cols[static_cast<size_t>(i)];
            // Starts as white; each covered source pixel inside the image can only darken it, and
            // pixels outside are skipped.
            QRgb v = 0xffffffffu;
            for (int y = src.top + r0; y < src.top + r1; ++y) {
                if (y < 0 || y >= in.height())
                    continue;
                const auto *s = reinterpret_cast<const QRgb *>(in.constScanLine(y));
                for (int x = src.left + c0; x < src.left + c1; ++x) {
                    if (x >= 0 && x < in.width())
                        v &= s[x];
                }
            }
            // The AND may have cleared the alpha bits, so the result is made opaque again.
            line[i] = v | 0xff000000u;
        }
    }
    return out;
}

} // namespace qm::note
