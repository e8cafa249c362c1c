#pragma once
// The power-off countdown window "alert of halt": ten seconds, then the computer is
// switched off unless the user cancels. Made by the tick for one modal showing.
#include "shutdownrules.h"

#include <QDialog>
#include <functional>

class QLabel;
class QTimer;

namespace qm {

class CountdownWindow : public QDialog {
    Q_OBJECT
public:
    // performPowerOff is called at most once, by "OK" or when the time is up.
    explicit CountdownWindow(std::function<void()> performPowerOff, QWidget *parent = nullptr);

public Q_SLOTS:
    // One second of the countdown: the text, and the power-off when the time is up.
    void tick();
    // "OK": the power-off at once.
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override; // every way out ends the countdown

private:
    QLabel *countdownLabel_ = nullptr;
    QTimer *timer_ = nullptr;
    std::function<void()> performPowerOff_;
    HaltCountdown countdown_;
    bool done_ = false;
};

} // namespace qm
