#pragma once
// The power-off countdown window "alert of halt": ten seconds, then the computer is
// switched off unless the user cancels. Made by the tick for one modal showing.
#include "shutdownrules.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace qm {

class CountdownWindow : public QDialog {
    Q_OBJECT
public:
    // performPowerOff is called at most once, by "OK" or when the time is up.
    explicit CountdownWindow(std::function<void()> performPowerOff, QWidget *parent = nullptr);

    QLabel *countdownLabel = nullptr;
    QPushButton *Button1 = nullptr; // "OK"
    QPushButton *Button2 = nullptr; // "Cancel"
    QTimer *Timer1 = nullptr;

public Q_SLOTS:
    void Timer1Timer();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override; // every way out ends the countdown

private:
    std::function<void()> performPowerOff_;
    HaltCountdown countdown_;
    bool done_ = false;
};

} // namespace qm
