#pragma once
// The painter's bitmap and the drawing operations the tools use. The geometry follows the
// classic raster rules the tools were designed for: a line leaves out its end pixel, a figure
// between corners A and B covers the pixels from min(A, B) up to but not including max(A, B),
// and nothing is antialiased. The not-XOR mix turns each covered pixel p into ~(c ^ p), so a
// figure drawn twice in that mix leaves the picture exactly as it was.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

namespace qm {

enum class Mix { Copy, NotXor };

struct Pen {
    QColor color = Qt::black;
    int width = 1;
    bool dashed = false;
    Mix mix = Mix::Copy;
};

class Canvas {
public:
    Canvas() = default;
    explicit Canvas(QSize size);

    // A white picture of the given size (an empty size gives an empty picture).
    void reset(QSize size);
    // Replaces the picture; it is held as 32-bit RGB.
    void setImage(const QImage &image);
    const QImage &image() const { return image_; }
    QSize size() const { return image_.size(); }
    bool contains(QPoint p) const { return image_.rect().contains(p); }

    Pen pen;
    QColor brush = Qt::white;

    // Pen line from a to b without the pixel at b; a == b draws nothing.
    void line(QPoint a, QPoint b);
    // Outline with the pen, interior with the brush, both in the pen's mix.
    void rectangle(QPoint a, QPoint b);
    void ellipse(QPoint a, QPoint b);
    // Rounded rectangle whose corner ellipse is cornerW x cornerH.
    void roundRect(QPoint a, QPoint b, int cornerW, int cornerH);
    // Brush fill of the rectangle, always in the copy mix, no outline.
    void fillRect(QPoint a, QPoint b);
    // Colour of one pixel; invalid outside the picture.
    QColor pixel(QPoint p) const;
    // One line of text with its top-left corner at p, the cells filled with the brush.
    void textOut(QPoint p, const QString &text, const QFont &font, const QColor &color);
    // The picture drawn at its own size with its top-left corner at p.
    void drawPicture(QPoint p, const QImage &picture);

    // The pixel span of the figure between two corners (empty when either side is 0).
    static QRect span(QPoint a, QPoint b);

private:
    template <typename F> void paint(bool outlined, F &&draw);

    QImage image_;
};

} // namespace qm
