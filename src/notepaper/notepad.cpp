/*
 * Holds the pad image and the glyph being written. penDown and move draw one-pixel ink and grow
 * the glyph box. penUp records the time, and after a 600 ms pause the glyph is shrunk into the
 * text line by place and andStretch, either when the next penDown finds it due or when the caller,
 * timed by msUntilDue, calls placeIfDue. Each drawing call returns the rectangle it changed, for
 * repainting.
 */
#include "notepad.h"

#include <QPainter>

namespace qm::note {

namespace {
QRect toRect(const Span &s) { return QRect(s.left, s.top, s.width(), s.height()); }
} // namespace

NotePad::NotePad() : image_(kPadWidth, kPadHeight, QImage::Format_RGB32) { clear(); }

void NotePad::clear()
{
    image_.fill(Qt::white);
    cursor_ = TextCursor{};
    blank_ = true;
}

QRect NotePad::penDown(QPoint pos, const QDateTime &now)
{
    // A glyph whose pause has passed is placed first, so this stroke starts a new glyph; within
    // the pause, the stroke joins the same glyph.
    QRect changed = placeIfDue(now);
    const QPoint p = inkPoint(pos);
    penDown_ = true;
    blank_ = false;
    last_ = p;
    box_.include(p);
    // With no pen-up time, no glyph is due while the pen is down.
    penUpAt_ = QDateTime();
    // A click without a move still leaves a dot of ink.
    QPainter painter(&image_);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawPoint(p);
    return changed.united(QRect(p, QSize(1, 1)));
}

QRect NotePad::move(QPoint pos)
{
    if (!penDown_)
        return {};
    const QPoint q = inkPoint(pos);
    box_.include(q);
    QPainter painter(&image_);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(last_, q);
    // Widened by a pixel on each side so the line's end pixels are surely repainted.
    const QRect changed = QRect(last_, q).normalized().adjusted(-1, -1, 1, 1);
    last_ = q;
    return changed;
}

QRect NotePad::penUp(const QDateTime &now)
{
    penDown_ = false;
    penUpAt_ = now;
    return {};
}

std::optional<qint64> NotePad::msUntilDue(const QDateTime &now) const
{
    // For example, pen up at t and now t + 250 leaves 350; once the pause is past, the value is
    // clamped to 0.
    if (box_.empty || penDown_ || !penUpAt_.isValid())
        return std::nullopt;
    return std::max<qint64>(0, kPauseMs - penUpAt_.msecsTo(now));
}

QRect NotePad::placeIfDue(const QDateTime &now)
{
    const auto left = msUntilDue(now);
    if (!left || *left > 0)
        return {};
    return placeGlyph();
}

QRect NotePad::placeGlyph()
{
    if (box_.empty)
        return {};
    const Placement p = place(box_, cursor_);
    // The cell is taken from the strokes before they are wiped.
    const QImage cell = andStretch(image_, p.source, p.destination.width(), p.destination.height());
    // Wipe the large strokes before drawing the small glyph, so a glyph written over
    // the text line does not wipe itself.
    QPainter painter(&image_);
    painter.fillRect(toRect(p.source), Qt::white);
    painter.drawImage(p.destination.left, p.destination.top, cell);
    painter.end();
    lastGlyph_ = p.destination;
    cursor_ = p.next;
    // The box is reset, so the next ink starts a fresh glyph.
    box_ = GlyphBox{};
    penUpAt_ = QDateTime();
    return toRect(p.source).united(toRect(p.destination));
}

// Space and Enter move only the cursor; a glyph still waiting for its pause is placed later at the
// new cursor.
void NotePad::space() { cursor_ = note::space(cursor_, lastGlyph_); }

void NotePad::enter() { cursor_ = newLine(lastGlyph_); }

namespace {
const QRect kPad(0, 0, kPadWidth, kPadHeight);

// Held on the pad, so the pointer never lands in the title bar or beside the window.
std::optional<QPoint> ontoThePad(QPoint from, QPoint to)
{
    // Moves only a pointer already on the pad, clamps the target into it, and gives no jump when
    // the clamped point is where the pointer already is.
    if (!kPad.contains(from))
        return std::nullopt;
    const QPoint at(qBound(0, to.x(), kPadWidth - 1), qBound(0, to.y(), kPadHeight - 1));
    if (at == from)
        return std::nullopt;
    return at;
}
} // namespace

std::optional<QPoint> NotePad::padPointerJump(QPoint pos)
{
    // When the ink would fall at or below the last row, the pointer moves down 32, clamped: y 670
    // goes to 688.
    if (pos.y() + kInkOffset >= kPadHeight)
        return ontoThePad(pos, QPoint(pos.x(), pos.y() + kInkOffset));
    return std::nullopt;
}

std::optional<QPoint> NotePad::windowPointerJump(QPoint pos)
{
    // Moves up 15: y 688 goes to 673; y 0 clamps back to 0, so there is no jump.
    if (pos.y() <= kPadHeight + 1)
        return ontoThePad(pos, QPoint(pos.x(), pos.y() - 15));
    return std::nullopt;
}

} // namespace qm::note
