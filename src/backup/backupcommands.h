#pragma once
// "Data Backup" and "Data Restore" of the main window's menu: the dialogs, the checks and
// the messages around copying the database.
#include <QString>

namespace qm {

class DataModule;

// Asks for a file name and copies the open database there ("Data backup completed!").
void backupCommand(DataModule *data);
// Asks for a database file, checks it and puts its content in place of the open
// database, then reopens the queries ("Data resotre successfully!"). A file that fails
// the check is refused with a message and the database stays as it was.
void restoreCommand(DataModule *data);

// Both refuse while a mail receive run or a folder scan is under way: the text to show,
// or an empty text.
QString busyReason();

} // namespace qm
