/*
 * Runs the power-off countdown dialog. A one-second timer drives HaltCountdown, and each step sets
 * the label text and, when the time is up, calls confirm(). A show event starts the countdown and
 * the timer, and a show from code also sends a critical desktop notification. confirm() and done()
 * both stop the timer, and the done_ flag lets the power-off callback run at most once, whether OK
 * or the last tick called it.
 */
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
    setWindowTitle(tr("alert of halt"));
    setFixedSize(282, 191);

    countdownLabel_ = new QLabel(HaltCountdown::text(HaltCountdown::kSeconds), this);
    countdownLabel_->setObjectName(QStringLiteral("Label1"));
    countdownLabel_->setGeometry(16, 40, 250, 60);
    countdownLabel_->setAlignment(Qt::AlignCenter);
    countdownLabel_->setWordWrap(true);

    auto *okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("Button1"));
    okButton->setGeometry(40, 130, 80, 28);
    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("Button2"));
    cancelButton->setGeometry(162, 130, 80, 28);
    cancelButton->setDefault(true); // Enter must not power off by accident
    connect(okButton, &QPushButton::clicked, this, &CountdownWindow::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &CountdownWindow::tick);

    centreOnScreen(this);
}

void CountdownWindow::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored, so the notification is sent only for a show made from code.
    if (!event->spontaneous())
        DesktopNotifier::instance().notify(QStringLiteral("power-off"), windowTitle(), countdownLabel_->text(),
            DesktopNotifier::Urgency::Critical);
    // The countdown and the timer are started on every show event, spontaneous or not.
    countdown_.start();
    timer_->start();
    QDialog::showEvent(event);
}

void CountdownWindow::tick()
{
    const HaltCountdown::Step s = countdown_.step();
    countdownLabel_->setText(s.text);
    if (s.powerOff)
        confirm();
}

void CountdownWindow::confirm()
{
    // The timer is stopped before the done_ check, so no later tick can reach confirm() through a
    // timer that is still running.
    timer_->stop();
    if (done_)
        return;
    // done_ is set before the callback runs, so if the callback reaches the event loop, any
    // further call returns here instead of powering off twice.
    done_ = true;
    if (performPowerOff_)
        performPowerOff_();
    // Still here: the close was refused or the system said no; the countdown is over.
    accept();
}

// Accept and reject both end here: Cancel, Escape, the close button and confirm() itself. Stopping
// the timer here means no tick fires once the window has closed.
void CountdownWindow::done(int result)
{
    timer_->stop();
    QDialog::done(result);
}

} // namespace qm
