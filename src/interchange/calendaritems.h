#pragma once
// iCalendar (RFC 5545) components and the organizer's rows, through libical. Widget-free.
//
// VEVENT → appointment (LOCATION → place, SUMMARY and DESCRIPTION → content, CONTACT or
// the first ATTENDEE's name → linkman, a VALARM → enable); an event we exported from an
// alert (X-QUILLMATE-KIND:alert) → alert; VTODO → plan; VJOURNAL → diary. Times with a
// TZID (its VTIMEZONE, else the zone of that name), UTC and floating times become the
// user's local time; an all-day event keeps its date. A repeating event is one row, its
// RRULE and EXDATEs kept beside it; a row's rule (made in the program, or changed since)
// is written back as RRULE and EXDATE.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qm::calendar {

enum class Kind { Appointment, Alert, Plan, Diary };

// The table a kind's rows live in, and its columns in order.
QString tableOf(Kind kind);
QStringList columnsOf(Kind kind);

// One row to be, or one row as stored, with what is kept beside it.
struct Item {
    Kind kind = Kind::Appointment;
    QVariantList values; // in columnsOf(kind) order
    QString uid;
    QString rrule;
    QString exdates; // the occurrences skipped, as local times (yyyyMMddTHHmmss, or yyyyMMdd), comma-separated
    QString component; // the component's own text as read (with its UID)
    QString zones; // the VTIMEZONEs the component names
    QStringList imported; // the values as the component gave them, to tell what changed since
    bool allDay = false;
};

struct Problem {
    QString label; // "the event "Lunch" (line 12)"
    QString reason;
    bool left = true;
};

struct ParseResult {
    QList<Item> items;
    QList<Problem> problems;
};

// Reads every VEVENT, VTODO and VJOURNAL in the text.
ParseResult parse(const QByteArray &bytes);

// A whole calendar, folded at 75 octets with CRLF line ends. Each item's kept component
// (when there is one) is the base, with what its row has changed written over it.
// stamp is DTSTAMP. Rows whose dates cannot be read are left out and named in problems.
// made, when given, receives for each item the text written when it had no kept
// component (else, or when it was left out, an empty text), to keep for the next export.
QByteArray write(const QList<Item> &items, const QDateTime &stamp, QList<Problem> *problems = nullptr,
    QList<QByteArray> *made = nullptr);

// A UID made from a component's text, for a component that has none.
QString derivedUid(const QByteArray &content);
// A new UID for a row that has none yet.
QString newUid();

} // namespace qm::calendar
