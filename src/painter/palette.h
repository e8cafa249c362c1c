#pragma once
// The sixteen colours of the standard palette, in the colour grid's order (four rows of four).
#include <QColor>
#include <array>

namespace qm {

inline const std::array<QColor, 16> &standardColors()
{
    static const std::array<QColor, 16> colors = {
        QColor(0, 0, 0), QColor(128, 0, 0), QColor(0, 128, 0), QColor(128, 128, 0), // black maroon green olive
        QColor(0, 0, 128), QColor(128, 0, 128), QColor(0, 128, 128), QColor(192, 192, 192), // navy purple teal silver
        QColor(128, 128, 128), QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0), // gray red lime yellow
        QColor(0, 0, 255), QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255), // blue fuchsia aqua white
    };
    return colors;
}

inline const std::array<const char *, 16> &standardColorNames()
{
    static const std::array<const char *, 16> names = {QT_TRANSLATE_NOOP("qm", "Black"),
        QT_TRANSLATE_NOOP("qm", "Maroon"), QT_TRANSLATE_NOOP("qm", "Green"), QT_TRANSLATE_NOOP("qm", "Olive"),
        QT_TRANSLATE_NOOP("qm", "Navy"), QT_TRANSLATE_NOOP("qm", "Purple"), QT_TRANSLATE_NOOP("qm", "Teal"),
        QT_TRANSLATE_NOOP("qm", "Silver"), QT_TRANSLATE_NOOP("qm", "Gray"), QT_TRANSLATE_NOOP("qm", "Red"),
        QT_TRANSLATE_NOOP("qm", "Lime"), QT_TRANSLATE_NOOP("qm", "Yellow"), QT_TRANSLATE_NOOP("qm", "Blue"),
        QT_TRANSLATE_NOOP("qm", "Fuchsia"), QT_TRANSLATE_NOOP("qm", "Aqua"), QT_TRANSLATE_NOOP("qm", "White")};
    return names;
}

} // namespace qm
