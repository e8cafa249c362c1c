#pragma once
// The program's own pictures, drawn in code: the window and tray icon and the splash.
#include <QIcon>
#include <QPixmap>

namespace qm {

QIcon appIcon();
QPixmap splashPicture(); // 380 by 287

} // namespace qm
