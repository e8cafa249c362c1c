/*
 * Draws and reports input for the painter window's own controls. CanvasView paints the canvas
 * image stretched over its whole area and forwards press, move and release as signals in its own
 * coordinates; OverlayView does the same for a picture shown at its own size, plus double-clicks.
 * ColorBox keeps each colour as its item data, so lookups go by colour value. ColorGrid splits its
 * area into a 4 by 4 grid of cells, one per standard colour, and keeps the chosen foreground and
 * background indexes. toolIcon draws each palette button's picture from its tool code.
 */
#include "drawwidgets.h"

#include "drawtools.h"
#include "palette.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qm {

CanvasView::CanvasView(const Canvas &canvas, QWidget *parent) : QWidget(parent), canvas_(canvas)
{
    // Tracking makes moved fire without a button held, which the window's position label relies
    // on.
    setMouseTracking(true);
    // Every pixel is painted below, by the white fill or the stretched image, so Qt need not clear
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

void CanvasView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (canvas_.image().isNull())
        p.fillRect(rect(), Qt::white);
    else
        p.drawImage(rect(), canvas_.image()); // stretched to the control, no smoothing
}

// Positions are truncated to whole control pixels; mapping them onto the picture is left to the
// receiver.
void CanvasView::mousePressEvent(QMouseEvent *e) { Q_EMIT pressed(e->position().toPoint(), e->button()); }
void CanvasView::mouseMoveEvent(QMouseEvent *e) { Q_EMIT moved(e->position().toPoint()); }
void CanvasView::mouseReleaseEvent(QMouseEvent *e) { Q_EMIT released(e->position().toPoint(), e->button()); }

OverlayView::OverlayView(QWidget *parent) : QWidget(parent) { setCursor(Qt::SizeAllCursor); }

void OverlayView::setPicture(const QImage &picture)
{
    // The widget takes the picture's exact size, and paintEvent draws it unscaled at (0, 0), so
    // the overlay covers only the picture.
    picture_ = picture;
    resize(picture.size());
    update();
}

void OverlayView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

void OverlayView::mousePressEvent(QMouseEvent *e) { Q_EMIT pressed(e->position().toPoint()); }
void OverlayView::mouseMoveEvent(QMouseEvent *e) { Q_EMIT moved(e->position().toPoint()); }
void OverlayView::mouseReleaseEvent(QMouseEvent *) { Q_EMIT released(); }
void OverlayView::mouseDoubleClickEvent(QMouseEvent *) { Q_EMIT doubleClicked(); }

// The outline rect 0..13 with a 1-pixel pen covers 14 pixels, so the border lies on the pixmap's
// last row and column.
static QIcon swatch(const QColor &c)
{
    QPixmap pm(14, 14);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 13, 13);
    return QIcon(pm);
}

ColorBox::ColorBox(const QColor &initial, QWidget *parent) : QComboBox(parent)
{
    // The colour is stored as the item's data, which color() reads back and setColor() searches by
    // value; the name is translated in the "qm" context.
    for (size_t i = 0; i < standardColors().size(); ++i)
        addItem(swatch(standardColors()[i]), QCoreApplication::translate("qm", standardColorNames()[i]),
            standardColors()[i]);
    setColor(initial);
    // activated fires only on a user's choice, never on setCurrentIndex, so setColor() emits
    // nothing.
    connect(this, &QComboBox::activated, this, [this](int) { Q_EMIT colorChosen(color()); });
}

QColor ColorBox::color() const { return currentData().value<QColor>(); }

void ColorBox::setColor(const QColor &c)
{
    // A colour not in the list is appended once under its #rrggbb name; later calls with it find
    // that item.
    int i = findData(c);
    if (i < 0) {
        addItem(swatch(c), c.name(), c);
        i = count() - 1;
    }
    setCurrentIndex(i);
}

ColorGrid::ColorGrid(QWidget *parent) : QWidget(parent) { }

QColor ColorGrid::foregroundColor() const { return standardColors()[size_t(fg_)]; }
QColor ColorGrid::backgroundColor() const { return standardColors()[size_t(bg_)]; }

QRect ColorGrid::cellRect(int index) const
{
    // Integer division: a 86-pixel-wide grid gives 21-pixel columns, and the 2 leftover pixels on
    // the right belong to no cell.
    const int w = width() / 4, h = height() / 4;
    // Index 5 gives column 5 % 4 = 1 and row 5 / 4 = 1, so the cell starts at (w, h).
    return QRect((index % 4) * w, (index / 4) * h, w, h);
}

int ColorGrid::cellAt(QPoint p) const
{
    for (int i = 0; i < 16; ++i)
        if (cellRect(i).contains(p))
            return i;
    // A point in the leftover margin or outside the widget hits no cell.
    return -1;
}

void ColorGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (int i = 0; i < 16; ++i) {
        // Shrinking by one keeps the outline, which drawRect draws one pixel wider and taller,
        // inside its own cell.
        const QRect r = cellRect(i).adjusted(0, 0, -1, -1);
        p.fillRect(r, standardColors()[size_t(i)]);
        p.setPen(Qt::gray);
        p.drawRect(r);
    }
    // FG and BG marks as small letters in the cells.
    QFont f = font();
    // A 12-pixel-high cell gives 9-pixel letters; the letters never go below 7 pixels.
    f.setPixelSize(qMax(7, cellRect(0).height() - 3));
    p.setFont(f);
    auto mark = [&](int i, const QString &text, Qt::Alignment align) {
        const QColor c = standardColors()[size_t(i)];
        // Dark cells (grey level under 128) get a white letter, light ones black.
        p.setPen(qGray(c.rgb()) < 128 ? Qt::white : Qt::black);
        p.drawText(cellRect(i).adjusted(1, 0, -1, 0), int(align | Qt::AlignVCenter), text);
    };
    // F is aligned left and B right, so both stay readable when they mark the same cell.
    mark(fg_, QStringLiteral("F"), Qt::AlignLeft);
    mark(bg_, QStringLiteral("B"), Qt::AlignRight);
}

void ColorGrid::mousePressEvent(QMouseEvent *e)
{
    const int i = cellAt(e->position().toPoint());
    if (i < 0)
        return;
    // Only a left click is signalled; a right click just changes the background, which the window
    // reads at the next left click.
    if (e->button() == Qt::LeftButton) {
        fg_ = i;
        update();
        Q_EMIT leftClicked();
    } else if (e->button() == Qt::RightButton) {
        bg_ = i;
        update();
    }
}

PalettePanel::PalettePanel(QWidget *parent) : QFrame(parent) { setMouseTracking(true); }

void PalettePanel::mouseMoveEvent(QMouseEvent *e)
{
    // Every move event that reaches the panel emits, before the base class handles it.
    Q_EMIT pointerOverBackground();
    QFrame::mouseMoveEvent(e);
}

namespace {

// The outline tools: select, line, rectangle, ellipse, rounded rectangle, polygon.
void drawShapeToolIcon(QPainter &p, int code)
{
    switch (code) {
    case ToolSelect: {
        QPen pen(Qt::black, 1, Qt::DashLine);
        p.setPen(pen);
        p.drawRect(4, 4, 16, 16);
        break;
    }
    case ToolLine:
        p.drawLine(4, 20, 20, 4);
        break;
    case ToolRectangle:
        p.drawRect(4, 6, 16, 12);
        break;
    case ToolEllipse:
        p.drawEllipse(3, 6, 18, 12);
        break;
    case ToolRound:
        p.drawRoundedRect(3, 5, 18, 14, 5, 5);
        break;
    case ToolPolygon:
        p.drawPolyline(QPolygon({QPoint(3, 20), QPoint(8, 5), QPoint(14, 16), QPoint(21, 4)}));
        break;
    default:
        break;
    }
}

// The tools that lay paint down or pick it up.
void drawPaintToolIcon(QPainter &p, int code)
{
    switch (code) {
    case ToolPencil:
        p.setBrush(QColor(240, 200, 60));
        p.drawPolygon(QPolygon({QPoint(5, 19), QPoint(16, 4), QPoint(20, 8), QPoint(9, 21)}));
        break;
    case ToolBrush:
        for (QPoint d : {QPoint(5, 6), QPoint(9, 4), QPoint(13, 8), QPoint(7, 11), QPoint(12, 13), QPoint(17, 10),
                 QPoint(15, 17), QPoint(8, 18), QPoint(19, 19), QPoint(4, 15)})
            p.drawPoint(d);
        break;
    case ToolPaint:
        p.setBrush(QColor(60, 120, 220));
        p.drawRect(4, 10, 12, 10);
        p.drawLine(16, 10, 21, 4);
        break;
    case ToolText: {
        QFont f;
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case ToolStraw:
        p.drawLine(5, 20, 15, 10);
        p.setBrush(Qt::black);
        p.drawEllipse(14, 4, 6, 6);
        break;
    case ToolErase:
        p.setBrush(QColor(240, 170, 190));
        p.drawPolygon(QPolygon({QPoint(3, 15), QPoint(12, 6), QPoint(21, 12), QPoint(12, 20)}));
        break;
    default:
        break;
    }
}

// Zoom, "Insert picture" (15) and "Export as JPG" (16).
void drawViewToolIcon(QPainter &p, int code)
{
    switch (code) {
    case ToolZoomIn:
    case ToolZoomOut:
        p.drawEllipse(3, 3, 13, 13);
        p.drawLine(14, 14, 21, 21);
        p.drawLine(6, 9, 13, 9);
        if (code == ToolZoomIn)
            p.drawLine(9, 6, 9, 13);
        break;
    // Codes 15 and 16 are not tools; they are the two buttons placed after the zoom tools.
    case 15: // insert picture
        p.setBrush(QColor(150, 200, 240));
        p.drawRect(3, 5, 18, 14);
        p.setBrush(QColor(60, 150, 60));
        p.drawPolygon(QPolygon({QPoint(4, 18), QPoint(10, 10), QPoint(15, 18)}));
        break;
    case 16: { // export as JPG
        QFont f;
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.drawRect(2, 4, 20, 16);
        p.drawText(QRect(2, 4, 20, 16), Qt::AlignCenter, QStringLiteral("JPG"));
        break;
    }
    default:
        break;
    }
}

} // namespace

// Codes up to ToolPolygon go to the outline drawer, up to ToolErase to the paint drawer, the rest
// to the view drawer; a code none of them knows leaves the transparent pixmap blank.
QIcon toolIcon(int code)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    if (code <= ToolPolygon)
        drawShapeToolIcon(p, code);
    else if (code <= ToolErase)
        drawPaintToolIcon(p, code);
    else
        drawViewToolIcon(p, code);
    return QIcon(pm);
}

} // namespace qm
