#pragma once
// Repeating alerts and appointments, without widgets: the repeat rule (an iCalendar RRULE
// text with skipped occurrences as EXDATE values), its next occurrence through libical's
// recurrence iterator, the rule as the repeat dialog offers it, and the rule in words.
//
// Times are the row's wall-clock (floating) date and time: an alert at 10:00 stays at
// 10:00 across a change of summer time. The row itself holds the occurrence still to come;
// when it fires, the row moves to the next one and the rule is anchored there (its COUNT
// lowered by the occurrences passed), so the row's moment is always the rule's start.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace qm::repeat {

// A wall-clock moment (no time zone, no daylight-saving gap).
struct Moment {
    QDate date;
    QTime time;
    bool operator<(const Moment &o) const { return date < o.date || (date == o.date && time < o.time); }
    bool operator==(const Moment &o) const { return date == o.date && time == o.time; }
    bool operator<=(const Moment &o) const { return !(o < *this); }
};

// Whether libical reads the text as a repeat rule.
bool isValidRule(const QString &rrule);

// The skipped occurrences: EXDATE values, comma-separated (yyyyMMddTHHmmss, or yyyyMMdd
// for a whole day).
QList<Moment> parseExdates(const QString &exdates);
QString exdateValue(const Moment &m);
bool isSkipped(const Moment &m, const QString &exdates);

// The first occurrence after `after` of the rule started at `start`, skipped ones passed
// over. rrule receives the rule anchored at that occurrence (COUNT lowered by the
// occurrences before it). Empty when the rule has ended or cannot be read.
std::optional<Moment> nextAfter(QString *rrule, const QString &exdates, const Moment &start, const Moment &after);

// The first `max` occurrences from start, skipped ones included (for the dialog's list).
QList<Moment> occurrences(const QString &rrule, const Moment &start, int max);

// The rule as the repeat dialog offers it.
struct Choice {
    enum Frequency { None, Daily, Weekly, Monthly, Yearly };
    enum MonthlyBy { ByDay, ByWeekday, ByLastWeekday };
    enum End { Never, Until, Count };
    Frequency frequency = None;
    int interval = 1;
    QList<int> weekdays; // Qt's numbering, Monday 1 to Sunday 7
    MonthlyBy monthlyBy = ByDay;
    End end = Never;
    QDate until;
    int count = 1;
    // What a rule read back names itself (0: taken from the series' start): the day of
    // the month, the month, the weekday (Qt's numbering) and its place in the month.
    int monthDay = 0, month = 0, weekday = 0, position = 0;
};
// The RRULE text of a choice for a series starting on start (empty for None).
QString ruleOf(const Choice &choice, const QDate &start);
// The choice a rule text stands for; empty when the dialog cannot show it (an imported
// rule with parts the dialog has no controls for).
std::optional<Choice> choiceOf(const QString &rrule);

// "second Tuesday" (or "last Tuesday"): the weekday of the month a date falls on.
QString weekdayOfMonth(const QDate &date, bool last);

// "every second Tuesday of the month, 10 times"; an empty rule is "does not repeat".
QString inWords(const QString &rrule, const QString &exdates, const QDate &start);

} // namespace qm::repeat
