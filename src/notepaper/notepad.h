#pragma once
// The handwriting pad without its window: the picture, the pending glyph, the text
// cursor, and the pen events with the moments they happen at (the window passes the
// program clock, tests pass chosen moments).
#include "glyphrules.h"

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <optional>

namespace qm::note {

class NotePad {
public:
    NotePad();

    const QImage &image() const { return image_; }

    // Wipes the pad and returns the text cursor to the top left. The pending glyph box
    // and the last glyph's place are kept.
    void clear();

    // A stroke starts at pad position pos. A glyph left pending for a full pause is
    // placed first. Returns the part of the pad that changed.
    QRect penDown(QPoint pos, const QDateTime &now);
    // The pointer moved to pad position pos; with the pen down this inks a line.
    QRect move(QPoint pos);
    QRect penUp(const QDateTime &now);

    // Places the pending glyph when the pen has rested for the full pause.
    // Returns the changed part of the pad (empty when nothing was placed).
    QRect placeIfDue(const QDateTime &now);
    // Milliseconds until the pending glyph is due; nullopt when nothing is waiting.
    std::optional<qint64> msUntilDue(const QDateTime &now) const;
    // Places the pending glyph now (algorithm of the timer).
    QRect placeGlyph();

    void space();
    void enter();

    // Whether anything was written since the pad was made or cleared.
    bool isBlank() const { return blank_; }
    bool penIsDown() const { return penDown_; }
    bool glyphPending() const { return !box_.empty; }
    const GlyphBox &glyphBox() const { return box_; }
    TextCursor textCursor() const { return cursor_; }
    void setTextCursor(TextCursor c) { cursor_ = c; }
    const Span &lastGlyph() const { return lastGlyph_; }

    // Where the pointer is sent: from pad position pos while writing near the bottom
    // edge, and from window position pos near the pad's bottom edge. Both are in the
    // coordinates they were given in (the pad sits at the window's top left). The pointer
    // is moved only while it is over the pad, and only to a place on the pad.
    static std::optional<QPoint> padPointerJump(QPoint pos);
    static std::optional<QPoint> windowPointerJump(QPoint pos);

    static QPoint inkPoint(QPoint pos) { return {pos.x(), pos.y() + kInkOffset}; }

private:
    QImage image_;
    bool penDown_ = false;
    bool blank_ = true;
    QPoint last_;
    GlyphBox box_;
    TextCursor cursor_;
    Span lastGlyph_;
    QDateTime penUpAt_;
};

} // namespace qm::note
