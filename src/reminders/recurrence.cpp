/*
 * Handles repeat rules with libical. readRule parses an RRULE text, and walk drives libical's
 * recurrence iterator from a start moment. The public functions build on these two to check a
 * rule, find the next occurrence after a moment (rewriting COUNT), and list occurrences. ruleOf
 * and choiceOf translate between the dialog's Choice and RRULE text, and choiceOf refuses any rule
 * with parts a Choice cannot hold. inWords turns a rule, its EXDATE list and the series start into
 * a translated phrase. Moments go to libical without a zone, and EXDATE values are matched on the
 * date and, where one is given, the time.
 */
#include "recurrence.h"
#include "datetexts.h"

#include <QCoreApplication>
#include <QStringList>
#include <libical/ical.h>

namespace qm::repeat {

namespace {

// A rule with far more occurrences than anyone keeps (a minutely rule over decades) is
// not walked to its end.
constexpr int kMaxSteps = 100000;

// Indexed by Qt's day of the week minus one, so Monday (1) is MO and Sunday (7) is SU. ruleOf
// relies on this order.
const char *const kDayCodes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"}; // Qt's 1 to 7

icaltimetype toIcal(const Moment &m)
{
    // Starting from the null time leaves the zone unset, so libical walks the moment as plain
    // wall-clock time.
    icaltimetype t = icaltime_null_time();
    t.year = m.date.year();
    t.month = m.date.month();
    t.day = m.date.day();
    t.hour = m.time.hour();
    t.minute = m.time.minute();
    t.second = m.time.second();
    // is_date 0 makes every occurrence the iterator returns carry a time of day.
    t.is_date = 0;
    return t;
}

Moment fromIcal(const icaltimetype &t) { return {QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)}; }

bool readRule(const QString &rrule, icalrecurrencetype *r)
{
    // A blank text is no rule at all, so libical is never asked and the caller simply gets false.
    if (rrule.trimmed().isEmpty())
        return false;
    *r = icalrecurrencetype_from_string(rrule.trimmed().toUtf8().constData());
    // libical's error state is cleared so that one bad text does not show up as an error in a
    // later call. The result is judged by freq alone, because a text libical cannot parse leaves
    // it at ICAL_NO_RECURRENCE.
    icalerror_clear_errno();
    return r->freq != ICAL_NO_RECURRENCE;
}

QString ruleText(icalrecurrencetype *r)
{
    // The _r variant returns a buffer the caller owns, so it is freed once it has been copied into
    // the QString.
    char *text = icalrecurrencetype_as_string_r(r);
    const QString out = QString::fromUtf8(text);
    icalmemory_free_buffer(text);
    return out;
}

// Walks the occurrences from start; visit returns false to stop. Returns false when the
// rule cannot be read.
template <class Visit> bool walk(const icalrecurrencetype &r, const Moment &start, Visit visit)
{
    icalrecur_iterator *it = icalrecur_iterator_new(r, toIcal(start));
    icalerror_clear_errno();
    // Only an iterator that cannot be created counts as failure; a walk that stops early still
    // returns true.
    if (!it)
        return false;
    // At most kMaxSteps occurrences are visited. A null time from the iterator means the rule has
    // ended, by COUNT or UNTIL.
    for (int step = 0; step < kMaxSteps; ++step) {
        const icaltimetype t = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(t) || !visit(fromIcal(t)))
            break;
    }
    icalrecur_iterator_free(it);
    return true;
}

// libical numbers Sunday 1 to Saturday 7, while Qt numbers Monday 1 to Sunday 7. Sunday therefore
// maps to 7 and every other day drops by one; for example, libical's Tuesday 3 becomes Qt's 2.
int qtWeekday(icalrecurrencetype_weekday w) { return w == ICAL_SUNDAY_WEEKDAY ? 7 : int(w) - 1; }

// libical marks the end of a BY array's filled part with ICAL_RECURRENCE_ARRAY_MAX. The count of
// entries before that mark, or N for a full array, is the number in use.
template <size_t N> int used(const short (&values)[N])
{
    int n = 0;
    while (size_t(n) < N && values[n] != ICAL_RECURRENCE_ARRAY_MAX)
        ++n;
    return n;
}

// Places 1 to 5 and -1 get words; any other place is shown as its number, so -2 becomes "-2".
QString ordinal(int position)
{
    switch (position) {
    case 1:
        return QCoreApplication::translate("qm", "first", "which weekday of the month");
    case 2:
        return QCoreApplication::translate("qm", "second", "which weekday of the month");
    case 3:
        return QCoreApplication::translate("qm", "third", "which weekday of the month");
    case 4:
        return QCoreApplication::translate("qm", "fourth", "which weekday of the month");
    case 5:
        return QCoreApplication::translate("qm", "fifth", "which weekday of the month");
    case -1:
        return QCoreApplication::translate("qm", "last", "which weekday of the month");
    }
    return QString::number(position);
}

QString dayName(int qtDay) { return DateTexts::locale().dayName(qtDay, QLocale::LongFormat); }

QString dailyWords(int n)
{
    return n == 1 ? QCoreApplication::translate("qm", "every day")
                  : QCoreApplication::translate("qm", "every %n days", nullptr, n);
}

QString weeklyWords(const Choice &c)
{
    QStringList days;
    for (int d : c.weekdays)
        days << dayName(d);
    const QString list = days.join(QStringLiteral(", "));
    // An interval of 1 reads "every week on Monday, Wednesday"; any other interval uses the plural
    // form, with %n filled in by the interval.
    return c.interval == 1 ? QCoreApplication::translate("qm", "every week on %1").arg(list)
                           : QCoreApplication::translate("qm", "every %n weeks on %1", nullptr, c.interval).arg(list);
}

QString nthWeekday(int position, int weekday)
{
    return QCoreApplication::translate("qm", "%1 %2", "ordinal and weekday: second Tuesday")
        .arg(ordinal(position), dayName(weekday));
}

} // namespace

QString weekdayOfMonth(const QDate &date, bool last)
{
    // The place counts the full weeks before the date. Day 15 gives (15 - 1) / 7 + 1 = 3, the
    // third such weekday of the month; last gives -1.
    return nthWeekday(last ? -1 : (date.day() - 1) / 7 + 1, date.dayOfWeek());
}

namespace {

// The rule's own day where it names one, else the start's.
QString monthlyWords(const Choice &c, const QDate &start)
{
    if (c.monthlyBy == Choice::ByDay) {
        const int day = c.monthDay ? c.monthDay : start.day();
        return c.interval == 1
            ? QCoreApplication::translate("qm", "every month on day %1").arg(day)
            : QCoreApplication::translate("qm", "every %n months on day %1", nullptr, c.interval).arg(day);
    }
    // A rule read back names its own weekday and place. A new choice has weekday 0, so both come
    // from the start's date, counted as weekdayOfMonth counts them.
    const QString which
        = c.weekday ? nthWeekday(c.position, c.weekday) : weekdayOfMonth(start, c.monthlyBy == Choice::ByLastWeekday);
    return c.interval == 1
        ? QCoreApplication::translate("qm", "every %1 of the month").arg(which)
        : QCoreApplication::translate("qm", "the %1 of every %n months", nullptr, c.interval).arg(which);
}

QString yearlyWords(const Choice &c, const QDate &start)
{
    // A leap year, so that 29 February can be named.
    const QDate named(2000, c.month ? c.month : start.month(), c.monthDay ? c.monthDay : start.day());
    // When the month and day make no date even in a leap year (30 February, say), the start's own
    // day is named instead.
    const QString day = DateTexts::locale().toString(named.isValid() ? named : start,
        QCoreApplication::translate("qm", "MMMM d", "date format of the day a yearly repeat falls on"));
    return c.interval == 1 ? QCoreApplication::translate("qm", "every year on %1").arg(day)
                           : QCoreApplication::translate("qm", "every %n years on %1", nullptr, c.interval).arg(day);
}

QString endWords(const Choice &c)
{
    // Never gives an empty text, so inWords adds no end part.
    if (c.end == Choice::Count)
        return c.count == 1 ? QCoreApplication::translate("qm", "once")
                            : QCoreApplication::translate("qm", "%n times", nullptr, c.count);
    if (c.end == Choice::Until)
        return QCoreApplication::translate("qm", "until %1").arg(DateTexts::showDate(c.until));
    return {};
}

} // namespace

bool isValidRule(const QString &rrule)
{
    icalrecurrencetype r;
    // The visitor stops at once, so this only tests that the text parses with a frequency and that
    // an iterator can be built from a fixed start.
    return readRule(rrule, &r) && walk(r, {QDate(2000, 1, 1), QTime(0, 0)}, [](const Moment &) { return false; });
}

QList<Moment> parseExdates(const QString &exdates)
{
    QList<Moment> out;
    for (const QString &part : exdates.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // A trailing Z is dropped because the times are compared as wall-clock. The date is the
        // first eight characters, yyyyMMdd, and the time is the six characters after the T.
        const QString v = part.trimmed().remove(QLatin1Char('Z'));
        const QDate d = QDate::fromString(v.left(8), QStringLiteral("yyyyMMdd"));
        // Only a text longer than nine characters carries a time. A bare yyyyMMdd gives an invalid
        // QTime, which the matching below treats as the whole day.
        const QTime t = v.size() > 9 ? QTime::fromString(v.mid(9, 6), QStringLiteral("HHmmss")) : QTime();
        if (d.isValid())
            out << Moment{d, t};
    }
    return out;
}

QString exdateValue(const Moment &m)
{
    // Always writes the long form, with a T and a time, so a skip made here matches only that one
    // occurrence and not its whole day.
    return m.date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') + m.time.toString(QStringLiteral("HHmmss"));
}

bool isSkipped(const Moment &m, const QString &exdates)
{
    if (exdates.isEmpty())
        return false;
    for (const Moment &x : parseExdates(exdates))
        if (x.date == m.date && (!x.time.isValid() || x.time == m.time))
            return true;
    return false;
}

std::optional<Moment> nextAfter(QString *rrule, const QString &exdates, const Moment &start, const Moment &after)
{
    icalrecurrencetype r;
    if (!readRule(*rrule, &r))
        return std::nullopt;
    const QList<Moment> skipped = parseExdates(exdates);
    // The list is parsed once for the whole walk, instead of once per occurrence as isSkipped
    // would parse it.
    const auto isOut = [&](const Moment &m) {
        for (const Moment &x : skipped)
            if (x.date == m.date && (!x.time.isValid() || x.time == m.time))
                return true;
        return false;
    };
    std::optional<Moment> found;
    int before = 0; // occurrences before the one found: they used up part of COUNT
    walk(r, start, [&](const Moment &m) {
        // Occurrences at or before after, and skipped ones, are passed over and counted; the first
        // other occurrence ends the walk.
        if (m <= after || isOut(m)) {
            ++before;
            return true;
        }
        found = m;
        return false;
    });
    // With COUNT, the rule is rewritten so that the found occurrence becomes its start: COUNT 10
    // with 3 passed becomes COUNT 7, and it never drops below 1. Without COUNT, or when nothing is
    // found, *rrule is left untouched.
    if (found && r.count > 0) {
        r.count = qMax(1, r.count - before);
        *rrule = ruleText(&r);
    }
    return found;
}

QList<Moment> occurrences(const QString &rrule, const Moment &start, int max)
{
    QList<Moment> out;
    icalrecurrencetype r;
    // A non-positive max or an unreadable rule gives an empty list. Skipped dates are not filtered
    // out here.
    if (max <= 0 || !readRule(rrule, &r))
        return out;
    walk(r, start, [&](const Moment &m) {
        out << m;
        // The walk stops as soon as max occurrences have been gathered.
        return out.size() < max;
    });
    return out;
}

QString ruleOf(const Choice &c, const QDate &start)
{
    QStringList parts;
    switch (c.frequency) {
    // None gives an empty text, the form stored for a row that does not repeat.
    case Choice::None:
        return {};
    case Choice::Daily:
        parts << QStringLiteral("FREQ=DAILY");
        break;
    case Choice::Weekly: {
        parts << QStringLiteral("FREQ=WEEKLY");
        QStringList days;
        for (int d = 1; d <= 7; ++d)
            if (c.weekdays.contains(d))
                days << QLatin1String(kDayCodes[d - 1]);
        // With no weekday ticked, the start's own weekday is used, so a weekly rule always has a
        // BYDAY.
        if (days.isEmpty())
            days << QLatin1String(kDayCodes[start.dayOfWeek() - 1]);
        parts << QStringLiteral("BYDAY=") + days.join(QLatin1Char(','));
        break;
    }
    case Choice::Monthly:
        parts << QStringLiteral("FREQ=MONTHLY");
        // Monthly rules are anchored on the start's date. By day gives BYMONTHDAY of that day. By
        // weekday gives its place and weekday: a Tuesday on day 15 becomes 3TU, and last gives
        // -1TU.
        if (c.monthlyBy == Choice::ByDay)
            parts << QStringLiteral("BYMONTHDAY=%1").arg(start.day());
        else
            parts << QStringLiteral("BYDAY=%1%2")
                         .arg(c.monthlyBy == Choice::ByLastWeekday ? -1 : (start.day() - 1) / 7 + 1)
                         .arg(QLatin1String(kDayCodes[start.dayOfWeek() - 1]));
        break;
    case Choice::Yearly:
        // Yearly rules fix the start's month and day of the month.
        parts << QStringLiteral("FREQ=YEARLY") << QStringLiteral("BYMONTH=%1").arg(start.month())
              << QStringLiteral("BYMONTHDAY=%1").arg(start.day());
        break;
    }
    // An interval of 1 is the RRULE default, so it is left out.
    if (c.interval > 1)
        parts << QStringLiteral("INTERVAL=%1").arg(c.interval);
    // COUNT is at least 1. UNTIL runs to 23:59:59 of its date, so an occurrence on that day still
    // counts.
    if (c.end == Choice::Count)
        parts << QStringLiteral("COUNT=%1").arg(qMax(1, c.count));
    else if (c.end == Choice::Until && c.until.isValid())
        parts << QStringLiteral("UNTIL=") + c.until.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("T235959");
    return parts.join(QLatin1Char(';'));
}

namespace {

// True only when the rule has no BY parts for seconds, minutes, hours, days of the year, week
// numbers or set positions. Choice can hold none of these.
bool onlyDayParts(const icalrecurrencetype &r)
{
    return used(r.by_second) == 0 && used(r.by_minute) == 0 && used(r.by_hour) == 0 && used(r.by_year_day) == 0
        && used(r.by_week_no) == 0 && used(r.by_set_pos) == 0;
}

// Weekly rules may name only plain weekdays, none with a place such as 2TU. The days are stored
// sorted, in Qt's numbering.
bool readWeekly(const icalrecurrencetype &r, Choice *c)
{
    if (used(r.by_month_day) || used(r.by_month))
        return false;
    for (int i = 0; i < used(r.by_day); ++i) {
        if (icalrecurrencetype_day_position(r.by_day[i]) != 0)
            return false;
        c->weekdays << qtWeekday(icalrecurrencetype_day_day_of_week(r.by_day[i]));
    }
    std::sort(c->weekdays.begin(), c->weekdays.end());
    return true;
}

bool readMonthly(const icalrecurrencetype &r, Choice *c)
{
    // At most one entry in BYMONTHDAY and BYDAY together, and no BYMONTH.
    if (used(r.by_month) || used(r.by_month_day) + used(r.by_day) > 1)
        return false;
    if (used(r.by_month_day)) {
        c->monthDay = r.by_month_day[0];
        // A negative day, counted back from the month's end, has no control in the dialog, so it
        // is refused.
        return c->monthDay > 0;
    }
    if (used(r.by_day)) {
        const int pos = icalrecurrencetype_day_position(r.by_day[0]);
        // Only a positive place or -1 is accepted. A bare weekday (place 0), or a place of -2 or
        // lower, is refused.
        if (pos == 0 || pos < -1)
            return false;
        c->monthlyBy = pos == -1 ? Choice::ByLastWeekday : Choice::ByWeekday;
        c->position = pos;
        c->weekday = qtWeekday(icalrecurrencetype_day_day_of_week(r.by_day[0]));
    }
    return true;
}

} // namespace

std::optional<Choice> choiceOf(const QString &rrule)
{
    Choice c;
    // A blank rule is the None choice, not a failure.
    if (rrule.trimmed().isEmpty())
        return c;
    icalrecurrencetype r;
    if (!readRule(rrule, &r) || !onlyDayParts(r))
        return std::nullopt;
    // An interval below 1 is taken as 1.
    c.interval = qMax(1, int(r.interval));
    bool ok = true;
    switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
        c.frequency = Choice::Daily;
        // A daily rule with any BY part for days or months is beyond the dialog.
        ok = !used(r.by_day) && !used(r.by_month_day) && !used(r.by_month);
        break;
    case ICAL_WEEKLY_RECURRENCE:
        c.frequency = Choice::Weekly;
        ok = readWeekly(r, &c);
        break;
    case ICAL_MONTHLY_RECURRENCE:
        c.frequency = Choice::Monthly;
        ok = readMonthly(r, &c);
        break;
    case ICAL_YEARLY_RECURRENCE:
        c.frequency = Choice::Yearly;
        // A yearly rule may carry at most one month and one positive day of the month, and no
        // weekdays.
        ok = !used(r.by_day) && used(r.by_month) <= 1 && used(r.by_month_day) <= 1
            && (!used(r.by_month_day) || r.by_month_day[0] > 0);
        c.month = used(r.by_month) ? icalrecurrencetype_month_month(r.by_month[0]) : 0;
        c.monthDay = used(r.by_month_day) ? r.by_month_day[0] : 0;
        break;
    default:
        ok = false;
    }
    if (!ok)
        return std::nullopt;
    // COUNT wins over UNTIL when a rule carries both; with neither, the end stays Never.
    if (r.count > 0) {
        c.end = Choice::Count;
        c.count = r.count;
    } else if (!icaltime_is_null_time(r.until)) {
        c.end = Choice::Until;
        c.until = QDate(r.until.year, r.until.month, r.until.day);
    }
    return c;
}

QString inWords(const QString &rrule, const QString &exdates, const QDate &start)
{
    if (rrule.trimmed().isEmpty())
        return QCoreApplication::translate("qm", "does not repeat");
    const std::optional<Choice> c = choiceOf(rrule);
    if (!c)
        return isValidRule(rrule)
            ? QCoreApplication::translate("qm", "repeats by the rule %1").arg(rrule.trimmed())
            : QCoreApplication::translate("qm", "the repeat rule %1 cannot be read").arg(rrule.trimmed());
    // The series is anchored at its row's moment, so the start names its day.
    const QDate &day = start;
    QStringList parts;
    switch (c->frequency) {
    case Choice::None:
        return QCoreApplication::translate("qm", "does not repeat");
    case Choice::Daily:
        parts << dailyWords(c->interval);
        break;
    case Choice::Weekly: {
        Choice weekly = *c;
        if (weekly.weekdays.isEmpty())
            weekly.weekdays << day.dayOfWeek();
        parts << weeklyWords(weekly);
        break;
    }
    case Choice::Monthly:
        parts << monthlyWords(*c, day);
        break;
    case Choice::Yearly:
        parts << yearlyWords(*c, day);
        break;
    }
    const QString end = endWords(*c);
    if (!end.isEmpty())
        parts << end;
    // Only the number of EXDATE entries that parse is shown, not the dates themselves.
    const int skipped = int(parseExdates(exdates).size());
    if (skipped > 0)
        parts << (skipped == 1 ? QCoreApplication::translate("qm", "one date skipped")
                               : QCoreApplication::translate("qm", "%n dates skipped", nullptr, skipped));
    return parts.join(QStringLiteral(", "));
}

} // namespace qm::repeat
