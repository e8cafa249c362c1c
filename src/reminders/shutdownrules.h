#pragma once
// The scheduled power-off, without widgets: the schedule the alerts panel sets and the
// tick checks, the ten-second countdown, and the seam through which the computer is
// switched off (tests install their own; no test may ever power off the machine).
#include <QCoreApplication>
#include <QDateTime>
#include <QString>

namespace qm {

// Off at every start; nothing of it is stored.
class ShutdownSchedule {
public:
    // "Setup": the moment to power off, as nextAt() gives it.
    void arm(const QDateTime &at)
    {
        at_ = at;
        armed_ = true;
    }
    // The picker changed: while armed the new time counts without a new "Setup".
    void setMoment(const QDateTime &at) { at_ = at; }
    void cancel() { armed_ = false; }
    bool isArmed() const { return armed_; }
    QDateTime moment() const { return at_; }

    // The tick's check: true once, when armed and now is later than the moment; the
    // schedule is off again from then on.
    bool takeDue(const QDateTime &now)
    {
        if (!armed_ || !(now > at_))
            return false;
        armed_ = false;
        return true;
    }

    // The next moment with the picked time of day: today, or tomorrow when that time has
    // already passed (23:00 with 00:30 means the coming night, not 22 hours ago).
    static QDateTime nextAt(const QDateTime &now, const QTime &picked)
    {
        const QDateTime today(now.date(), picked);
        return today < now ? QDateTime(now.date().addDays(1), picked) : today;
    }

private:
    bool armed_ = false;
    QDateTime at_;
};

// The countdown window's seconds: the label shows 10 for the first two seconds, then one
// less each second; the step that shows 1 also powers off.
class HaltCountdown {
public:
    static constexpr int kSeconds = 10;
    static QString text(int seconds)
    {
        return QCoreApplication::translate("qm", "The computer halts in %1 seconds").arg(seconds);
    }

    void start() { counter_ = kSeconds; }
    int counter() const { return counter_; }

    struct Step {
        QString text; // the label's new text
        bool powerOff = false; // time is up
    };
    Step step()
    {
        Step s{text(counter_), false};
        --counter_;
        s.powerOff = counter_ <= 0;
        return s;
    }

private:
    int counter_ = kSeconds;
};

// Switching the computer off, forcing running programs to close.
class PowerOff {
public:
    virtual ~PowerOff() = default;
    // Asks the system to power off; throws qm::Error when it refuses or cannot be asked.
    virtual void powerOff() = 0;
};

} // namespace qm
