/*
 * Draws onto a 32-bit RGB image with aliased QPainter calls, following the raster rules in the
 * header. span turns two corners into a half-open pixel rectangle, and every outlined figure then
 * goes through paint, which sets the composition mode from the pen's mix and builds the pen and
 * brush.
 */
#include "canvas.h"

#include <QFontMetrics>
#include <QPainter>

namespace qm {

Canvas::Canvas(QSize size) { reset(size); }

void Canvas::reset(QSize size)
{
    if (size.isEmpty()) {
        // A null image makes every drawing call below return without painting.
        image_ = QImage();
        return;
    }
    image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(Qt::white);
}

void Canvas::setImage(const QImage &image) { image_ = image.convertToFormat(QImage::Format_RGB32); }

QRect Canvas::span(QPoint a, QPoint b)
{
    const int left = qMin(a.x(), b.x()), right = qMax(a.x(), b.x());
    const int top = qMin(a.y(), b.y()), bottom = qMax(a.y(), b.y());
    // Width and height are plain differences, so max(A, B) is left out: corners (2, 3) and (6, 5)
    // cover x from 2 to 5 and y from 3 to 4.
    return QRect(left, top, right - left, bottom - top);
}

template <typename F> void Canvas::paint(bool outlined, F &&draw)
{
    if (image_.isNull())
        return;
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (pen.mix == Mix::NotXor)
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    if (outlined) {
        QPen qpen(pen.color);
        qpen.setWidth(qMax(1, pen.width));
        qpen.setStyle(pen.dashed ? Qt::DashLine : Qt::SolidLine);
        // A thin line leaves out its end pixel; a wide one gets round ends and joins.
        qpen.setCapStyle(qpen.width() == 1 ? Qt::FlatCap : Qt::RoundCap);
        qpen.setJoinStyle(qpen.width() == 1 ? Qt::MiterJoin : Qt::RoundJoin);
        p.setPen(qpen);
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(brush);
    draw(p);
}

void Canvas::line(QPoint a, QPoint b)
{
    if (a == b)
        return;
    paint(true, [&](QPainter &p) { p.drawLine(a, b); });
}

// The outline runs through the first and the last covered pixel.
static QRectF outlineRect(const QRect &s) { return QRectF(s.x(), s.y(), s.width() - 1, s.height() - 1); }

void Canvas::rectangle(QPoint a, QPoint b)
{
    const QRect s = span(a, b);
    if (s.isEmpty())
        return;
    // A one-pixel QPainter outline of width w covers w + 1 pixels, so the rectangle is shrunk by
    // one: the span from x 2 to 5 above gets a 3-wide outline running from x 2 to x 5.
    paint(true, [&](QPainter &p) { p.drawRect(outlineRect(s)); });
}

void Canvas::ellipse(QPoint a, QPoint b)
{
    const QRect s = span(a, b);
    if (s.isEmpty())
        return;
    paint(true, [&](QPainter &p) { p.drawEllipse(outlineRect(s)); });
}

void Canvas::roundRect(QPoint a, QPoint b, int cornerW, int cornerH)
{
    const QRect s = span(a, b);
    if (s.isEmpty())
        return;
    // The corner sizes are whole ellipse extents, while drawRoundedRect takes radii, hence the
    // halves; a negative size counts by its length.
    const qreal rx = qAbs(cornerW) / 2.0, ry = qAbs(cornerH) / 2.0;
    paint(true, [&](QPainter &p) { p.drawRoundedRect(outlineRect(s), rx, ry, Qt::AbsoluteSize); });
}

void Canvas::fillRect(QPoint a, QPoint b)
{
    const QRect s = span(a, b);
    if (s.isEmpty() || image_.isNull())
        return;
    // No composition mode is set here, so the fill replaces pixels whatever the pen's mix.
    QPainter p(&image_);
    p.fillRect(s, brush);
}

QColor Canvas::pixel(QPoint p) const
{
    if (!contains(p))
        return QColor();
    return QColor::fromRgb(image_.pixel(p));
}

void Canvas::textOut(QPoint p, const QString &text, const QFont &font, const QColor &color)
{
    if (image_.isNull() || text.isEmpty())
        return;
    QFont f = font;
    f.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(&image_);
    painter.setFont(f);
    const QFontMetrics fm = painter.fontMetrics();
    // The text cell is filled first, so the glyphs sit on the brush colour rather than on the old
    // picture.
    painter.fillRect(QRect(p.x(), p.y(), fm.horizontalAdvance(text), fm.height()), brush);
    painter.setPen(color);
    // drawText places the baseline, so the ascent is added to anchor the text at its top left.
    painter.drawText(QPoint(p.x(), p.y() + fm.ascent()), text);
}

void Canvas::drawPicture(QPoint p, const QImage &picture)
{
    if (image_.isNull() || picture.isNull())
        return;
    QPainter painter(&image_);
    painter.drawImage(p, picture);
}

} // namespace qm
