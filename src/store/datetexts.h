#pragma once
// Dates and times as text, written and read back through this one unit.
//
// Stored texts are ISO 8601 whatever the locale: dates yyyy-MM-dd, times HH:mm:ss, so a
// database written under one locale reads under any other. What the user sees and types
// is the locale's short date and long time, with two deliberate departures:
//  * a short date format with a two-digit year is widened to four digits, so a date
//    written now does not read back a century early;
//  * the long time format is the clock time without a time-zone name.
// Reading accepts both: ISO texts, and texts in the locale's formats (as older versions
// stored them, and as users type them).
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

    // The stored forms: yyyy-MM-dd, HH:mm:ss, and both with a blank between.
    static QString dateToText(const QDate &date);
    static QString timeToText(const QTime &time);
    static QString dateTimeToText(const QDateTime &moment);
    static bool isStoredDate(const QString &text);
    static bool isStoredTime(const QString &text);

    // The shown forms: the locale's short date and long time.
    static QString showDate(const QDate &date);
    static QString showTime(const QTime &time);
    static QString showDateTime(const QDateTime &moment);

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

    // How a stored date, time or date-and-time value is shown: ISO texts are turned into
    // the locale's formats, anything else is shown as it is.
    static QString display(const QVariant &stored);
};

} // namespace qm
