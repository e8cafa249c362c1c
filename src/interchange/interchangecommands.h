#pragma once
// The main window's "Import…" and "Export…": calendars and contacts as iCalendar and
// vCard files. The work is the store's (interchangestore.h); this side asks for the file,
// reports what was done, and re-reads the panels' queries.
#include <QDialog>
#include <QStringList>

class QComboBox;

namespace qm {

class DataModule;

// What "Export…" writes, chosen in a small dialog.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    enum Choice { AddressBook, AddressBookOlder, Calendar, Appointments, Alerts, Plans, Diary };
    explicit ExportDialog(QWidget *parent = nullptr);
    Choice choice() const;

private:
    QComboBox *what_;
};

namespace interchangeui {

// Imports each file in one transaction, tells the user what was taken and what was left
// and why, and re-reads the queries of the tables it wrote. Errors are shown.
void importFiles(DataModule *data, const QStringList &paths);
// "Import…": asks for a file, then imports it.
void chooseAndImport(QWidget *parent, DataModule *data);
// "Export…": asks what and where, writes the file and says how many items went out.
void chooseAndExport(QWidget *parent, DataModule *data);

} // namespace interchangeui
} // namespace qm
