/*
 * Paints a 100-pixel analogue clock from Clock::now(): while the widget is shown, a one-second
 * timer asks for a repaint. Each repaint draws the face, twelve ticks and three hands, each hand
 * turned to its angle for the current time.
 */
#include "analogclock.h"
#include "clock.h"

#include <QPainter>
#include <QtMath>

namespace qm {

AnalogClock::AnalogClock(QWidget *parent) : QWidget(parent)
{
    setFixedSize(100, 100);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// The clock only ticks while it can be seen.
void AnalogClock::showEvent(QShowEvent *) { timer_.start(); }
void AnalogClock::hideEvent(QHideEvent *) { timer_.stop(); }

void AnalogClock::paintEvent(QPaintEvent *)
{
    const QTime t = Clock::now().time();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    // The 2 pixels taken off keep the 2-pixel rim inside the widget; at 100 by 100, r is 48.
    const qreal r = qMin(width(), height()) / 2.0 - 2;
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(0, 0), r, r);
    p.setPen(QPen(Qt::white, 2));
    for (int i = 0; i < 12; ++i) {
        p.drawLine(QPointF(0, -r + 4), QPointF(0, -r + 10));
        // Each tick is drawn at the top before the painter turns 30 degrees; twelve turns make
        // 360, so the painter is upright again for the hands.
        p.rotate(30);
    }
    auto hand = [&](qreal angle, qreal length, qreal width, const QColor &colour) {
        p.save();
        p.rotate(angle);
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, 6), QPointF(0, -length));
        p.restore();
    };
    // The hour hand also moves with the minutes: at 3:30 it sits at 30 × 3.5 = 105 degrees.
    hand(30.0 * (t.hour() % 12 + t.minute() / 60.0), r * 0.5, 4, Qt::white);
    hand(6.0 * (t.minute() + t.second() / 60.0), r * 0.75, 3, Qt::white);
    hand(6.0 * t.second(), r * 0.85, 1.5, QColor(0x30, 0x70, 0xFF));
}

} // namespace qm
