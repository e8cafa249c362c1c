#pragma once
// The pixel rules of the handwriting pad: where a finished glyph goes, how big it is,
// and how it is shrunk without washing out its one-pixel strokes.
#include <QImage>
#include <QPoint>

namespace qm::note {

constexpr int kPadWidth = 1021;
constexpr int kPadHeight = 689;
constexpr int kGlyphHeight = 32;
constexpr int kInkOffset = 32; // ink is laid this far below the pointer
constexpr int kCutMargin = 5; // around the glyph box when it is cut out
constexpr int kGlyphGap = 20; // between glyphs
constexpr int kSpaceAdvance = 30;
constexpr int kLineLeft = 10;
constexpr int kLineGap = 10; // from a line's last glyph to the next line
constexpr int kRightLimit = kPadWidth - 30; // 991
constexpr int kPauseMs = 600; // a pen at rest this long ends the glyph
constexpr int kFlatHeight = 4; // glyphs lower than this are dashes and dots

// Left/top inclusive, right/bottom exclusive, as a pixel span of the pad.
struct Span {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Span &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// The smallest box holding every ink point of a glyph (corners inclusive).
struct GlyphBox {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool empty = true;
    void include(QPoint p);
    int width() const { return x2 - x1; }
    int height() const { return y2 - y1; }
};

// Width of the 32-pixel-high cell: ((w * 100) div h) * 32 div 100, for every glyph at
// least kFlatHeight high, however wide. A lower one (a dash, a dot) has no height to scale
// by and gets a square cell; a cell is never narrower than 1 pixel, so a hair-thin
// vertical stroke still shows.
int cellWidth(int w, int h);
bool isFlat(int w, int h);

struct TextCursor {
    int x = kLineLeft, y = kLineLeft;
};

struct Placement {
    Span source; // the cut-out, box plus margin
    Span destination; // the cell at the text cursor
    TextCursor next; // where the following glyph goes
};

// Where a glyph with the given box goes when the text cursor is at c.
Placement place(const GlyphBox &box, TextCursor c);

// "Space": advance 30, wrapping beyond the right limit below the last glyph placed.
TextCursor space(TextCursor c, const Span &lastGlyph);
// "Enter": a new line below the last glyph placed.
TextCursor newLine(const Span &lastGlyph);

// Stretches the part of img inside src into a dstW x dstH picture. Where it shrinks,
// every source pixel that falls into one target pixel is combined with AND, so one
// dark pixel keeps the target dark; where it grows, pixels are repeated. Pixels of src
// outside img count as white.
QImage andStretch(const QImage &img, const Span &src, int dstW, int dstH);

} // namespace qm::note
