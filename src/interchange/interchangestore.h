#pragma once
// vCard and iCalendar files in and out of the database: an import runs in one
// transaction and says what it took and what it left and why; a row brought in keeps its
// UID and its original card or component in a table of our own beside it, so a second
// import of the same file adds nothing and an export gives back what was imported.
// Widget-free.
#include "calendaritems.h"
#include "vcard.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qm {
class Database;
}

namespace qm::interchange {

struct ImportReport {
    int taken = 0;
    int alreadyThere = 0;
    QStringList left; // "what: why", one per item left out
    QStringList notes; // taken, but with something the user should know
    // A few lines for the user: counts first, then what was left and why.
    QString summary(const QString &fileName) const;
};

enum class FileKind { Contacts, Calendar, Unknown };
FileKind sniff(const QByteArray &bytes);

ImportReport importContacts(Database &db, const QByteArray &bytes);
ImportReport importCalendar(Database &db, const QByteArray &bytes);
// Reads the file and imports it as what its content says it is; throws qm::Error when
// the file cannot be read or is neither vCard nor iCalendar.
ImportReport importFile(Database &db, const QString &path);

struct ExportResult {
    QByteArray bytes;
    int written = 0;
    QStringList left;
};

ExportResult exportContacts(Database &db, vcard::Version version);
ExportResult exportCalendar(Database &db, const QList<calendar::Kind> &kinds,
    const QDateTime &stamp = QDateTime::currentDateTimeUtc());

// The largest file an import reads.
constexpr qint64 kMaxImportBytes = 256ll * 1024 * 1024;

} // namespace qm::interchange
