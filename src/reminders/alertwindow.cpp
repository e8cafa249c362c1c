#include "alertwindow.h"
#include "clock.h"
#include "desktopnotifier.h"
#include "logging.h"
#include "windowplacement.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace qm {

namespace {

// A small bell for the blink picture.
QPixmap bellPicture()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 70, 0), 1.5));
    p.setBrush(QColor(250, 190, 30));
    QPainterPath bell;
    bell.moveTo(16, 4);
    bell.cubicTo(8, 4, 8, 12, 8, 18);
    bell.lineTo(5, 24);
    bell.lineTo(27, 24);
    bell.lineTo(24, 18);
    bell.cubicTo(24, 12, 24, 4, 16, 4);
    p.drawPath(bell);
    p.drawEllipse(QPointF(16, 26.5), 3, 3);
    return pm;
}

} // namespace

AlertWindow::AlertWindow(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmawoke"));
    setWindowTitle(tr("Alert"));
    setFixedSize(417, 320);
    setModal(false);

    // Many items at once still fit: the label scrolls inside its box.
    auto *scroll = new QScrollArea(this);
    scroll->setGeometry(24, 40, 359, 226);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    messageLabel_ = new QLabel(scroll);
    messageLabel_->setObjectName(QStringLiteral("strMsg"));
    messageLabel_->setWordWrap(true);
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f = messageLabel_->font();
    f.setPixelSize(16);
    messageLabel_->setFont(f);
    scroll->setWidget(messageLabel_);

    bellLabel_ = new QLabel(this);
    bellLabel_->setObjectName(QStringLiteral("Image1"));
    bellLabel_->setGeometry(417 - 32 - 12, 8, 32, 32);
    bellLabel_->setPixmap(bellPicture());

    auto *seenButton = new QPushButton(tr("I see"), this);
    seenButton->setObjectName(QStringLiteral("Button75"));
    seenButton->setGeometry(417 / 2 - 100, 278, 95, 28);
    seenButton->setDefault(true);
    connect(seenButton, &QPushButton::clicked, this, &AlertWindow::acknowledge);

    // Beside "I see": Snooze, its moments in a menu (Space or a click opens it).
    snoozeButton_ = new QPushButton(tr("&Snooze"), this);
    snoozeButton_->setObjectName(QStringLiteral("snoozeButton"));
    snoozeButton_->setGeometry(417 / 2 + 5, 278, 95, 28);
    snoozeButton_->setAutoDefault(false);
    snoozeButton_->setEnabled(false);
    auto *menu = new QMenu(snoozeButton_);
    const std::pair<SnoozeChoice, QString> choices[]
        = {{SnoozeChoice::FiveMinutes, tr("For &5 minutes")}, {SnoozeChoice::TenMinutes, tr("For &10 minutes")},
            {SnoozeChoice::OneHour, tr("For 1 &hour")}, {SnoozeChoice::Tomorrow, tr("Until &tomorrow at this time")}};
    for (const auto &[choice, text] : choices) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QStringLiteral("snooze%1").arg(int(choice)));
        connect(a, &QAction::triggered, this, [this, c = choice] { snooze(c); });
    }
    snoozeButton_->setMenu(menu);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &AlertWindow::blink);

    centreOnScreen(this);
}

void AlertWindow::appendItem(const QString &content)
{
    text_ += content + u'\n';
    messageLabel_->setText(text_);
    newItems_ = true;
}

void AlertWindow::appendItem(const RaisedItem &item, const QDate &today)
{
    items_ << item;
    snoozeButton_->setEnabled(true);
    appendItem(itemLine(item, today));
}

QDateTime AlertWindow::snoozedUntil(SnoozeChoice choice, const QDateTime &now)
{
    // Minutes pass as real time; tomorrow keeps the clock time across a change of summer time.
    switch (choice) {
    case SnoozeChoice::FiveMinutes:
        return now.addSecs(5 * 60);
    case SnoozeChoice::TenMinutes:
        return now.addSecs(10 * 60);
    case SnoozeChoice::OneHour:
        return now.addSecs(3600);
    case SnoozeChoice::Tomorrow:
        return now.addDays(1);
    }
    return now;
}

void AlertWindow::snooze(SnoozeChoice choice)
{
    const QDateTime until = snoozedUntil(choice, Clock::now());
    if (snoozer_ && !items_.isEmpty() && !snoozer_(items_, until))
        return;
    acknowledge();
}

void AlertWindow::showAlert()
{
    if (!timer_->isActive())
        timer_->start();
    show();
    raise();
    // New items also go to the desktop, where the user sees them on any workspace.
    if (newItems_)
        DesktopNotifier::instance().notify(QStringLiteral("alert"), windowTitle(), text_.trimmed());
    newItems_ = false;
}

void AlertWindow::blink()
{
    bellLabel_->setVisible(bellLabel_->isHidden());
    beep();
}

// A sound of our own through the audio output, heard also where there is no PC speaker;
// the player is made on the first beep, so a start without alerts loads no audio at all.
// Without an audio output (or without the media module) the system beep is all there is.
void AlertWindow::beep()
{
    if (!beep_ && !noAudio_) {
        QString error;
        beep_ = alertSoundEntry.make(&error, this);
        noAudio_ = !beep_;
        if (!error.isEmpty())
            qCWarning(lcReminders).noquote() << "The alert sound cannot be played, the system beep serves:" << error;
    }
    if (noAudio_)
        QApplication::beep();
    else if (!beep_->isPlaying())
        beep_->play();
}

void AlertWindow::acknowledge()
{
    text_.clear();
    items_.clear();
    snoozeButton_->setEnabled(false);
    messageLabel_->clear();
    timer_->stop();
    bellLabel_->show();
    hide();
}

} // namespace qm
