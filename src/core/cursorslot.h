#pragma once
// The program keeps one custom pointer shape, loaded from a Windows cursor file (.cur)
// each time a tool or window that uses it is chosen or shown.
#include <QCursor>
#include <QString>

namespace qm {

// Reads a .cur file with its hot spot. Returns false (cursor untouched) when the file
// is missing or unreadable.
bool loadCursorFile(const QString &path, QCursor *cursor);

class CursorSlot {
public:
    // Loads the file into the slot; a file that cannot be read leaves the default
    // pointer in the slot. Returns whether the file was read.
    static bool load(const QString &path);
    static QCursor cursor();
};

} // namespace qm
