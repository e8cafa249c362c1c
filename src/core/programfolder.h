#pragma once
// Every path of the program is built from the program's folder (the executable's folder).
#include <QString>

namespace qm {

QString programDir();
// Tests point the program at a temporary program folder.
void setProgramDir(const QString &dir);
// A path relative to the program folder ("data/orgdb.db").
QString programPath(const QString &relative);

} // namespace qm
