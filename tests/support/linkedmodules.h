#pragma once
// The parts the program loads as modules on first use (the mail panel, the entertainment
// panel and the alert sound, the print preview), linked into a test in their place.

namespace qm {

void linkModulesIn();

} // namespace qm
