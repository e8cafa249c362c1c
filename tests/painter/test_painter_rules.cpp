// Pixel tests of the painter's canvas and tools, and of its picture files.
#include "canvas.h"
#include "clock.h"
#include "drawtools.h"
#include "error.h"
#include "jpegcodec.h"
#include "picturefile.h"
#include "testimages.h"
#include "testsupport.h"

#include <QFile>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <limits>
#include <sys/resource.h>

using namespace qm;

namespace {

// Opaque ARGB white and black as QImage::pixel returns them.
const QRgb kWhite = 0xffffffff, kBlack = 0xff000000;

// The pixels where two pictures differ.
QVector<QPoint> differences(const QImage &a, const QImage &b)
{
    // Scans a's size row by row, so points come out ordered by y, then x. Tests compare the result
    // with an empty vector to demand identical images.
    QVector<QPoint> out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                out.append(QPoint(x, y));
    return out;
}

// A background that is not plain white, so leftovers of a rubber band show.
QImage stripes(QSize size)
{
    // A pixel is the rose colour when (x/3 + y/5) % 3 == 0, else near-white. For example (0, 0)
    // gives 0, so rose, and (3, 0) gives 1, so near-white.
    QImage im(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            im.setPixel(x, y, ((x / 3 + y / 5) % 3 == 0) ? qRgb(200, 40, 90) : qRgb(250, 250, 250));
    return im;
}

// One press, every move in order, then one release, so the last point of path is where the drag
// ends.
void drag(DrawTools &t, QPoint from, const QVector<QPoint> &path, MouseButton b = MouseButton::Left)
{
    t.press(from, b);
    for (const QPoint &p : path)
        t.move(p);
    t.release();
}

// Every pixel outside r is as in base.
bool unchangedOutside(const QImage &im, const QImage &base, const QRect &r)
{
    for (const QPoint &p : differences(im, base))
        if (!r.contains(p))
            return false;
    return true;
}

} // namespace

class TestPainterRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function, so a clock fixed by one test does not reach the next.
    void cleanup() { Clock::set({}); }

    void shapeDragLeavesOnlyTheFigure_data();
    void shapeDragLeavesOnlyTheFigure();
    void rubberBandShowsOnlyTheOutline_data();
    void rubberBandShowsOnlyTheOutline();
    void widthOutsideOneToTwoHundredIsRefused();
    void newAndOpenEndTheFrameAndTheChain();
    void lineFromTenTenToHundredFifty();
    void rectangleWithDefaultColours();
    void selectThenPaintFillsTheSelection();
    void selectPaintThenLineFillsTheSelection();
    void newSelectPressRemovesTheOldFrame();
    void polygonChainAndRightClick();
    void rightButtonDrawsNoShape();
    void sprayPutsItsDotsInItsSquare();
    void strawTakesThePenColourOnly();
    void pencilAndEraseOffsets();
    void zoomDoublesAndHalvesWithinBounds();
    void textCommitInBothFonts();
    void gridClickSetsPenAndBrush();
    void stampDrawsAtItsOwnSize();

    void openJpegAndSaveBitmap();
    void exportIsBaselineColourQuality90();
    void readPictureByContentOrExtension_data();
    void readPictureByContentOrExtension();
    void writeErrorsKeepTheOldFile();
    void declaredSizeBombIsRefusedBeforeDecoding();
};

void TestPainterRules::shapeDragLeavesOnlyTheFigure_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("width");
    QTest::addColumn<QColor>("fill");
    QTest::newRow("line") << int(ToolLine) << 1 << QColor(Qt::white);
    QTest::newRow("line wide") << int(ToolLine) << 5 << QColor(Qt::white);
    QTest::newRow("rectangle") << int(ToolRectangle) << 1 << QColor(Qt::white);
    QTest::newRow("rectangle filled wide") << int(ToolRectangle) << 4 << QColor(Qt::yellow);
    QTest::newRow("ellipse") << int(ToolEllipse) << 1 << QColor(Qt::green);
    QTest::newRow("round") << int(ToolRound) << 2 << QColor(Qt::cyan);
    // The first drag of a polygon chain draws a single edge, so it must equal a plain line.
    QTest::newRow("polygon edge") << int(ToolPolygon) << 1 << QColor(Qt::white);
}

// The rubber band is drawn and removed at every move; what stays is exactly the figure
// drawn once for good, whatever lay under it.
void TestPainterRules::shapeDragLeavesOnlyTheFigure()
{
    QFETCH(int, tool);
    QFETCH(int, width);
    QFETCH(QColor, fill);
    const QPoint a(12, 15), b(120, 70);

    Canvas canvas;
    canvas.setImage(stripes(QSize(160, 100)));
    DrawTools t(canvas);
    t.setForeColor(Qt::blue);
    t.setFillColor(fill);
    t.setWidth(width);
    t.chooseTool(tool);
    // The path wanders past b, to (150, 90) near the corner and to (5, 5) left of a, so each
    // interim band covers different pixels before ending at b.
    drag(t, a, {QPoint(30, 30), QPoint(150, 90), QPoint(60, 20), QPoint(5, 5), b});

    // The reference figure, drawn once with the same pen and brush on the same stripes.
    Canvas expected;
    expected.setImage(stripes(QSize(160, 100)));
    expected.pen.color = Qt::blue;
    expected.pen.width = width;
    expected.brush = fill;
    switch (tool) {
    case ToolLine:
    case ToolPolygon:
        expected.line(a, b);
        break;
    case ToolRectangle:
        expected.rectangle(a, b);
        break;
    case ToolEllipse:
        expected.ellipse(a, b);
        break;
    case ToolRound:
        // The radii are half the corner-to-corner extents, with integer division: (12 − 120) / 2 =
        // −54 and (15 − 70) / 2 = −27.
        expected.roundRect(a, b, (a.x() - b.x()) / 2, (a.y() - b.y()) / 2);
        break;
    }
    // Keeps the comparison below from passing vacuously: the expected figure must change some
    // pixels.
    QVERIFY(!differences(expected.image(), stripes(QSize(160, 100))).isEmpty());
    QCOMPARE(differences(canvas.image(), expected.image()), QVector<QPoint>());
    // After release no drag is in progress.
    QVERIFY(!t.drawing());
}

void TestPainterRules::rubberBandShowsOnlyTheOutline_data()
{
    QTest::addColumn<int>("tool");
    QTest::newRow("rectangle") << int(ToolRectangle);
    QTest::newRow("ellipse") << int(ToolEllipse);
    QTest::newRow("round") << int(ToolRound);
    QTest::newRow("select") << int(ToolSelect);
}

// While the button is held the band is visible on white, and only its outline changes.
void TestPainterRules::rubberBandShowsOnlyTheOutline()
{
    QFETCH(int, tool);
    Canvas canvas(QSize(100, 80));
    DrawTools t(canvas);
    t.chooseTool(tool);
    t.press(QPoint(10, 10), MouseButton::Left);
    t.move(QPoint(50, 40));
    // A fresh canvas of the same size is the white reference.
    const QVector<QPoint> changed = differences(canvas.image(), Canvas(QSize(100, 80)).image());
    QVERIFY(changed.size() >= 40); // the band shows
    // The first changed point in row order lies on the band's top edge, which is black with the
    // default colours.
    QCOMPARE(canvas.image().pixel(changed.first()), kBlack);
    for (const QPoint &p : changed)
        QVERIFY2(QRect(10, 10, 40, 30).contains(p), "inside the band's span");
    // The centre of the band.
    QCOMPARE(canvas.image().pixel(30, 25), kWhite); // the inside stays white
}

void TestPainterRules::widthOutsideOneToTwoHundredIsRefused()
{
    Canvas canvas(QSize(300, 300));
    DrawTools t(canvas);
    QVERIFY(t.setWidth(10));
    // Zero, negatives, 201 and both int extremes, so neither a sign nor an overflow lets a value
    // through.
    for (int w : {0, -1, 201, 100000000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        QVERIFY2(!t.setWidth(w), qPrintable(QString::number(w)));
        // A refused width leaves both the tool and the canvas pen at the last accepted 10.
        QCOMPARE(t.width(), 10);
        QCOMPARE(canvas.pen.width, 10);
    }
    QVERIFY(t.setWidth(1));
    // Both ends of the range are accepted.
    QVERIFY(t.setWidth(200));
    QCOMPARE(canvas.pen.width, 200);
    // The widest spray: its 231 dots in the square of side 210 below the pointer.
    t.chooseTool(ToolBrush);
    // The press alone paints nothing, as the spray test below shows; the dots come from the move
    // to (6, 6). As in that test, the square is shifted 25 pixels down from the move point, so (6,
    // 6) gives (6, 31).
    drag(t, QPoint(5, 5), {QPoint(6, 6)});
    const QVector<QPoint> dots = differences(canvas.image(), Canvas(QSize(300, 300)).image());
    // Fewer than 231 changed pixels are allowed, as dots may fall on one pixel.
    QVERIFY(!dots.isEmpty() && dots.size() <= 231);
    for (const QPoint &p : dots)
        QVERIFY(QRect(6, 31, 210, 210).contains(p));
}

// A frame or a chain of the old picture must not reach into the new one.
void TestPainterRules::newAndOpenEndTheFrameAndTheChain()
{
    const QImage white = Canvas(QSize(120, 90)).image();
    // Runs the same checks once after newPicture and once after openPicture.
    for (bool byOpen : {false, true}) {
        Canvas canvas(QSize(120, 90));
        DrawTools t(canvas);
        auto fresh = [&] {
            if (byOpen)
                t.openPicture(white);
            else
                t.newPicture(QSize(120, 90));
        };
        // No tool is chosen, so the drag uses the tool DrawTools starts with, which leaves a
        // selection frame.
        drag(t, QPoint(10, 10), {QPoint(50, 50)}); // a pending frame
        fresh();
        QVERIFY(!t.framePending());
        t.chooseTool(ToolRectangle); // would draw the old frame again
        // Nothing of the old frame may reappear.
        QCOMPARE(differences(canvas.image(), white), QVector<QPoint>());
        t.chooseTool(ToolPaint);
        t.press(QPoint(70, 70), MouseButton::Left); // would fill the old selection
        t.release();
        QCOMPARE(differences(canvas.image(), white), QVector<QPoint>());

        t.chooseTool(ToolPolygon);
        // The first edge of a chain. The chain stays active after release.
        drag(t, QPoint(10, 80), {QPoint(30, 60)});
        QVERIFY(t.chainActive());
        fresh();
        QVERIFY(!t.chainActive());
        // With the chain ended, this drag starts a new chain, so it draws only its own edge and
        // nothing joined to (30, 60).
        drag(t, QPoint(60, 20), {QPoint(100, 20)});
        Canvas expected(QSize(120, 90));
        expected.line(QPoint(60, 20), QPoint(100, 20));
        QCOMPARE(differences(canvas.image(), expected.image()), QVector<QPoint>());
    }
}

void TestPainterRules::lineFromTenTenToHundredFifty()
{
    Canvas canvas(QSize(120, 80));
    DrawTools t(canvas);
    t.chooseTool(ToolLine);
    drag(t, QPoint(10, 10), {QPoint(40, 60), QPoint(110, 5), QPoint(100, 50)});

    // Counts black pixels. With dx = 100 − 10 = 90 and dy = 50 − 10 = 40 the count must be 90.
    int black = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            const QRgb p = canvas.image().pixel(x, y);
            QVERIFY2(p == kWhite || p == kBlack, "only black and white pixels");
            black += p == kBlack;
        }
    // One pixel per step along the longer axis, the end pixel left out.
    QCOMPARE(black, 90);
    QCOMPARE(canvas.image().pixel(10, 10), kBlack);
    QCOMPARE(canvas.image().pixel(100, 50), kWhite);
    // The last drawn pixel is at x = 99, on row 50 or 49 depending on rounding.
    QVERIFY(canvas.image().pixel(99, 50) == kBlack || canvas.image().pixel(99, 49) == kBlack);
}

void TestPainterRules::rectangleWithDefaultColours()
{
    Canvas canvas;
    canvas.setImage(stripes(QSize(100, 80)));
    DrawTools t(canvas);
    t.chooseTool(ToolRectangle);
    // Dragged up and to the left. The rectangle spans from the smaller to the larger corner, and
    // the press corner (60, 50) falls just outside.
    drag(t, QPoint(60, 50), {QPoint(30, 30), QPoint(10, 10)});

    const QImage &im = canvas.image();
    // Outline from (10, 10) to (59, 49), white inside over the stripes.
    for (int x = 10; x <= 59; ++x) {
        QCOMPARE(im.pixel(x, 10), kBlack);
        QCOMPARE(im.pixel(x, 49), kBlack);
    }
    for (int y = 10; y <= 49; ++y) {
        QCOMPARE(im.pixel(10, y), kBlack);
        QCOMPARE(im.pixel(59, y), kBlack);
    }
    // The default fill is white, covering the stripes inside the outline.
    for (int y = 11; y < 49; ++y)
        for (int x = 11; x < 59; ++x)
            QCOMPARE(im.pixel(x, y), kWhite);
    // QRect(10, 10, 50, 40) covers x 10..59 and y 10..49, exactly the outline.
    QVERIFY(unchangedOutside(im, stripes(QSize(100, 80)), QRect(10, 10, 50, 40)));
}

void TestPainterRules::selectThenPaintFillsTheSelection()
{
    Canvas canvas(QSize(100, 80));
    DrawTools t(canvas);
    t.setForeColor(Qt::red);
    // Uses the starting tool, which frames a selection. The red fore colour later becomes the
    // fill.
    drag(t, QPoint(20, 20), {QPoint(40, 30), QPoint(60, 50)});
    QVERIFY(t.framePending());
    const QVector<QPoint> frame = differences(canvas.image(), Canvas(QSize(100, 80)).image());
    QVERIFY(!frame.isEmpty());
    for (const QPoint &p : frame)
        QVERIFY(QRect(20, 20, 40, 30).contains(p));

    t.chooseTool(ToolPaint);
    // Choosing the paint tool keeps the frame pending, so the next press can fill it.
    QVERIFY(t.framePending());
    // The press at (90, 70) lies outside the frame, yet the selection is what gets filled.
    t.press(QPoint(90, 70), MouseButton::Left);
    t.release();
    QVERIFY(!t.framePending());
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            QCOMPARE(canvas.image().pixel(x, y), QRect(20, 20, 40, 30).contains(x, y) ? qRgb(255, 0, 0) : kWhite);
}

void TestPainterRules::selectPaintThenLineFillsTheSelection()
{
    Canvas canvas(QSize(100, 80));
    DrawTools t(canvas);
    t.setForeColor(Qt::green);
    drag(t, QPoint(70, 60), {QPoint(15, 25)}); // dragged up and to the left
    t.chooseTool(ToolPaint);
    // Choosing another tool right after the paint tool fills the pending selection without any
    // press.
    t.chooseTool(ToolLine);
    QVERIFY(!t.framePending());
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            QCOMPARE(canvas.image().pixel(x, y),
                QRect(15, 25, 55, 35).contains(x, y) ? QColor(Qt::green).rgb() : kWhite);
}

void TestPainterRules::newSelectPressRemovesTheOldFrame()
{
    Canvas canvas(QSize(100, 80));
    DrawTools t(canvas);
    drag(t, QPoint(10, 10), {QPoint(50, 50)});
    // A new select press removes the first frame before drawing the second.
    drag(t, QPoint(60, 5), {QPoint(90, 30)});
    for (const QPoint &p : differences(canvas.image(), Canvas(QSize(100, 80)).image()))
        QVERIFY2(QRect(60, 5, 30, 25).contains(p), "only the new frame is left");
    // Choosing another tool removes the pending frame.
    t.chooseTool(ToolRectangle);
    QCOMPARE(differences(canvas.image(), Canvas(QSize(100, 80)).image()), QVector<QPoint>());
}

void TestPainterRules::polygonChainAndRightClick()
{
    const QPoint A(10, 10), B(80, 15), C(40, 70), D(100, 90), E(150, 40);
    Canvas canvas(QSize(200, 120));
    DrawTools t(canvas);
    t.chooseTool(ToolPolygon);
    drag(t, A, {QPoint(30, 30), B});
    QVERIFY(t.chainActive());
    // The edge runs from B, the end of the last edge, to the release point C.
    drag(t, QPoint(190, 110), {QPoint(60, 60), C}); // the press point is not a vertex
    // A right click ends the chain without drawing.
    t.press(QPoint(5, 100), MouseButton::Right);
    t.release();
    QVERIFY(!t.chainActive());
    drag(t, D, {QPoint(120, 20), E});

    Canvas expected(QSize(200, 120));
    expected.line(A, B);
    expected.line(B, C);
    // No edge joins C to D, and none closes the chain back to A.
    expected.line(D, E);
    QCOMPARE(differences(canvas.image(), expected.image()), QVector<QPoint>());
}

void TestPainterRules::rightButtonDrawsNoShape()
{
    Canvas canvas(QSize(100, 80));
    DrawTools t(canvas);
    t.chooseTool(ToolRectangle);
    drag(t, QPoint(10, 10), {QPoint(50, 50)}, MouseButton::Right);
    QCOMPARE(differences(canvas.image(), Canvas(QSize(100, 80)).image()), QVector<QPoint>());
}

void TestPainterRules::sprayPutsItsDotsInItsSquare()
{
    // A fixed seed makes the dots the same every run.
    std::minstd_rand rng(7);
    const QVector<QPoint> dots = sprayDots(QPoint(30, 40), 10, rng);
    // Width 10 gives 41 dots.
    QCOMPARE(dots.size(), 41);
    for (const QPoint &d : dots)
        QVERIFY(QRect(30, 40, 20, 20).contains(d));

    // Fixed to the millisecond so the spray inside DrawTools draws the same dots each run.
    Clock::fix(QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12, 345)));
    Canvas canvas(QSize(120, 120));
    DrawTools t(canvas);
    t.setForeColor(Qt::red);
    t.setWidth(10);
    t.chooseTool(ToolBrush);
    t.press(QPoint(50, 50), MouseButton::Left);
    // The press alone paints nothing.
    QCOMPARE(differences(canvas.image(), Canvas(QSize(120, 120)).image()), QVector<QPoint>());
    t.move(QPoint(60, 60));
    const QVector<QPoint> changed = differences(canvas.image(), Canvas(QSize(120, 120)).image());
    // 41 dots, some may fall on one pixel; the clock seeds the generator so this is fixed.
    QVERIFY2(changed.size() > 30 && changed.size() <= 41, qPrintable(QString::number(changed.size())));
    for (const QPoint &p : changed) {
        // The move point (60, 60) gives the square at (60, 85): 25 pixels down, no shift in x.
        QVERIFY(QRect(60, 85, 20, 20).contains(p));
        QCOMPARE(canvas.image().pixel(p), qRgb(255, 0, 0));
    }
    // Spraying leaves the pen width as set.
    QCOMPARE(canvas.pen.width, 10);
}

void TestPainterRules::strawTakesThePenColourOnly()
{
    Canvas canvas(QSize(100, 80));
    QImage im = canvas.image();
    // The straw press at (10, 10) is expected to read this pixel at (13, 36), 3 right and 26 below
    // the press point.
    im.setPixel(13, 36, qRgb(10, 200, 30));
    canvas.setImage(im);
    DrawTools t(canvas);
    t.chooseTool(ToolStraw);
    t.press(QPoint(10, 10), MouseButton::Left);
    t.release();
    QCOMPARE(canvas.pen.color, QColor(10, 200, 30));
    // The straw changes only the canvas pen, not the tool's fore colour.
    QCOMPARE(t.foreColor(), QColor(Qt::black));

    // The next Erase stroke puts the pen back to the fore colour.
    t.chooseTool(ToolErase);
    drag(t, QPoint(40, 10), {QPoint(50, 10)});
    QCOMPARE(canvas.pen.color, QColor(Qt::black));
}

void TestPainterRules::pencilAndEraseOffsets()
{
    struct Case {
        int tool;
        QPoint offset;
        QRgb color;
        int zoom; // the control shows the picture this many times as large
    };
    // The pencil uses offset (−16, 16) and the fore colour; the erase uses (5, 23) and the back
    // colour. Each runs at zoom 1 and zoom 2.
    for (const Case &c : {Case{ToolPencil, QPoint(-16, 16), qRgb(0, 0, 255), 1},
             Case{ToolErase, QPoint(5, 23), qRgb(0, 128, 0), 1}, Case{ToolPencil, QPoint(-16, 16), qRgb(0, 0, 255), 2},
             Case{ToolErase, QPoint(5, 23), qRgb(0, 128, 0), 2}}) {
        Canvas canvas;
        QImage base(100, 80, QImage::Format_RGB32);
        // A yellow base, so both blue and green strokes show.
        base.fill(qRgb(250, 250, 0));
        canvas.setImage(base);
        DrawTools t(canvas);
        t.setForeColor(QColor(0, 0, 255));
        t.setBackColor(QColor(0, 128, 0));
        t.setViewSize(base.size() * c.zoom);
        t.chooseTool(c.tool);
        drag(t, QPoint(30, 20), {QPoint(40, 20), QPoint(50, 20)});
        Canvas expected;
        expected.setImage(base);
        expected.pen.color = QColor::fromRgb(c.color);
        // The offset is in screen pixels, applied before the pointer is mapped onto the picture.
        auto onPicture = [&](QPoint p) { return QPoint(p.x() / c.zoom, p.y() / c.zoom); };
        // The pencil at zoom 2: (30, 20) + (−16, 16) = (14, 36), which maps to (7, 18). The end
        // (50, 20) + (−16, 16) = (34, 36) maps to (17, 18). The middle point (40, 20) lies on that
        // line.
        expected.line(onPicture(QPoint(30, 20) + c.offset), onPicture(QPoint(50, 20) + c.offset));
        QCOMPARE(differences(canvas.image(), expected.image()), QVector<QPoint>());
    }
}

void TestPainterRules::zoomDoublesAndHalvesWithinBounds()
{
    Canvas canvas(QSize(300, 200));
    DrawTools t(canvas);
    t.newPicture(QSize(300, 200));
    t.chooseTool(ToolZoomIn);
    // Each zoom press reports a resized view.
    QCOMPARE(t.press(QPoint(5, 5), MouseButton::Left), PressEffect::ViewResized);
    t.press(QPoint(5, 5), MouseButton::Left);
    // Two doublings: 300 × 200 times 4 is 1200 × 800.
    QCOMPARE(t.viewSize(), QSize(1200, 800));
    // Zoom changes only the view, not the picture's size.
    QCOMPARE(canvas.size(), QSize(300, 200)); // the picture keeps its size
    for (int i = 0; i < 20; ++i)
        t.press(QPoint(5, 5), MouseButton::Left);
    QVERIFY(t.viewSize().width() <= DrawTools::kMaxViewSide);
    // Doubling stops at 9600 × 6400, 32 times the picture, within kMaxViewSide as checked above.
    QCOMPARE(t.viewSize(), QSize(9600, 6400));

    // After two zooms a stroke under the pointer at (x, y) of the control lands at (x/4, y/4).
    t.setViewSize(QSize(1200, 800));
    t.chooseTool(ToolLine);
    // At 4 times zoom, (20, 30) maps to (5, 7) by integer division.
    drag(t, QPoint(20, 30), {QPoint(28, 30)});
    QCOMPARE(canvas.image().pixel(5, 7), kBlack);
    QCOMPARE(canvas.image().pixel(20, 30), kWhite);
    // Negative points round down, not toward zero: −1 / 4 gives −1, and −4 / 4 gives −1.
    QCOMPARE(t.toPicture(QPoint(-1, -4)), QPoint(-1, -1));

    t.chooseTool(ToolZoomOut);
    for (int i = 0; i < 20; ++i)
        t.press(QPoint(5, 5), MouseButton::Left);
    QVERIFY(!t.viewSize().isEmpty());
    // Halving with integer division goes 1200 → 600 → 300 → 150 → 75 → 37 → 18 and 800 → 400 → 200
    // → 100 → 50 → 25 → 12, then stops.
    QCOMPARE(t.viewSize(), QSize(18, 12));
}

void TestPainterRules::textCommitInBothFonts()
{
    const QStringList lines = {QStringLiteral("Hello"), QStringLiteral("Quill")};
    auto commit = [&](const QFont &font) {
        Canvas canvas(QSize(200, 100));
        DrawTools t(canvas);
        t.setForeColor(Qt::red);
        t.setFillColor(Qt::yellow);
        t.commitText(QPoint(20, 30), lines, font);
        return canvas.image();
    };
    const QImage arial = commit(DrawTools::paletteCommitFont());
    const QImage boxFont = commit(DrawTools::saveCommitFont());

    // Opaque cells on the brush colour with the text in the fore colour, lines 20 pixels apart.
    for (const QImage &im : {arial, boxFont}) {
        // The first cell starts exactly at (20, 30) and the second line at (20, 50).
        QCOMPARE(im.pixel(20, 30), qRgb(255, 255, 0));
        QCOMPARE(im.pixel(20, 50), qRgb(255, 255, 0));
        // The pixels just left of and just above the text origin stay white.
        QCOMPARE(im.pixel(19, 30), kWhite);
        QCOMPARE(im.pixel(20, 29), kWhite);
        QSet<QRgb> colours;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                colours.insert(im.pixel(x, y));
        // No blending: only white, the yellow cells and red text appear.
        QCOMPARE(colours, (QSet<QRgb>{kWhite, qRgb(255, 255, 0), qRgb(255, 0, 0)}));
    }
    // Each commit is the text in its own font, and the two fonts differ.
    Canvas expected(QSize(200, 100));
    expected.brush = Qt::yellow;
    // The reference draws each line with textOut at the commit point, the second 20 pixels lower.
    expected.textOut(QPoint(20, 30), lines[0], DrawTools::paletteCommitFont(), Qt::red);
    expected.textOut(QPoint(20, 50), lines[1], DrawTools::paletteCommitFont(), Qt::red);
    QCOMPARE(differences(arial, expected.image()), QVector<QPoint>());
    QVERIFY(!differences(arial, boxFont).isEmpty());
    QCOMPARE(DrawTools::paletteCommitFont().family(), QStringLiteral("Arial"));
    QCOMPARE(DrawTools::saveCommitFont().family(), DrawTools::textBoxFont().family());
}

void TestPainterRules::gridClickSetsPenAndBrush()
{
    Canvas canvas(QSize(100, 80));
    DrawTools t(canvas);
    // The first colour becomes the fore colour, the second the fill.
    t.gridClick(Qt::red, Qt::black);
    QCOMPARE(t.foreColor(), QColor(Qt::red));
    QCOMPARE(t.fillColor(), QColor(Qt::black));
    t.chooseTool(ToolRectangle);
    drag(t, QPoint(10, 10), {QPoint(50, 40)});
    // The outline corner takes the pen colour; the inside takes the black brush.
    QCOMPARE(canvas.image().pixel(10, 10), qRgb(255, 0, 0));
    QCOMPARE(canvas.image().pixel(30, 25), kBlack);
}

void TestPainterRules::stampDrawsAtItsOwnSize()
{
    Canvas canvas(QSize(100, 80));
    DrawTools t(canvas);
    QImage pic(30, 20, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    // A 30 × 20 picture placed with its top-left at (50, 40) covers x 50..79 and y 40..59.
    t.stamp(QPoint(50, 40), pic);
    for (const QPoint &p : differences(canvas.image(), Canvas(QSize(100, 80)).image()))
        QVERIFY(QRect(50, 40, 30, 20).contains(p));
    QCOMPARE(canvas.image().pixel(50, 40), qRgb(0, 0, 255));
    QCOMPARE(canvas.image().pixel(79, 59), qRgb(0, 0, 255));
    QCOMPARE(t.start(), QPoint(0, 0));
}

void TestPainterRules::openJpegAndSaveBitmap()
{
    QTemporaryDir dir;
    QImage src(200, 100, QImage::Format_RGB32);
    src.fill(qRgb(30, 120, 200));
    const QString jpg = dir.filePath(QStringLiteral("photo.jpg"));
    writeJpeg(src, jpg);
    const QImage opened = readPicture(jpg);
    QCOMPARE(opened.size(), QSize(200, 100));
    // JPEG is lossy, so blue only has to stay within 6 of 200.
    QVERIFY(qAbs(qBlue(opened.pixel(100, 50)) - 200) < 6);

    const QString bmp = dir.filePath(QStringLiteral("saved.jpg")); // BMP whatever the name says
    writeBitmap(opened, bmp);
    QFile f(bmp);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A BMP file starts with the two bytes BM.
    QVERIFY(f.read(2) == "BM");
    f.close();
    QImage back;
    // The format is forced because the name's .jpg would mislead the loader.
    QVERIFY(back.load(bmp, "bmp"));
    QCOMPARE(back.size(), QSize(200, 100));
    // readPicture reads the bitmap by its content despite the .jpg name.
    QCOMPARE(readPicture(bmp).size(), QSize(200, 100));
}

void TestPainterRules::exportIsBaselineColourQuality90()
{
    QTemporaryDir dir;
    QImage src(64, 48, QImage::Format_RGB32);
    src.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("out.jpg"));
    writeJpeg(src, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // Walk the markers up to the start of scan.
    int sof = 0, components = 0, firstQuant = -1;
    // Starts after the two-byte SOI at offset 0. Each segment is FF, a marker byte, then a
    // big-endian length that counts itself but not the marker, so the next segment lies 2 + len
    // further on.
    for (int i = 2; i + 4 < b.size();) {
        QCOMPARE(uchar(b[i]), uchar(0xff));
        const uchar marker = uchar(b[i + 1]);
        const int len = (uchar(b[i + 2]) << 8) | uchar(b[i + 3]);
        // In a DQT segment, b[i + 4] holds precision and table id, so b[i + 5] is the first entry
        // of the first table.
        if (marker == 0xdb && firstQuant < 0)
            firstQuant = uchar(b[i + 5]);
        // SOF markers are C0 to CF except C4, C8 and CC. The component count follows the length,
        // precision, height and width, at offset 9.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
            sof = marker;
            components = uchar(b[i + 9]);
        }
        // The scan data after SOS is not a chain of segments, so the walk stops there.
        if (marker == 0xda)
            break;
        i += 2 + len;
    }
    QCOMPARE(sof, 0xc0); // baseline DCT
    QCOMPARE(components, 3); // colour
    QCOMPARE(firstQuant, 3); // the luminance table's DC step at quality 90
    const QImage back = readPicture(path);
    QCOMPARE(back.size(), QSize(64, 48));
    // A solid red survives encoding nearly intact.
    QVERIFY(qRed(back.pixel(10, 10)) > 240 && qGreen(back.pixel(10, 10)) < 15);
}

void TestPainterRules::readPictureByContentOrExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content"); // bmp, jpeg or junk
    QTest::addColumn<bool>("readable");
    // Content decides readability; neither the extension nor its case does.
    QTest::newRow("bitmap .bmp") << "a.bmp"
                                 << "bmp" << true;
    QTest::newRow("bitmap PHOTO.BMP") << "PHOTO.BMP"
                                      << "bmp" << true;
    QTest::newRow("jpeg .jpg") << "b.jpg"
                               << "jpeg" << true;
    QTest::newRow("jpeg named .bmp") << "c.bmp"
                                     << "jpeg" << true;
    QTest::newRow("junk .jpg") << "d.jpg"
                               << "junk" << false;
    QTest::newRow("junk .bmp") << "e.bmp"
                               << "junk" << false;
    QTest::newRow("truncated jpeg") << "f.jpeg"
                                    << "truncated" << false;
}

void TestPainterRules::readPictureByContentOrExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(bool, readable);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QImage src(40, 30, QImage::Format_RGB32);
    src.fill(Qt::darkCyan);
    if (content == QLatin1String("bmp")) {
        QVERIFY(src.save(path, "BMP"));
    } else if (content == QLatin1String("jpeg")) {
        writeJpeg(src, path);
    } else {
        // Junk is 500 x bytes; truncated is the first 200 bytes of a valid JPEG.
        QByteArray bytes = content == QLatin1String("junk") ? QByteArray(500, 'x') : jpeg::encode(src, 90).left(200);
        QVERIFY(qmtest::writeBytes(path, bytes));
    }
    QString error;
    QImage im;
    // readPicture reports failure by throwing Error, so an empty message means success.
    try {
        im = readPicture(path);
    } catch (const Error &e) {
        error = e.message();
    }
    QCOMPARE(error.isEmpty(), readable);
    if (readable)
        QCOMPARE(im.size(), QSize(40, 30));
    else
        QVERIFY(!error.isEmpty());
}

void TestPainterRules::writeErrorsKeepTheOldFile()
{
    QTemporaryDir dir;
    QImage src(10, 10, QImage::Format_RGB32);
    src.fill(Qt::white);
    bool failed = false;
    try {
        // The folder does not exist, and the error must name the file.
        writeBitmap(src, dir.filePath(QStringLiteral("no/such/folder/x.bmp")));
    } catch (const Error &e) {
        failed = true;
        QVERIFY(e.message().contains(QStringLiteral("x.bmp")));
    }
    QVERIFY(failed);
    failed = false;
    try {
        // A null image is refused, and no file may be left behind.
        writeJpeg(QImage(), dir.filePath(QStringLiteral("y.jpg")));
    } catch (const Error &) {
        failed = true;
    }
    QVERIFY(failed);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("y.jpg"))));

    // A picture already there stays whole when its replacement cannot be written: here the
    // write is cut short by a file-size limit (which holds for root too).
    const QString kept = dir.filePath(QStringLiteral("kept.bmp"));
    const QByteArray oldBytes("the old picture");
    QVERIFY(qmtest::writeBytes(kept, oldBytes));
    QImage big(400, 400, QImage::Format_RGB32);
    big.fill(Qt::red);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit drops, to 4096 bytes, far below a 400 × 400 bitmap; the hard limit is
    // kept so the old value can be restored.
    const rlimit small{4096, saved.rlim_max};
    // By default exceeding the limit raises SIGXFSZ, which ends the process. Ignored, the write
    // fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    failed = false;
    try {
        writeBitmap(big, kept);
    } catch (const Error &) {
        failed = true;
    }
    // The limit and handler are restored before any check, since a failed QVERIFY returns early.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(failed);
    QFile f(kept);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), oldBytes);
    // No temporary or partial file is left beside it, and y.jpg was never created.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.bmp")});
}

void TestPainterRules::declaredSizeBombIsRefusedBeforeDecoding()
{
    QTemporaryDir dir;
    struct Case {
        int w, h;
        bool refused;
    };
    // 10001 × 10000 is refused while 2000 × 1000 is not, and each header sits on the same small
    // image.
    for (const Case &c :
        {Case{30000, 30000, true}, Case{60000, 60000, true}, Case{10001, 10000, true}, Case{2000, 1000, false}}) {
        const QString path = dir.filePath(QStringLiteral("bomb.jpg"));
        QVERIFY(qmtest::writeBytes(path, qmtest::jpegDeclaring(c.w, c.h)));
        const QString size = QStringLiteral("%1 x %2").arg(c.w).arg(c.h);
        // Both readers, the full read and the scaled decode to 100 × 100, must refuse from the
        // header alone.
        for (int how = 0; how < 2; ++how) {
            QString error;
            try {
                if (how == 0)
                    readPicture(path);
                else
                    jpeg::decodeFileScaled(path, QSize(100, 100));
            } catch (const Error &e) {
                error = e.message();
            }
            // For the accepted size, any other error from the mismatched data still passes; only
            // the size refusal is tested.
            QCOMPARE(error.contains(QStringLiteral("too large")), c.refused);
            if (c.refused)
                QVERIFY2(error.contains(size), qPrintable(error));
        }
    }
}

QTEST_MAIN(TestPainterRules)
#include "test_painter_rules.moc"
