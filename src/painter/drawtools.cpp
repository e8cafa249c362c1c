/*
 * Turns mouse presses, moves and releases into canvas drawing for the painter's tools. press picks
 * the start point, move redraws the figure and release fixes it. Shape tools preview in the
 * not-XOR mix, so drawing the same figure a second time erases the preview. A selection marquee
 * stays on the picture in not-XOR until flushPending erases it or the paint tool fills it. Control
 * points are scaled into picture points through the zoomed view size, and steps that borrow the
 * pen or brush set them back afterwards.
 */
#include "drawtools.h"

#include "clock.h"

#include <QFontDatabase>
#include <algorithm>

namespace qm {

QString toolCursorFile(int tool)
{
    switch (tool) {
    case ToolPencil:
        return QStringLiteral("icon/PEN04.cur");
    case ToolBrush:
        return QStringLiteral("icon/pen06.cur");
    case ToolPaint:
        return QStringLiteral("icon/5.cur");
    case ToolText:
        return QStringLiteral("icon/6.cur");
    case ToolStraw:
        return QStringLiteral("icon/1.cur");
    case ToolErase:
        return QStringLiteral("icon/2.cur");
    case ToolZoomIn:
        return QStringLiteral("icon/4.cur");
    case ToolZoomOut:
        return QStringLiteral("icon/3.cur");
    default:
        // A tool with no cursor of its own gets an empty path.
        return QString();
    }
}

QVector<QPoint> sprayDots(QPoint s, int w, std::minstd_rand &rng)
{
    QVector<QPoint> dots;
    // The dots fall in a square of side w + 10 whose top-left corner, not its centre, is s: w = 1
    // gives 32 dots in an 11 by 11 square.
    const int side = w + 10;
    // A width that makes the square or the dot count non-positive gives no dots.
    if (side <= 0 || w + 31 <= 0)
        return dots;
    std::uniform_int_distribution<int> r(0, side - 1);
    dots.reserve(w + 31);
    for (int i = 0; i < w + 31; ++i) {
        const int a = s.x() + r(rng);
        const int b = s.y() + r(rng);
        dots.append(QPoint(a, b));
    }
    return dots;
}

DrawTools::DrawTools(Canvas &canvas) : canvas_(canvas)
{
    canvas_.pen = Pen{};
    canvas_.brush = fill_;
}

void DrawTools::setForeColor(const QColor &c)
{
    fore_ = c;
    canvas_.pen.color = c;
}

void DrawTools::setBackColor(const QColor &c) { back_ = c; }

void DrawTools::setFillColor(const QColor &c)
{
    fill_ = c;
    canvas_.brush = c;
}

bool DrawTools::setWidth(int w)
{
    // A width out of range leaves the current one in place and reports false.
    if (w < kMinWidth || w > kMaxWidth)
        return false;
    width_ = w;
    canvas_.pen.width = w;
    return true;
}

void DrawTools::forgetOldPicture()
{
    pending_ = false;
    chain_ = false;
    drawing_ = false;
    s_ = e_ = QPoint(0, 0);
    // The picture as it now stands is kept as the clean copy.
    clean_ = canvas_.image();
}

void DrawTools::newPicture(QSize size)
{
    view_ = size;
    canvas_.reset(size);
    canvas_.brush = fill_;
    forgetOldPicture();
}

void DrawTools::openPicture(const QImage &picture)
{
    canvas_.setImage(picture);
    view_ = picture.size();
    forgetOldPicture();
}

QPoint DrawTools::toPicture(QPoint control) const
{
    const QSize picture = canvas_.size();
    // With no zoom, or with no sizes yet, control and picture pixels are the same.
    if (view_.isEmpty() || picture.isEmpty() || view_ == picture)
        return control;
    // Whole-number floor division in 64 bits, so a pixel of the control maps into the
    // picture pixel it shows, also left of or above the control.
    auto map = [](int v, int pictureSide, int viewSide) {
        const qint64 n = qint64(v) * pictureSide;
        qint64 q = n / viewSide;
        // With a view twice the picture, control x -1 gives -100 / 200, which C++ truncates to 0;
        // the remainder check lowers it to -1, the picture pixel left of the edge.
        if (n % viewSide != 0 && n < 0)
            --q;
        // Clamping to four times the largest view keeps far-off points within int range.
        const qint64 limit = qint64(kMaxViewSide) * 4;
        return int(std::clamp(q, -limit, limit));
    };
    return QPoint(map(control.x(), picture.width(), view_.width()), map(control.y(), picture.height(), view_.height()));
}

void DrawTools::chooseTool(int tool)
{
    // Switching to another tool erases a pending marquee while the old tool is still chosen;
    // select and paint keep it, since paint fills it.
    if (tool != ToolSelect && tool != ToolPaint)
        flushPending();
    tool_ = tool;
}

void DrawTools::flushPending()
{
    if (!pending_)
        return;
    // The marquee was last drawn in not-XOR, so drawing it once more restores the picture under
    // it.
    drawStep(Mix::NotXor);
    pending_ = false;
}

PressEffect DrawTools::press(QPoint p, MouseButton button)
{
    if (tool_ == ToolZoomIn) {
        const QSize doubled = view_ * 2;
        if (doubled.width() <= kMaxViewSide && doubled.height() <= kMaxViewSide)
            view_ = doubled;
        // The view size stops at kMaxViewSide, but the caller is told to resize either way.
        return PressEffect::ViewResized;
    }
    if (tool_ == ToolZoomOut) {
        const QSize halved(view_.width() / 2, view_.height() / 2);
        if (halved.width() >= kMinViewSide && halved.height() >= kMinViewSide)
            view_ = halved;
        return PressEffect::ViewResized;
    }
    drawing_ = true;
    if (tool_ == ToolStraw) {
        // The picked point sits at the straw cursor's tip.
        const QColor c = canvas_.pixel(toPicture(p + QPoint(3, 26)));
        // Outside the picture the pixel is invalid, and the pen colour is kept.
        if (c.isValid())
            canvas_.pen.color = c;
        return PressEffect::None;
    }
    if (button == MouseButton::Right) {
        // A right press ends a polygon chain and the drawing, though the start point below is
        // still set.
        chain_ = false;
        drawing_ = false;
    } else if (tool_ == ToolPolygon) {
        if (chain_) {
            // An open chain starts its next segment where the last one ended, so the segments
            // share corners.
            s_ = e_;
            return PressEffect::None;
        }
        chain_ = true;
    }
    if (tool_ == ToolPaint && pending_) {
        // A press with the paint tool fills the pending selection in the fore colour.
        drawStep(Mix::NotXor);
        return PressEffect::None;
    }
    if (tool_ == ToolText)
        return PressEffect::PlaceTextBox;
    if (tool_ == ToolSelect && pending_)
        drawStep(Mix::NotXor);
    if (tool_ == ToolPencil)
        s_ = e_ = toPicture(p + QPoint(-16, 16));
    else if (tool_ == ToolErase)
        s_ = e_ = toPicture(p + QPoint(5, 23));
    else
        s_ = e_ = toPicture(p);
    return PressEffect::None;
}

void DrawTools::move(QPoint p)
{
    if (!drawing_)
        return;
    if (rubberBand(tool_))
        drawStep(Mix::NotXor);
    if (tool_ == ToolPencil)
        e_ = toPicture(p + QPoint(-16, 16));
    else if (tool_ == ToolErase)
        e_ = toPicture(p + QPoint(5, 23));
    else
        e_ = toPicture(p);
    if (tool_ == ToolBrush)
        s_ = toPicture(p + QPoint(0, 25));
    drawStep(rubberBand(tool_) ? Mix::NotXor : Mix::Copy);
}

void DrawTools::release()
{
    if (shape(tool_))
        drawStep(Mix::Copy);
    drawing_ = false;
}

void DrawTools::gridClick(const QColor &fg, const QColor &bg)
{
    // The pending marquee is erased before the colours change, since a not-XOR redraw in another
    // colour would not restore the picture.
    flushPending();
    fore_ = fg;
    canvas_.pen.color = fg;
    fill_ = bg;
    canvas_.brush = bg;
}

void DrawTools::drawStep(Mix mix)
{
    Canvas &c = canvas_;
    c.pen.mix = mix;
    switch (tool_) {
    case ToolSelect:
        // A white brush in not-XOR turns each pixel p into ~(white ^ p) = p, so the marquee leaves
        // its interior untouched and only the dashed outline shows.
        c.pen.dashed = true;
        c.pen.width = 1;
        c.brush = Qt::white;
        c.rectangle(s_, e_);
        c.pen.dashed = false;
        c.pen.width = width_;
        c.brush = fill_;
        pending_ = true;
        break;
    case ToolLine:
    case ToolPolygon:
        c.line(s_, e_);
        break;
    case ToolRectangle:
        c.rectangle(s_, e_);
        break;
    case ToolEllipse:
        c.ellipse(s_, e_);
        break;
    case ToolRound:
        // Whole-number halves, dropped toward zero.
        c.roundRect(s_, e_, (s_.x() - e_.x()) / 2, (s_.y() - e_.y()) / 2);
        break;
    case ToolPencil:
        c.line(s_, e_);
        // Each step starts where the last one ended, so the pencil leaves a connected trail.
        s_ = e_;
        break;
    case ToolBrush: {
        c.pen.width = 1;
        // Reseeding from the clock at every step gives each spray a fresh pattern.
        rng_.seed(static_cast<std::minstd_rand::result_type>(Clock::now().toMSecsSinceEpoch()));
        for (const QPoint &d : sprayDots(s_, width_, rng_))
            c.line(d, d + QPoint(1, 1));
        c.pen.width = width_;
        break;
    }
    case ToolPaint:
        c.brush = fore_;
        c.fillRect(s_, e_);
        c.brush = fill_;
        // The selection is used up by the fill, so no later flush redraws its marquee.
        pending_ = false;
        break;
    case ToolErase:
        // The eraser draws in the back colour, then the pen gets the fore colour back.
        c.pen.color = back_;
        c.line(s_, e_);
        c.pen.color = fore_;
        s_ = e_;
        break;
    default:
        break;
    }
}

void DrawTools::commitText(QPoint boxTopLeft, const QStringList &lines, const QFont &font)
{
    canvas_.pen.mix = Mix::Copy;
    // Lines are set 20 pixels apart, downward from the box corner.
    for (int i = 0; i < lines.size(); ++i)
        canvas_.textOut(boxTopLeft + QPoint(0, 20 * i), lines.at(i), font, fore_);
}

void DrawTools::stamp(QPoint p, const QImage &picture)
{
    canvas_.drawPicture(p, picture);
    s_ = QPoint(0, 0);
}

// 14 points on the canvas's 96 dots per inch.
static constexpr int kCommitPixels = 19;

QFont DrawTools::paletteCommitFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(kCommitPixels);
    return f;
}

const QString &DrawTools::textBoxFontFamily()
{
    // A calligraphic Chinese face; where it is not installed, a brush-style CJK face or a
    // serif face stands in, so that the two commits still look different.
    static const QString family = [] {
        const QString name = QString::fromUtf8("方正舒体");
        // The substitutes are used only where the named face is missing; the static initializer
        // registers them once per run.
        QFont::insertSubstitutions(name,
            {QStringLiteral("FZShuTi"), QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL UKai TW"),
                QStringLiteral("DejaVu Serif"), QStringLiteral("Serif")});
        return name;
    }();
    return family;
}

QFont DrawTools::saveCommitFont()
{
    QFont f(textBoxFontFamily());
    f.setPixelSize(kCommitPixels);
    return f;
}

QFont DrawTools::textBoxFont()
{
    QFont f(textBoxFontFamily());
    f.setPixelSize(19);
    return f;
}

} // namespace qm
