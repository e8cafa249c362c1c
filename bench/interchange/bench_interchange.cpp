// Importing 10,000 contacts (about 5 MB of vCards as phones write them) and 10,000
// calendar events (with a time zone, alarms and some repeat rules), and exporting
// 100,000 rows of each kind, against a real database file.
#include "benchutil.h"
#include "database.h"
#include "interchangestore.h"
#include "testsupport.h"
#include "vcard.h"

#include <QCoreApplication>
#include <cstdio>

using namespace qm;

namespace {

// Eight names in each list: a card takes its given name from i % 8 and its family name from (i /
// 8) % 8, so the pairs repeat every 64 cards.
const char *const kGiven[] = {"Anna", "Ben", "Chloé", "David", "Eva", "Felix", "Grace", "Hugo"};
const char *const kFamily[] = {"Müller", "Smith", "García", "Rossi", "Dubois", "Nowak", "Jensen", "Silva"};

// Two in three cards are 3.0 as iOS and web mail write them, one in three 2.1 with
// quoted-printable Chinese as Android writes it.
QByteArray cards(int n)
{
    // All n cards go into one buffer with CRLF line ends, so the reader and the import are given
    // one large input.
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        const QByteArray id = QByteArray::number(i);
        // i = 2, 5, 8 and so on take this branch. The id is spliced into every value, so no two
        // cards are alike.
        if (i % 3 == 2) {
            // The NOTE value ends its first physical line with "=", a quoted-printable soft break,
            // so the value continues on the next line; X-QQ is a non-standard property.
            out += "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0;=E4=B8=89" + id
                + ";;;\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0=E4=B8=89" + id + "\r\nTEL;CELL:138-0013-"
                + id + "\r\nTEL;HOME:010-6552-" + id + "\r\nTEL;WORK;FAX:010-6552-9" + id + "\r\nEMAIL;HOME:zhang" + id
                + "@example.cn\r\nADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;"
                  "=E5=BB=BA=E5=9B=BD=E8=B7=AF"
                + id
                + "=E5=8F=B7;=E5=8C=97=E4=BA=AC;;100022;=E4=B8=AD=E5=9B=BD\r\n"
                  "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=AC=AC=E4=B8=80=E8=A1=8C=0A=E7=AC=AC=E4=BA=8C=\r\n"
                  "=E8=A1=8C=E5=A5=BD\r\nX-QQ:10"
                + id + "\r\nEND:VCARD\r\n";
            // Skips the 3.0 form below for this card.
            continue;
        }
        const QByteArray given = kGiven[i % 8], family = kFamily[(i / 8) % 8];
        // The 3.0 form uses grouped properties (item1., item2.), repeated type parameters, escaped
        // "\n" and "\," inside values, a NOTE folded onto a line that starts with spaces, and raw
        // UTF-8 in CATEGORIES.
        out += "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.0//EN\r\nN:" + family + ";" + given
            + ";;;\r\nFN:" + given + " " + family + " " + id + "\r\nORG:Company " + QByteArray::number(i % 300)
            + ";Sales\r\nitem1.EMAIL;type=INTERNET;type=pref:" + given.toLower() + id
            + "@example.com\r\nEMAIL;type=INTERNET;type=WORK:w" + id
            + "@work.example.com\r\nTEL;type=CELL;type=VOICE;"
              "type=pref:+49 170 555 "
            + id + "\r\nTEL;type=WORK;type=FAX:+49 30 555 0" + id + "\r\nitem2.ADR;type=HOME;type=pref:;;Hauptstraße "
            + id
            + "\\nHinterhaus;Berlin;;10115;Germany\r\n"
              "NOTE:Met at the trade fair\\, booth "
            + id
            + "; wants a quote for the spring order and a call back "
              "next\r\n  week.\r\nCATEGORIES:客户,VIP\r\nUID:card-"
            + id + "@example.com\r\nEND:VCARD\r\n";
    }
    return out;
}

// One calendar: a single Europe/Berlin VTIMEZONE with its summer and winter rules, then n events.
QByteArray events(int n)
{
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//Calendar//EN\r\nBEGIN:VTIMEZONE\r\n"
                     "TZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
                     "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
                     "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
                     "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
                     "END:VTIMEZONE\r\n";
    const QDate first(2026, 1, 5);
    for (int i = 0; i < n; ++i) {
        // Dates cycle over 700 days from 2026-01-05, so event 700 falls on the same day as event
        // 0.
        const QByteArray day = first.addDays(i % 700).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        // Hours run from 8 to 17, zero-padded: i = 0 gives "08", i = 13 gives "11".
        const QByteArray hour = QByteArray::number(8 + i % 10).rightJustified(2, '0');
        // Every fourth event (i % 4 == 3) has a UTC start and no end; the rest start in Berlin
        // time and end 30 minutes later. Every tenth repeats weekly ten times, and even ones carry
        // a 15-minute alarm. For example, i = 10 is Berlin time, repeats and has an alarm, while i
        // = 3 is UTC with neither.
        out += "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(i) + "@example.com\r\nDTSTAMP:20260101T120000Z\r\n"
            + (i % 4 == 3 ? "DTSTART:" + day + "T" + hour + "0000Z\r\n"
                          : "DTSTART;TZID=Europe/Berlin:" + day + "T" + hour + "0000\r\nDTEND;TZID=Europe/Berlin:" + day
                        + "T" + hour + "3000\r\n")
            + "SUMMARY:Meeting " + QByteArray::number(i)
            + " about the quarterly figures\r\nDESCRIPTION:Agenda: "
              "figures\\, staffing\\, the new office.\\nBring the printouts.\r\nLOCATION:Room "
            + QByteArray::number(i % 40) + "\r\nATTENDEE;CN=Person " + QByteArray::number(i % 97)
            + ";ROLE=REQ-PARTICIPANT:mailto:p" + QByteArray::number(i % 97) + "@example.com\r\n"
            + (i % 10 == 0 ? "RRULE:FREQ=WEEKLY;COUNT=10\r\n" : "")
            + (i % 2 == 0 ? "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:Meeting\r\nEND:VALARM\r\n"
                          : "")
            + "END:VEVENT\r\n";
    }
    return out + "END:VCALENDAR\r\n";
}

// Returns the wall time of one call to work, in seconds.
template <class F> double seconds(F work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The local zone, UTC+8, is then neither UTC nor the events' Berlin zone.
    qputenv("TZ", "Asia/Shanghai");
    qmtest::TempProgramFolder folder;
    Database db;
    db.open(folder.databasePath());

    const QByteArray vcf = cards(10000);
    int read = 0;
    seconds([&] { read = int(vcard::read(vcf).cards.size()); }); // the allocator warms up
    // Only this second read is timed and printed.
    const double readTime = seconds([&] { read = int(vcard::read(vcf).cards.size()); });
    std::printf("read 10,000 cards with the vCard reader alone (%d cards): %.3f s\n", read, readTime);
    interchange::ImportReport cardReport;
    const double cardTime = seconds([&] { cardReport = interchange::importContacts(db, vcf); });
    std::printf("import 10,000 cards (%.1f MB, %d taken): %.3f s   (anchor 1 s)\n", vcf.size() / 1048576.0,
        cardReport.taken, cardTime);

    const QByteArray ics = events(10000);
    interchange::ImportReport eventReport;
    const double eventTime = seconds([&] { eventReport = interchange::importCalendar(db, ics); });
    std::printf("import 10,000 events (%.1f MB, %d taken): %.3f s   (anchor 1 s)\n", ics.size() / 1048576.0,
        eventReport.taken, eventTime);

    // 100,000 rows: the imported ones (with their kept cards and components) and typed ones.
    qmbench::fillTables(db, {QStringLiteral("linkman"), QStringLiteral("appointment")}, 90000);
    // fillTables writes appointment dates and times in the "9/2/2030" and "10:00:00 AM" forms;
    // this rewrites those rows to ISO date and 24-hour time.
    db.exec(QStringLiteral("update appointment set date = '2030-09-02', time = '10:00:00' where date = '9/2/2030'"));
    // The two rounds are printed apart, so the first export can be compared with a repeat over the
    // same rows.
    for (int round = 0; round < 2; ++round) {
        interchange::ExportResult vcards, calendar;
        const double vcardTime = seconds([&] { vcards = interchange::exportContacts(db, vcard::Version::V40); });
        // Only appointments go into the calendar export.
        const double icsTime
            = seconds([&] { calendar = interchange::exportCalendar(db, {calendar::Kind::Appointment}); });
        const char *which = round == 0 ? "first export (UIDs made and kept)" : "next export";
        // Sizes in MB are bytes divided by 1,048,576.
        std::printf("%s of %d contacts as vCard 4.0 (%.1f MB): %.3f s   (anchor 2 s)\n", which, vcards.written,
            vcards.bytes.size() / 1048576.0, vcardTime);
        std::printf("%s of %d appointments as iCalendar (%.1f MB): %.3f s   (anchor 2 s)\n", which, calendar.written,
            calendar.bytes.size() / 1048576.0, icsTime);
    }
    return 0;
}
