/*
 * Drives the Import and Export commands from the user's side. importFiles posts unsaved edits in
 * every query, then imports each path in its own guarded call and shows that file's summary, then
 * re-reads the organizer queries so the panels show the new rows. chooseAndExport shows
 * ExportDialog and maps its Choice to a vCard version or a set of calendar kinds in exportChoice.
 * It builds the bytes before asking for a file name, and writes them through QSaveFile.
 */
#include "interchangecommands.h"
#include "datamodule.h"
#include "error.h"
#include "interchangestore.h"
#include "recordquery.h"
#include "ui.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace qm {

namespace {

// Falls back to the home folder when the platform's documents folder does not exist, so the file
// dialogs do not start in a missing folder.
QString startFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(docs).exists() ? docs : QDir::homePath();
}

// Pending edits are posted first, so that what the user typed is exported.
void postPendingEdits(DataModule *data)
{
    for (RecordQuery *q : data->queries())
        if (q->modified())
            q->post();
}

// Reopens the queries behind the address book and the four calendar panels, the tables an import
// can write, keeping their pending edits so imported rows appear without losing unsaved input.
void rereadOrganizerQueries(DataModule *data)
{
    for (RecordQuery *q : {data->linkmanQuery, data->appointQuery, data->awakeQuery, data->planQuery, data->diaryQuery})
        q->reopenKeepingPending();
}

// QSaveFile writes to a temporary file and replaces path only on commit. A failed open, a short
// write (fewer bytes written than bytes.size()) or a failed commit throws, and the file at path
// keeps its old contents.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(
            QCoreApplication::translate("qm", "The file %1 cannot be written: %2").arg(path, file.errorString()));
}

// Maps the dialog's choice to one store call: the two address-book choices differ only in vCard
// version, and the calendar choices only in the set of kinds passed. The final return is reached
// only for a value outside the enum.
interchange::ExportResult exportChoice(DataModule *data, ExportDialog::Choice choice)
{
    Database &db = data->database;
    using K = calendar::Kind;
    switch (choice) {
    case ExportDialog::AddressBook:
        return interchange::exportContacts(db, vcard::Version::V40);
    case ExportDialog::AddressBookOlder:
        return interchange::exportContacts(db, vcard::Version::V30);
    case ExportDialog::Calendar:
        return interchange::exportCalendar(db, {K::Appointment, K::Alert, K::Plan, K::Diary});
    case ExportDialog::Appointments:
        return interchange::exportCalendar(db, {K::Appointment});
    case ExportDialog::Alerts:
        return interchange::exportCalendar(db, {K::Alert});
    case ExportDialog::Plans:
        return interchange::exportCalendar(db, {K::Plan});
    case ExportDialog::Diary:
        return interchange::exportCalendar(db, {K::Diary});
    }
    return {};
}

} // namespace

// Each combo entry carries its Choice as item data, so choice() reads the enum back instead of
// depending on the row order; the label's buddy lets its mnemonic focus the combo.
ExportDialog::ExportDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("exportDialog"));
    setWindowTitle(tr("Export"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("&What do you want to export?"), this);
    what_ = new QComboBox(this);
    what_->setObjectName(QStringLiteral("exportWhat"));
    what_->addItem(tr("Address book (vCard 4.0)"), QVariant::fromValue(AddressBook));
    what_->addItem(tr("Address book for older phones (vCard 3.0)"), QVariant::fromValue(AddressBookOlder));
    what_->addItem(tr("Calendar: appointments, alerts, plans and diary (iCalendar)"), QVariant::fromValue(Calendar));
    what_->addItem(tr("Appointments (iCalendar)"), QVariant::fromValue(Appointments));
    what_->addItem(tr("Alerts (iCalendar)"), QVariant::fromValue(Alerts));
    what_->addItem(tr("Plans (iCalendar)"), QVariant::fromValue(Plans));
    what_->addItem(tr("Diary (iCalendar)"), QVariant::fromValue(Diary));
    label->setBuddy(what_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Export…"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(what_);
    layout->addWidget(buttons);
}

ExportDialog::Choice ExportDialog::choice() const { return what_->currentData().value<Choice>(); }

namespace interchangeui {

void importFiles(DataModule *data, const QStringList &paths)
{
    // Nothing is imported when there is no data module or posting the pending edits fails.
    if (!data || !guarded([&] { postPendingEdits(data); }))
        return;
    for (const QString &path : paths) {
        // Each file runs in its own guarded call, so an error in one file is shown and the loop
        // goes on with the next path.
        guarded([&] {
            const interchange::ImportReport report = interchange::importFile(data->database, path);
            showMessage(report.summary(QFileInfo(path).fileName()));
        });
    }
    // Runs once after all files, including when some failed, since earlier files may already have
    // written rows.
    guarded([&] { rereadOrganizerQueries(data); });
}

void chooseAndImport(QWidget *parent, DataModule *data)
{
    Q_UNUSED(parent);
    const QString path = Ui::instance().openFileName(QCoreApplication::translate("qm", "Import"), startFolder(),
        QCoreApplication::translate("qm", "Calendars and contacts (*.ics *.ical *.ifb *.vcf *.vcard);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        importFiles(data, {path});
}

void chooseAndExport(QWidget *parent, DataModule *data)
{
    if (!data)
        return;
    ExportDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ExportDialog::Choice choice = dialog.choice();
    interchange::ExportResult result;
    // The export is built before the save dialog, after posting edits so typed values go out; an
    // empty result is reported without asking for a file name.
    if (!guarded([&] {
            postPendingEdits(data);
            result = exportChoice(data, choice);
        }))
        return;
    if (result.written == 0) {
        showMessage(QCoreApplication::translate("qm", "There is nothing to export."));
        return;
    }
    // Both address-book choices get contacts.vcf, a vCard filter and the vcf suffix; every
    // calendar choice gets calendar.ics and ics.
    const bool cards = choice == ExportDialog::AddressBook || choice == ExportDialog::AddressBookOlder;
    const QString suggested
        = QDir(startFolder()).filePath(cards ? QStringLiteral("contacts.vcf") : QStringLiteral("calendar.ics"));
    const QString path = Ui::instance().saveFileNameAs(QCoreApplication::translate("qm", "Export"), suggested,
        cards ? QCoreApplication::translate("qm", "vCard files (*.vcf)")
              : QCoreApplication::translate("qm", "iCalendar files (*.ics)"),
        cards ? QStringLiteral("vcf") : QStringLiteral("ics"));
    if (path.isEmpty())
        return;
    guarded([&] {
        writeFile(path, result.bytes);
        QString text = QCoreApplication::translate("qm", "%n item(s) exported to %1.", nullptr, result.written).arg(path);
        // At most the first 20 left-out items are listed in the message.
        if (!result.left.isEmpty())
            text += QLatin1String("\n\n") + QCoreApplication::translate("qm", "Left out:") + QLatin1Char('\n')
                + result.left.mid(0, 20).join(QLatin1Char('\n'));
        showMessage(text);
    });
}

} // namespace interchangeui
} // namespace qm
