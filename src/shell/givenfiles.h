#pragma once
// Files given to a start (on its command line, or by a later start through the single
// instance): the one place that decides what the program does with each.
#include <QStringList>

namespace qm {

class MainWindow;

// The files among a start's arguments (options left out, file: URLs taken as paths),
// made absolute against the folder the start was made in.
QStringList givenFiles(const QStringList &arguments, const QString &startFolder);

enum class GivenKind { CalendarOrContacts, Unknown };
// By the file's extension, else by its first bytes.
GivenKind givenKind(const QString &path);

// Calendars and contacts are imported; anything else is named in an error.
void openGivenFiles(MainWindow &window, const QStringList &files);

} // namespace qm
