#pragma once
// Every path of the program comes from here. Two layouts, decided in one place:
//
// - The build-folder layout, when data/ sits beside the executable (build/quillmate/):
//   everything lives beside the executable, as data/, icon/, pic/ and app/.
// - The installed layout otherwise (P/bin/quillmate after `cmake --install`): the
//   read-only parts under P/share/quillmate/, the voice reader in P/libexec/quillmate/,
//   and the user's own files in $XDG_DATA_HOME/quillmate/ (~/.local/share/quillmate/),
//   made on first start from the shipped schema.
#include <QString>

namespace qm {

// The executable's folder (or the folder a test set).
QString programDir();
// Tests point the program at a temporary program folder (always the build-folder layout).
void setProgramDir(const QString &dir);
// Tests point the program at an installed copy whose executable would lie in binDir
// (P/bin): the installed layout, the user's files under $XDG_DATA_HOME/quillmate.
void setInstalledProgramDir(const QString &binDir);
// A path named as in the build-folder layout ("data/orgdb.db", "icon/PEN01.cur"), led
// to its place in the layout in force.
QString programPath(const QString &relative);

// True for the installed layout, false for the build-folder layout.
bool installedLayout();

// The places the program reads and writes. Code asks for these by role rather than
// joining names itself, so the folder layout is decided in one place.
QString databasePath(); // data/orgdb.db
QString dataDir(); // data/: what the user keeps
QString mailboxDir(); // data/mailbox: saved mail parts
QString mailViewDir(); // data/mailview: the page of the mail being read, apart from saved parts
QString browserProfileDir(); // data/browser: the browser's cookies and cache
QString friendListPath(); // data/friend.dat
QString iconDir(); // icon/: cursor files
QString pictureDir(); // pic/: pictures offered by the painter
QString appDir(); // app/: the help manual
QString readerPath(); // the voice reader: app/Reader, or P/libexec/quillmate/Reader
// A module of the program (fileName such as "libquillmate-mail.so"): beside the executable
// itself (never a test's program folder), or P/<libdir>/quillmate/ in an installed copy.
QString modulePath(const QString &fileName);
QString browserModulePath();
// The schema a new user's database is made from: empty in the build-folder layout,
// where the build makes data/orgdb.db itself.
QString schemaPath();

} // namespace qm
