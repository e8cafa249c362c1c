#pragma once
// The reminders of the main window: its once-a-second tick (the scheduled power-off, the
// clock and plan countdown, today's appointments, the timed alerts), the alert window
// and the power-off countdown window. The main window makes one, calls tick() from its
// timer and shows what ticked() reports in its top panel.
#include "reminderrules.h"
#include "shutdownrules.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace qm {

class DataModule;
class AlertWindow;
class CountdownWindow;

// Shows a tick's findings in the lines of a top panel: the time, the plan countdown,
// today's appointments and the alerts. A step that did not run to its end leaves its line.
void showTickIn(const TickOutcome &outcome, QLabel *time, QLabel *countdown, QLabel *appointments, QLabel *alerts);

class Reminders : public QObject {
    Q_OBJECT
public:
    // window: the main window (parent of this object and of the countdown window).
    // postEdits: posts every pending edit without ending anything; false when a post was
    // refused. endProgram: ends the program once the power-off has been accepted.
    // powerOff: the power-off to use; null uses logind. Not owned.
    Reminders(DataModule *data, std::function<bool()> postEdits, std::function<void()> endProgram, QWidget *window,
        PowerOff *powerOff = nullptr);
    ~Reminders() override;

    // The alert window, made when first needed: start-up does not build a hidden window.
    AlertWindow *alertWindow() const;
    // The countdown window while it is open, else null.
    CountdownWindow *countdownWindow() const;
    ReminderRules &rules() { return rules_; }

    // The group "Setup shutdown time" of the alerts panel.
    void armShutdown(const QDateTime &at);
    void setShutdownMoment(const QDateTime &at);
    void cancelShutdown();
    bool shutdownArmed() const { return schedule_.isArmed(); }

public Q_SLOTS:
    void tick();

Q_SIGNALS:
    // The tick found the power-off time passed and opens the countdown window (the
    // group's "Cancel" is disabled from now on).
    void shutdownStarted();
    // What the tick's steps 2 to 4 found, before the alert window shows what they raised.
    void ticked(const qm::TickOutcome &outcome);

private:
    void performPowerOff();
    // Puts the alert window's items off (Snooze); false when it failed and was told.
    bool snooze(const QList<RaisedItem> &items, const QDateTime &until) const;
    void report(const TickOutcome &out);
    void flushReports();

    DataModule *data_;
    std::function<bool()> postEdits_;
    std::function<void()> endProgram_;
    QPointer<QWidget> window_;
    std::unique_ptr<PowerOff> ownPowerOff_;
    PowerOff *powerOff_;

    ReminderRules rules_;
    ShutdownSchedule schedule_;
    mutable AlertWindow *alertWindow_ = nullptr;
    QPointer<CountdownWindow> frmShut_;
    bool poweringOff_ = false;

    // Messages of the tick wait here while one is on screen, so that ticks running under
    // an open message box do not stack boxes; an engine error is told once, not each second.
    struct Report {
        bool error;
        QString text;
    };
    QList<Report> reports_;
    bool reporting_ = false;
    QString lastError_;
};

} // namespace qm
