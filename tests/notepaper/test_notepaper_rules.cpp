/*
 * Tests the note pad's handwriting rules: how a written glyph's bounding box becomes a
 * 32-pixel-high cell at the text cursor, how the cursor moves and wraps, and how glyph images are
 * resized so no stroke pixel is lost. The pure functions cellWidth, place, space and andStretch
 * are checked through data rows. The NotePad tests drive penDown, move and penUp with explicit
 * times, then call placeGlyph or placeIfDue and inspect the cursor, the last placed span and the
 * pad image. Lines in these tests lie 42 apart, a 32-pixel cell plus 10 of spacing, and a 20-pixel
 * gap follows each glyph.
 */
#include "glyphrules.h"
#include "notepad.h"

#include <QPainter>
#include <QtTest>

using namespace qm::note;

namespace {
// The box runs from (x, y) to (x + w, y + h), so its size is exactly w by h; placement() relies on
// the default corner at 200,200 when it checks the source span.
GlyphBox boxOf(int w, int h, int x = 200, int y = 200)
{
    GlyphBox b;
    b.include({x, y});
    b.include({x + w, y + h});
    return b;
}

// Anything below mid-grey counts as ink.
bool isDark(QRgb c) { return qGray(c) < 128; }

int darkPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += isDark(img.pixel(x, y));
    return n;
}

// Writes one stroke: pen down at the first point, moves through the rest, pen up.
void stroke(NotePad &pad, const QList<QPoint> &points, const QDateTime &down, const QDateTime &up)
{
    pad.penDown(points.first(), down);
    for (const QPoint &p : points.mid(1))
        pad.move(p);
    pad.penUp(up);
}

// A fixed start time; the stroke tests give every time as an offset from it, so the real clock
// plays no part.
const QDateTime t0(QDate(2024, 5, 6), QTime(10, 0));
} // namespace

class TestGlyphRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // For heights of 4 and more the width is w * 32 / h, truncated, at least 1 and not capped:
    // 100x30 gives 3200 / 30 = 106, 100x4 gives 800, and 0x100 gives 0, raised to 1. Heights of 3
    // or less, a dot included, get a 32-wide square cell.
    void cellWidth_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("d");
        QTest::newRow("60x120") << 60 << 120 << 16;
        QTest::newRow("100x30") << 100 << 30 << 106;
        QTest::newRow("square") << 80 << 80 << 32;
        QTest::newRow("63x100") << 63 << 100 << 20;
        QTest::newRow("4:1 still scaled") << 120 << 30 << 128;
        QTest::newRow("flat dash") << 60 << 0 << 32;
        QTest::newRow("dot") << 0 << 0 << 32;
        QTest::newRow("one pixel high dash") << 100 << 1 << 32;
        QTest::newRow("hair-thin upright") << 0 << 100 << 1;
        QTest::newRow("5:1 scaled") << 150 << 30 << 160;
        QTest::newRow("4 high is scaled") << 100 << 4 << 800;
        QTest::newRow("3 high is a dash") << 60 << 3 << 32;
    }
    void cellWidth()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, d);
        QCOMPARE(qm::note::cellWidth(w, h), d);
    }

    // The source is the glyph box with a 5-pixel margin on each side (200 - 5 = 195). The
    // destination starts at the cursor, is cellWidth wide and 32 high, and the next cursor sits 20
    // past it. When the right edge passes 991 the cursor wraps to x 10 one line down: 980 + 20 =
    // 1000 wraps, while 971 + 20 = 991 does not.
    void placement_data()
    {
        QTest::addColumn<int>("cx");
        QTest::addColumn<int>("cy");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("destRight");
        QTest::addColumn<int>("nextX");
        QTest::addColumn<int>("nextY");
        QTest::newRow("60x120 at the start") << 10 << 10 << 60 << 120 << 26 << 46 << 10;
        QTest::newRow("100x30") << 100 << 52 << 100 << 30 << 206 << 226 << 52;
        QTest::newRow("20 wide at 980 wraps") << 980 << 10 << 63 << 100 << 1000 << 10 << 52;
        QTest::newRow("ends at 991 stays") << 971 << 10 << 63 << 100 << 991 << 1011 << 10;
    }
    void placement()
    {
        QFETCH(int, cx);
        QFETCH(int, cy);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, destRight);
        QFETCH(int, nextX);
        QFETCH(int, nextY);
        const Placement p = place(boxOf(w, h), TextCursor{cx, cy});
        QCOMPARE(p.source, (Span{195, 195, 200 + w + 5, 200 + h + 5}));
        QCOMPARE(p.destination, (Span{cx, cy, destRight, cy + 32}));
        QCOMPARE(p.next.x, nextX);
        QCOMPARE(p.next.y, nextY);
    }

    // Space moves the cursor 30 right unless that passes 991 (961 + 30 = 991 stays, 970 + 30 =
    // 1000 wraps). A wrapped line starts 10 below the last glyph's bottom, 84 + 10 = 94, or at 10
    // when that bottom is 0.
    void space_data()
    {
        QTest::addColumn<int>("cx");
        QTest::addColumn<int>("lastBottom");
        QTest::addColumn<int>("nextX");
        QTest::addColumn<int>("nextY");
        QTest::newRow("970 goes to a new line") << 970 << 84 << 10 << 94;
        QTest::newRow("961 stays at 991") << 961 << 84 << 991 << 52;
        QTest::newRow("before any glyph") << 980 << 0 << 10 << 10;
    }
    void space()
    {
        QFETCH(int, cx);
        QFETCH(int, lastBottom);
        QFETCH(int, nextX);
        QFETCH(int, nextY);
        const TextCursor c = qm::note::space(TextCursor{cx, 52}, Span{0, lastBottom - 32, 20, lastBottom});
        QCOMPARE(c.x, nextX);
        QCOMPARE(c.y, nextY);
    }

    // The new line is taken from the last glyph's bottom (42 + 10 = 52), so a second Enter lands
    // on the same line instead of adding a blank one, and Enter on an empty pad stays on the first
    // line.
    void enterTwiceStaysOnOneLine()
    {
        NotePad pad;
        pad.enter();
        QCOMPARE(pad.textCursor().y, 10);
        stroke(pad, {{100, 100}, {160, 220}}, t0, t0);
        pad.placeGlyph();
        pad.enter();
        pad.enter();
        QCOMPARE(pad.textCursor().x, 10);
        QCOMPARE(pad.textCursor().y, 52);
    }

    // Each 40x100 stroke gives a cell 12 wide and 32 high. The 16th line, at 640, ends at 672
    // inside kPadHeight; the 17th, at 682, would end past it.
    void sixteenLinesFitThePad()
    {
        NotePad pad;
        QList<int> lines;
        for (int i = 0; i < 17; ++i) {
            lines << pad.textCursor().y;
            // A full-height glyph, then the next line.
            stroke(pad, {{500, 300}, {540, 400}}, t0, t0);
            pad.placeGlyph();
            QCOMPARE(pad.lastGlyph().height(), 32);
            pad.enter();
        }
        QList<int> expected;
        for (int i = 0; i < 17; ++i)
            expected << 10 + 42 * i;
        QCOMPARE(lines, expected);
        QVERIFY(lines[15] == 640 && lines[15] + 32 <= kPadHeight);
        QVERIFY(lines[16] + 32 > kPadHeight);
    }

    // A destination pixel turns dark when any source pixel in its area is dark, so one-pixel lines
    // survive a 200-to-32 shrink. The cross gives 32 + 32 pixels, one of them shared at (8, 24).
    void andShrinkKeepsOnePixelStrokes()
    {
        QImage img(400, 400, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(150, 100, 150, 299); // upright, one pixel wide
        p.drawLine(100, 250, 299, 250); // across, one pixel high
        p.end();
        const Span src{100, 100, 300, 300};
        const QImage out = andStretch(img, src, 32, 32);
        QCOMPARE(out.size(), QSize(32, 32));
        // Column of 150 lands in 50*32/200 = 8; row 250 in 150*32/200 = 24.
        for (int y = 0; y < 32; ++y)
            QVERIFY2(isDark(out.pixel(8, y)), qPrintable(QString::number(y)));
        for (int x = 0; x < 32; ++x)
            QVERIFY2(isDark(out.pixel(x, 24)), qPrintable(QString::number(x)));
        QCOMPARE(darkPixels(out), 32 + 32 - 1);
        // Strokes between the rows and columns a sampling shrink would pick stay in their
        // cell too: every source pixel counts.
        QImage offGrid(400, 400, QImage::Format_RGB32);
        offGrid.fill(Qt::white);
        QPainter q(&offGrid);
        q.setPen(QPen(Qt::black, 1));
        // 153 maps to 53 * 32 / 200 = 8 and 254 to 154 * 32 / 200 = 24, the same cells as 150 and
        // 250.
        q.drawLine(153, 100, 153, 299);
        q.drawLine(100, 254, 299, 254);
        q.end();
        QCOMPARE(andStretch(offGrid, src, 32, 32), out);
    }

    // Growing a 4x4 source to 8x8 repeats each pixel as a 2x2 block. Picture pixel (0, 0) sits at
    // offset (2, 2) in a span starting at -2, so it fills destination pixels 4 and 5 in each
    // direction.
    void andStretchGrowsByRepeatingAndTreatsOutsideAsWhite()
    {
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setPixel(0, 0, qRgb(0, 0, 0));
        // Source sticks out of the picture on the top left: outside counts as white.
        const QImage out = andStretch(img, Span{-2, -2, 2, 2}, 8, 8);
        QCOMPARE(darkPixels(out), 4);
        QVERIFY(isDark(out.pixel(4, 4)) && isDark(out.pixel(5, 5)));
        QVERIFY(!isDark(out.pixel(3, 3)) && !isDark(out.pixel(6, 6)));
    }

    // The first stroke ends at 300 ms and the second begins 300 + pauseMs after t0. A pause under
    // 600 ms joins both strokes into one glyph; 600 ms or more places the first glyph when the
    // second pen-down arrives.
    void strokesWithinThePauseJoinOneGlyph_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("glyphs");
        QTest::newRow("599 ms") << 599 << 1;
        QTest::newRow("600 ms") << 600 << 2;
        QTest::newRow("2 s") << 2000 << 2;
    }
    void strokesWithinThePauseJoinOneGlyph()
    {
        QFETCH(int, pauseMs);
        QFETCH(int, glyphs);
        NotePad pad;
        stroke(pad, {{100, 100}, {100, 200}}, t0, t0.addMSecs(300));
        const QDateTime second = t0.addMSecs(300 + pauseMs);
        // This is only 599 ms after the first pen-up, so nothing may be placed yet in either row.
        QVERIFY(pad.placeIfDue(t0.addMSecs(300 + 599)).isEmpty());
        stroke(pad, {{150, 100}, {160, 200}}, second, second.addMSecs(200));
        if (glyphs == 1) {
            QCOMPARE(pad.textCursor().x, 10);
            QCOMPARE(pad.glyphBox().x1, 100);
            QCOMPARE(pad.glyphBox().x2, 160);
        } else {
            // The first glyph was placed when the second stroke began.
            QCOMPARE(pad.lastGlyph(), (Span{10, 10, 11, 42}));
            QCOMPARE(pad.glyphBox().x1, 150);
        }
        const QDateTime end = second.addMSecs(200);
        QVERIFY(pad.placeIfDue(end.addMSecs(599)).isEmpty());
        QVERIFY(!pad.placeIfDue(end.addMSecs(600)).isEmpty());
        QVERIFY(!pad.glyphPending());
        // One glyph: a 60x100 box gives 19, so 10 + 19 + 20. Two glyphs: the 0x100 stroke gives
        // width 1 and the 10x100 stroke gives 3, each followed by the 20 gap.
        const int expectedX = glyphs == 1 ? 10 + 19 + 20 : 10 + 1 + 20 + 3 + 20;
        QCOMPARE(pad.textCursor().x, expectedX);
    }

    // Ink is drawn 32 pixels below the pointer, so a pen at (300, 300) marks (300, 332) and the
    // glyph box starts at y 332. After placing, every dark pixel on the pad lies in the small
    // glyph at the top left.
    void inkIsBelowThePointerAndWipedWhenPlaced()
    {
        NotePad pad;
        stroke(pad, {{300, 300}, {300, 400}, {360, 400}}, t0, t0);
        QVERIFY(isDark(pad.image().pixel(300, 332)));
        QVERIFY(isDark(pad.image().pixel(330, 432)));
        QVERIFY(!isDark(pad.image().pixel(300, 300)));
        QCOMPARE(pad.glyphBox().y1, 332);
        pad.placeGlyph();
        // Large strokes gone, the small glyph at the cursor (16 wide for 60x100: 19).
        QVERIFY(!isDark(pad.image().pixel(300, 332)));
        QCOMPARE(pad.lastGlyph(), (Span{10, 10, 29, 42}));
        QImage placed = pad.image().copy(0, 0, 60, 60);
        QVERIFY(darkPixels(placed) > 20);
        QCOMPARE(darkPixels(pad.image()), darkPixels(placed));
    }

    void glyphWrittenOverTheTextLineStaysVisible()
    {
        NotePad pad;
        // The strokes cover the cursor's cell at the top left.
        stroke(pad, {{5, -30}, {5, 60}, {70, 60}}, t0, t0);
        // The returned changed area must cover the cursor cell, and the glyph placed there must
        // still show ink after the overlapping strokes are wiped.
        const QRect changed = pad.placeGlyph();
        QVERIFY(changed.contains(QPoint(10, 10)));
        QVERIFY(darkPixels(pad.image().copy(10, 10, 30, 32)) > 10);
    }

    // A flat shape gets the 32-wide dash cell whatever its length; the mark stays short, and a
    // single point leaves one dark pixel.
    void flatGlyphIsAShortMark_data()
    {
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<int>("minDark");
        QTest::addColumn<int>("maxDark");
        QTest::newRow("dash") << QList<QPoint>{{400, 300}, {460, 300}} << 20 << 32;
        QTest::newRow("long dash") << QList<QPoint>{{100, 300}, {800, 300}} << 25 << 32;
        QTest::newRow("dot") << QList<QPoint>{{400, 300}} << 1 << 1;
    }
    void flatGlyphIsAShortMark()
    {
        QFETCH(QList<QPoint>, points);
        QFETCH(int, minDark);
        QFETCH(int, maxDark);
        NotePad pad;
        stroke(pad, points, t0, t0);
        pad.placeGlyph();
        // The cell ends at 42, so the next glyph starts at 42 + 20 = 62.
        QCOMPARE(pad.lastGlyph(), (Span{10, 10, 42, 42}));
        QCOMPARE(pad.textCursor().x, 62);
        const int dark = darkPixels(pad.image());
        QVERIFY2(dark >= minDark && dark <= maxDark, qPrintable(QString::number(dark)));
        // The mark lies in the middle row band of its cell, all of it inside the cell.
        QCOMPARE(darkPixels(pad.image().copy(10, 20, 32, 12)), dark);
    }

    // The first glyph's box is 30x60 after the ink offset, so it is 30 * 32 / 60 = 16 wide at
    // 120..136 and the cursor moves on to 156.
    void wideGlyphKeepsItsNeighbours()
    {
        NotePad pad;
        pad.setTextCursor(TextCursor{120, 10});
        stroke(pad, {{120, 40}, {120, 100}, {150, 100}}, t0, t0);
        pad.placeGlyph();
        const int first = darkPixels(pad.image());
        QVERIFY(first > 10);
        // 150 wide and 30 high: wider than 4:1, placed by the formula in a 160-wide cell.
        stroke(pad, {{100, 60}, {250, 90}}, t0, t0);
        QCOMPARE(pad.glyphBox().height(), 30);
        pad.placeGlyph();
        QCOMPARE(pad.lastGlyph(), (Span{156, 10, 316, 42}));
        // Its wipe, the box and its margin, leaves the glyph placed before it alone.
        QCOMPARE(darkPixels(pad.image().copy(120, 10, 16, 32)), first);
    }

    // On the pad, a point at y 657 is moved to the last row, 688, while 656, 688 itself and a drag
    // past the right edge are left alone. The window rule moves none of the tested points right of
    // or below the pad.
    void pointerJumps_data()
    {
        QTest::addColumn<bool>("onPad"); // the pad's rule, else the window's
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QPoint>("to"); // (-1, -1): not moved
        const QPoint none(-1, -1);
        QTest::newRow("pad above the edge zone") << true << QPoint(100, 656) << none;
        QTest::newRow("pad held on the pad") << true << QPoint(100, 657) << QPoint(100, 688);
        QTest::newRow("pad last row") << true << QPoint(100, 688) << none;
        QTest::newRow("pad drag beyond the right edge") << true << QPoint(1100, 670) << none;
        QTest::newRow("window right of the pad") << false << QPoint(1100, 600) << none;
        QTest::newRow("window right of the pad, high") << false << QPoint(1100, 5) << none;
        QTest::newRow("window below the pad") << false << QPoint(500, 690) << none;
        QTest::newRow("window far below") << false << QPoint(100, 691) << none;
    }
    void pointerJumps()
    {
        QFETCH(bool, onPad);
        QFETCH(QPoint, pos);
        QFETCH(QPoint, to);
        const auto jump = onPad ? NotePad::padPointerJump(pos) : NotePad::windowPointerJump(pos);
        QCOMPARE(jump.value_or(QPoint(-1, -1)), to);
    }
};

QTEST_APPLESS_MAIN(TestGlyphRules)
#include "test_notepaper_rules.moc"
