#pragma once
// The real power-off: asks logind over the system bus, as a desktop session may without
// a password prompt (org.freedesktop.login1.Manager.PowerOff, not interactive).
#include "shutdownrules.h"

namespace qm {

class LogindPowerOff : public PowerOff {
public:
    void powerOff() override;
};

} // namespace qm
