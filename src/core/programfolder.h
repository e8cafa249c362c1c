#pragma once
// Every path of the program is built from the program's folder (the executable's folder).
#include <QString>

namespace qm {

QString programDir();
// Tests point the program at a temporary program folder.
void setProgramDir(const QString &dir);
// A path relative to the program folder ("data/orgdb.db").
QString programPath(const QString &relative);

// The places the program reads and writes. Code asks for these by role rather than
// joining names itself, so the folder layout is decided in one place.
QString databasePath();      // data/orgdb.db
QString dataDir();           // data/: what the user keeps
QString mailboxDir();        // data/mailbox: saved mail parts
QString browserProfileDir(); // data/browser: the browser's cookies and cache
QString friendListPath();    // data/friend.dat
QString iconDir();           // icon/: cursor files
QString pictureDir();        // pic/: pictures offered by the painter
QString appDir();            // app/: the help manual and the voice reader

} // namespace qm
