#pragma once
// The painter's drawing state and what each tool does with the mouse. It works on a Canvas
// and knows nothing of widgets: the window passes mouse events in, reads the state back
// and places its controls (text box, canvas control size) from it.
#include "canvas.h"

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QVector>
#include <random>

namespace qm {

// Tool codes as the palette numbers them.
enum Tool : int {
    ToolSelect = 1,
    ToolLine,
    ToolRectangle,
    ToolEllipse,
    ToolRound,
    ToolPolygon,
    ToolPencil,
    ToolBrush,
    ToolPaint,
    ToolText,
    ToolStraw,
    ToolErase,
    ToolZoomIn,
    ToolZoomOut,
};

enum class MouseButton { Left, Middle, Right };

// What a press asks the window to do besides drawing.
enum class PressEffect { None, ViewResized, PlaceTextBox };

// The cursor file of a tool under icon/, or an empty string for the system cross.
QString toolCursorFile(int tool);

// The w + 31 dots of one spray at s: each in the square of side w + 10 whose top-left is s.
QVector<QPoint> sprayDots(QPoint s, int w, std::minstd_rand &rng);

class DrawTools {
public:
    // Largest side of the canvas control that Zoom in makes, and the smallest Zoom out leaves.
    static constexpr int kMaxViewSide = 16384;
    static constexpr int kMinViewSide = 8;
    // The widths the Width box accepts.
    static constexpr int kMinWidth = 1;
    static constexpr int kMaxWidth = 200;

    explicit DrawTools(Canvas &canvas);

    Canvas &canvas() { return canvas_; }
    int tool() const { return tool_; }
    bool drawing() const { return drawing_; }
    QPoint start() const { return s_; }
    QPoint end() const { return e_; }
    bool framePending() const { return pending_; }
    bool chainActive() const { return chain_; }

    // The colour and width boxes. Setting these is what a user's change of the box does.
    QColor foreColor() const { return fore_; }
    QColor backColor() const { return back_; }
    QColor fillColor() const { return fill_; }
    int width() const { return width_; }
    void setForeColor(const QColor &c); // pen colour := c
    void setBackColor(const QColor &c);
    void setFillColor(const QColor &c); // brush colour := c
    // pen width := w when w is from kMinWidth to kMaxWidth; otherwise refused (false).
    bool setWidth(int w);

    // The displayed size of the canvas control; the picture is shown stretched to it.
    QSize viewSize() const { return view_; }
    void setViewSize(QSize s) { view_ = s; }

    // New: a white picture of the control's size; brush := fill colour, S := E := (0, 0).
    // A pending frame and a polygon chain belong to the old picture and end here.
    void newPicture(QSize size);
    // Open: the canvas takes the picture and the control takes its size; as New, the old
    // picture's frame and chain end.
    void openPicture(const QImage &picture);

    // Whether the picture differs from what New, Open or the last markSaved() left.
    bool pictureChanged() const { return canvas_.image() != clean_; }
    void markSaved() { clean_ = canvas_.image(); }

    // A position on the canvas control as a position on the picture, which the control
    // shows stretched to its size.
    QPoint toPicture(QPoint control) const;

    // Choosing a palette tool (codes 1 to 14).
    void chooseTool(int tool);
    // Mouse on the canvas, in canvas control coordinates. The tools' cursor offsets are
    // screen pixels and are applied before the position is mapped onto the picture.
    PressEffect press(QPoint p, MouseButton button);
    void move(QPoint p);
    void release();
    // The colour grid's left click: pen := fg and fore colour box := fg, brush and fill box := bg.
    void gridClick(const QColor &fg, const QColor &bg);
    // Runs the current tool's step over a pending frame in the not-XOR mix and clears the mark.
    void flushPending();
    // Writes the text box's lines at its place (picture coordinates), 20 pixels apart,
    // opaque on the brush colour.
    void commitText(QPoint boxTopLeft, const QStringList &lines, const QFont &font);
    // Draws a picture onto the canvas at p at its own size (the stamped overlay).
    void stamp(QPoint p, const QImage &picture);

    // The fonts of the text commit: pointing at the palette, and Save.
    static QFont paletteCommitFont();
    static QFont saveCommitFont();
    // The text box's own font.
    static QFont textBoxFont();
    static const QString &textBoxFontFamily();

private:
    void drawStep(Mix mix);
    void forgetOldPicture();
    static bool rubberBand(int tool) { return tool < ToolPencil; }
    static bool shape(int tool) { return tool >= ToolLine && tool <= ToolPolygon; }

    Canvas &canvas_;
    int tool_ = ToolSelect;
    bool drawing_ = false;
    QPoint s_, e_;
    bool pending_ = false;
    bool chain_ = false;
    QColor fore_ = Qt::black, back_ = Qt::white, fill_ = Qt::white;
    int width_ = 1;
    QSize view_;
    QImage clean_;
    std::minstd_rand rng_;
};

} // namespace qm
