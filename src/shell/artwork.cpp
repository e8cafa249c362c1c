#include "artwork.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qm {

namespace {

// A quill: a curved vane with its shaft, in a square of side s.
void drawQuill(QPainter &p, qreal s, const QColor &vane, const QColor &shaft)
{
    QPainterPath feather;
    feather.moveTo(0.18 * s, 0.86 * s);
    feather.cubicTo(0.25 * s, 0.45 * s, 0.55 * s, 0.12 * s, 0.88 * s, 0.08 * s);
    feather.cubicTo(0.80 * s, 0.40 * s, 0.55 * s, 0.70 * s, 0.18 * s, 0.86 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(vane);
    p.drawPath(feather);
    p.setPen(QPen(shaft, qMax<qreal>(1.0, s / 24.0), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0.10 * s, 0.94 * s), QPointF(0.80 * s, 0.16 * s));
}

} // namespace

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64, 128}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0xF5, 0xE6, 0xB8));
        p.setPen(QPen(QColor(0x6B, 0x4E, 0x16), qMax(1, size / 32)));
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, size / 6.0);
        drawQuill(p, size, QColor(0x1F, 0x4E, 0x79), QColor(0x3A, 0x2A, 0x0A));
        icon.addPixmap(pm);
    }
    return icon;
}

QPixmap splashPicture()
{
    QPixmap pm(380, 287);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The sky changes from top to bottom only: one column of it, stretched across, paints
    // the same picture at a fraction of the cost (the splash is on the start's path).
    QImage column(1, 287, QImage::Format_RGB32);
    {
        QPainter c(&column);
        QLinearGradient sky(0, 0, 0, 287);
        sky.setColorAt(0, QColor(0xFF, 0xF8, 0xE1));
        sky.setColorAt(1, QColor(0xF0, 0xD9, 0x9A));
        c.fillRect(column.rect(), sky);
    }
    p.drawImage(pm.rect(), column);
    // Sheets of paper under the quill.
    p.setPen(QPen(QColor(0xB8, 0xA0, 0x6A), 1));
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor(255, 255, 255, 230 - i * 20));
        p.save();
        p.translate(150 + i * 8, 150 - i * 6);
        p.rotate(-6 + i * 5);
        p.drawRect(-90, -60, 180, 120);
        p.restore();
    }
    p.setPen(QPen(QColor(0xCF, 0xC3, 0xA8), 1));
    for (int y = 120; y < 200; y += 14)
        p.drawLine(80, y, 220, y - 10);
    p.translate(170, 20);
    drawQuill(p, 190, QColor(0x1F, 0x4E, 0x79), QColor(0x3A, 0x2A, 0x0A));
    return pm;
}

} // namespace qm
