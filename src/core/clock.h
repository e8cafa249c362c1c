#pragma once
// The program's notion of now. Tests fix it to run time-dependent rules at chosen moments.
#include <QDateTime>
#include <functional>

namespace qm {

class Clock {
public:
    // Local date and time.
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Replaces the clock (an empty function restores the system clock).
    static void set(std::function<QDateTime()> source);
    static void fix(const QDateTime &moment)
    {
        set([moment] { return moment; });
    }
};

} // namespace qm
