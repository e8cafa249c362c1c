#pragma once
#include <QScreen>
#include <QWidget>

namespace qm {

// Moves a window to the middle of its screen's free area (the primary screen before it is
// first shown).
inline void centreOnScreen(QWidget *window)
{
    if (QScreen *screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace qm
