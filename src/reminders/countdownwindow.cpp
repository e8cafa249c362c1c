#include "countdownwindow.h"
#include "desktopnotifier.h"
#include "windowplacement.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace qm {

CountdownWindow::CountdownWindow(std::function<void()> performPowerOff, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), performPowerOff_(std::move(performPowerOff))
{
    setObjectName(QStringLiteral("frmShut"));
    setWindowTitle(QStringLiteral("alert of halt"));
    setFixedSize(282, 191);

    countdownLabel = new QLabel(HaltCountdown::text(HaltCountdown::kSeconds), this);
    countdownLabel->setObjectName(QStringLiteral("Label1"));
    countdownLabel->setGeometry(16, 40, 250, 60);
    countdownLabel->setAlignment(Qt::AlignCenter);
    countdownLabel->setWordWrap(true);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(40, 130, 80, 28);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(162, 130, 80, 28);
    Button2->setDefault(true); // Enter must not power off by accident
    connect(Button1, &QPushButton::clicked, this, &CountdownWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &CountdownWindow::Button2Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &CountdownWindow::Timer1Timer);

    centreOnScreen(this);
}

void CountdownWindow::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        DesktopNotifier::instance().notify(QStringLiteral("power-off"), windowTitle(), countdownLabel->text(),
            DesktopNotifier::Urgency::Critical);
    countdown_.start();
    Timer1->start();
    QDialog::showEvent(event);
}

void CountdownWindow::Timer1Timer()
{
    const HaltCountdown::Step s = countdown_.step();
    countdownLabel->setText(s.text);
    if (s.powerOff)
        Button1Click();
}

void CountdownWindow::Button1Click()
{
    Timer1->stop();
    if (done_)
        return;
    done_ = true;
    if (performPowerOff_)
        performPowerOff_();
    // Still here: the close was refused or the system said no; the countdown is over.
    accept();
}

void CountdownWindow::Button2Click() { reject(); }

void CountdownWindow::done(int result)
{
    Timer1->stop();
    QDialog::done(result);
}

} // namespace qm
