/*
 * Paints the month of date_ as a grid of eight rows: a title, the locale's short day names, and
 * six week rows, with date_'s own day filled in blue and Saturdays and Sundays in red. setDate
 * only stores the date and asks for a repaint.
 */
#include "monthcalendar.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPainter>

namespace qm {

MonthCalendar::MonthCalendar(QWidget *parent) : QWidget(parent), date_(QDate::currentDate())
{
    setMinimumSize(200, 140);
}

void MonthCalendar::setDate(const QDate &date)
{
    date_ = date;
    update();
}

void MonthCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QLocale locale;
    const QRect r = rect().adjusted(1, 1, -1, -1);
    const int rows = 8; // title, day names, six weeks
    const qreal cellW = r.width() / 7.0, cellH = r.height() / qreal(rows);
    p.fillRect(r, Qt::white);
    p.setPen(QColor(0xB0, 0xB0, 0xB0));
    p.drawRect(r);

    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    const QRectF title(r.left(), r.top(), r.width(), cellH);
    p.fillRect(title, QColor(0x1F, 0x4E, 0x79));
    p.setPen(Qt::white);
    // The order of month and year is the language's: its catalogue holds the format.
    const QString monthFormat = QCoreApplication::translate("qm", "MMMM yyyy", "format of the month's title");
    p.drawText(title, Qt::AlignCenter, locale.toString(date_, monthFormat));

    f.setBold(false);
    p.setFont(f);
    const int firstDay = locale.firstDayOfWeek();
    for (int c = 0; c < 7; ++c) {
        // Maps a column to Qt's weekday 1..7, starting at the locale's first day; with Sunday (7)
        // first, column 0 gives 7 and column 1 gives 1.
        const int weekday = (firstDay - 1 + c) % 7 + 1;
        p.setPen(weekday >= 6 ? QColor(0xC0, 0x30, 0x30) : QColor(0x40, 0x40, 0x40));
        p.drawText(QRectF(r.left() + c * cellW, r.top() + cellH, cellW, cellH), Qt::AlignCenter,
            locale.dayName(weekday, QLocale::ShortFormat));
    }
    const QDate first(date_.year(), date_.month(), 1);
    // How many cells the first of the month sits past the first column; a Wednesday (3) with
    // Monday first gives 2. The last cell is then at most 6 + 30 = 36, which is still inside the
    // sixth week row.
    const int offset = (first.dayOfWeek() - firstDay + 7) % 7;
    for (int day = 1; day <= date_.daysInMonth(); ++day) {
        const int cell = offset + day - 1;
        const QRectF box(r.left() + (cell % 7) * cellW, r.top() + (2 + cell / 7) * cellH, cellW, cellH);
        if (day == date_.day()) {
            p.fillRect(box.adjusted(1, 1, -1, -1), QColor(0x30, 0x80, 0xC8));
            p.setPen(Qt::white);
        } else {
            const int weekday = QDate(date_.year(), date_.month(), day).dayOfWeek();
            p.setPen(weekday >= 6 ? QColor(0xC0, 0x30, 0x30) : Qt::black);
        }
        p.drawText(box, Qt::AlignCenter, QString::number(day));
    }
}

} // namespace qm
