#pragma once
// Dates and times as text: the short date and long time formats of the user's locale,
// written and read back through this one unit.
//
// Two deliberate departures from the locale's formats:
//  * a short date format with a two-digit year is widened to four digits, so a date
//    written now does not read back a century early;
//  * the long time format is the clock time without a time-zone name.
// Dates the database fills itself (yyyy-MM-dd, yyyy-MM-dd HH:mm:ss) are read too.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QVariant>

namespace qm {

class DateTexts {
public:
    // The locale in force (the system's unless a test set another).
    static QLocale locale();
    static void setLocale(const QLocale &locale);
    static void resetLocale();

    static QString shortDateFormat();
    static QString longTimeFormat();

    static QString dateToText(const QDate &date);
    static QString timeToText(const QTime &time);
    static QString dateTimeToText(const QDateTime &moment);

    // Invalid results when the text cannot be read.
    static QDate textToDate(const QString &text);
    static QTime textToTime(const QString &text);
    // A date, a date and time, or a time alone (on 1899-12-30, as the old engine did).
    static QDateTime textToDateTime(const QString &text);
    // The same without building a QDateTime (whose local-time work is costly when a
    // query reads every row). False when the text cannot be read.
    static bool readDateTime(const QString &text, QDate *date, QTime *time);

    // As above, but throw qm::Error "'text' is not a valid date" and the like.
    static QDate toDate(const QString &text);
    static QTime toTime(const QString &text);
    static QDateTime toDateTime(const QString &text);

    // How a stored date or date-and-time value is shown: ISO texts of the database are
    // turned into the locale's formats, anything else is shown as it is.
    static QString display(const QVariant &stored);
};

} // namespace qm
