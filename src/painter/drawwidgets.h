#pragma once
// The painter window's own controls: the canvas control, the inserted-picture overlay,
// clickable labels, the colour boxes, the colour grid and the palette panel.
#include "canvas.h"
#include "clicklabel.h"

#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QWidget>

namespace qm {

// Shows the canvas picture stretched to the control's size and reports the mouse in
// control coordinates.
class CanvasView : public QWidget {
    Q_OBJECT
public:
    CanvasView(const Canvas &canvas, QWidget *parent);

Q_SIGNALS:
    void pressed(QPoint p, Qt::MouseButton button);
    void moved(QPoint p);
    void released(QPoint p, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    const Canvas &canvas_;
};

// A picture floating over the canvas at its own size.
class OverlayView : public QWidget {
    Q_OBJECT
public:
    explicit OverlayView(QWidget *parent);
    void setPicture(const QImage &picture);
    const QImage &picture() const { return picture_; }

Q_SIGNALS:
    void pressed(QPoint local);
    void moved(QPoint local);
    void released();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    QImage picture_;
};

// A drop-down of the sixteen standard colours with their swatches.
class ColorBox : public QComboBox {
    Q_OBJECT
public:
    ColorBox(const QColor &initial, QWidget *parent);
    QColor color() const;
    void setColor(const QColor &c);

Q_SIGNALS:
    // Only the user's choice, not setColor().
    void colorChosen(const QColor &c);
};

// Four rows of four standard colours; a left click picks the foreground, a right click the
// background. Both start as black.
class ColorGrid : public QWidget {
    Q_OBJECT
public:
    explicit ColorGrid(QWidget *parent);
    QColor foregroundColor() const;
    QColor backgroundColor() const;
    int foregroundIndex() const { return fg_; }
    int backgroundIndex() const { return bg_; }
    QRect cellRect(int index) const;

Q_SIGNALS:
    void leftClicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    int cellAt(QPoint p) const;
    int fg_ = 0, bg_ = 0;
};

// The tool palette's panel; reports the pointer over its own background.
class PalettePanel : public QFrame {
    Q_OBJECT
public:
    explicit PalettePanel(QWidget *parent);
Q_SIGNALS:
    void pointerOverBackground();

protected:
    void mouseMoveEvent(QMouseEvent *e) override;
};

// The pictures of the palette buttons, drawn here rather than shipped.
QIcon toolIcon(int code);

} // namespace qm
