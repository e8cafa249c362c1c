#pragma once
// Start at log-in: the freedesktop autostart entry $XDG_CONFIG_HOME/autostart/quillmate.desktop
// (~/.config/autostart/), which starts the program in the tray with --minimized.
#include <QString>

namespace qm {

QString autostartFilePath();
bool startsAtLogin();
// The entry that starts the executable at log-in.
QString autostartEntry(const QString &executable);
// Writes the entry (on) or removes it (off). Throws qm::Error saying why it could not.
void setStartAtLogin(bool on, const QString &executable);

} // namespace qm
