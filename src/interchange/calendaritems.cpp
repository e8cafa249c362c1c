/*
 * Converts between iCalendar text, parsed and written with libical, and rows of the four tables
 * named by tableOf, one Item per row. parse closes a file that was cut short, then Reader walks
 * every VEVENT, VTODO and VJOURNAL. For each it builds an Item whose values follow columnsOf
 * order, with a string copy of those values, the component's own text, its repeat rule and its
 * VTIMEZONEs. Items that cannot be read become Problems. write hands each Item to Writer. An
 * unchanged item is written from its kept text with a new DTSTAMP. A changed one is edited only in
 * the columns that differ from the import, and an item with nothing kept is built afresh. Each
 * time zone is written once, before the items.
 */
#include "calendaritems.h"
#include "clock.h"
#include "datetexts.h"

#include <QCoreApplication>
#include <QMap>
#include <QUuid>
#include <libical/ical.h>
#include <memory>

namespace qm::calendar {

namespace {

// Uses the same context as the Q_DECLARE_TR_FUNCTIONS in Reader and Writer, so all texts of this
// file share one catalogue section.
QString tr(const char *text) { return QCoreApplication::translate("qm::calendar", text); }

// X-properties carry what iCalendar has no field for: the alert kind of an event, and the author
// of a plan, which is read before ORGANIZER.
const char *const kKindProperty = "X-QUILLMATE-KIND";
const char *const kAuthorProperty = "X-QUILLMATE-AUTHOR";

// Lets unique_ptr free a whole libical component tree. It owns the parse root and every component
// that Writer edits.
struct CompFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using CompPtr = std::unique_ptr<icalcomponent, CompFree>;

// A null pointer from libical becomes an empty QString.
QString str(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

// Names are compared case-insensitively; the first matching property wins, and the result is empty
// when there is none.
QString xValue(icalcomponent *c, const char *name)
{
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY))
        if (qstricmp(icalproperty_get_x_name(p), name) == 0)
            return str(icalproperty_get_x(p));
    return {};
}

// Gives libical's string form of the value, which for non-text values is their iCalendar spelling.
QString textOf(icalcomponent *c, icalproperty_kind kind)
{
    icalproperty *p = icalcomponent_get_first_property(c, kind);
    return p ? str(icalproperty_get_value_as_string(p)) : QString();
}

// A text property's value unescaped.
QString plainText(icalcomponent *c, icalproperty_kind kind)
{
    icalproperty *p = icalcomponent_get_first_property(c, kind);
    if (!p)
        return {};
    icalvalue *v = icalproperty_get_value(p);
    // TEXT values come back decoded and trimmed; other value types fall back to the string form.
    return v && icalvalue_isa(v) == ICAL_TEXT_VALUE ? str(icalvalue_get_text(v)).trimmed() : textOf(c, kind);
}

// Example: "Lunch" and "Bring slides" give "Lunch\nBring slides". setContent splits this at the
// first newline again, so a round trip restores both properties.
QString joinContent(const QString &summary, const QString &description)
{
    if (summary.isEmpty())
        return description;
    if (description.isEmpty())
        return summary;
    return summary + QLatin1Char('\n') + description;
}

struct Moment {
    QDate date;
    QTime time;
    // True for DATE values, which always carry the time 00:00.
    bool allDay = false;
};

// A time of the file as the user's local date and time.
bool toLocal(icaltimetype t, Moment *out)
{
    // A null time, or a date that QDate rejects such as month 13, gives false and leaves out
    // untouched.
    if (icaltime_is_null_time(t))
        return false;
    const QDate date(t.year, t.month, t.day);
    if (!date.isValid())
        return false;
    if (t.is_date) {
        *out = Moment{date, QTime(0, 0), true};
        return true;
    }
    // Seconds are capped at 59 because QTime rejects the leap second 60, which iCalendar permits.
    const QTime time(t.hour, t.minute, qMin(t.second, 59));
    if (!time.isValid())
        return false;
    QDateTime local;
    // There are three cases. UTC is converted to local time. A resolved zone goes through epoch
    // seconds. Anything else, floating or an unresolved TZID, is read as the user's own clock.
    if (icaltime_is_utc(t))
        local = QDateTime(date, time, Qt::UTC).toLocalTime();
    else if (t.zone)
        local = QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet_with_zone(t, t.zone)), Qt::LocalTime);
    else
        local = QDateTime(date, time); // floating: the user's own clock
    *out = Moment{local.date(), local.time(), false};
    return true;
}

bool hasUnknownZone(icalcomponent *c, icalproperty_kind kind, icaltimetype t)
{
    icalproperty *p = icalcomponent_get_first_property(c, kind);
    // True for a date-time that names a TZID that libical could not resolve to a zone, so toLocal
    // took it as local time.
    return p && !t.is_date && !t.zone && icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
}

QString parseErrors(icalcomponent *c)
{
    QStringList errors;
    // libical attaches an X-LIC-ERROR property to a component for each part it could not parse.
    // They are joined with "; " for the problem text.
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY))
        errors << str(icalproperty_get_xlicerror(p));
    return errors.join(QStringLiteral("; "));
}

QString linkmanOf(icalcomponent *c)
{
    // Tried in order: CONTACT, then the first ATTENDEE's CN, then that attendee's address with a
    // leading "mailto:" (7 characters) cut off.
    const QString contact = plainText(c, ICAL_CONTACT_PROPERTY);
    if (!contact.isEmpty())
        return contact;
    icalproperty *a = icalcomponent_get_first_property(c, ICAL_ATTENDEE_PROPERTY);
    if (!a)
        return {};
    if (icalparameter *cn = icalproperty_get_first_parameter(a, ICAL_CN_PARAMETER))
        return str(icalparameter_get_cn(cn));
    QString v = str(icalproperty_get_attendee(a));
    if (v.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        v = v.mid(7);
    return v;
}

QString authorOf(icalcomponent *c)
{
    // Tried in order: the program's own X-property, which Writer::plan writes, then ORGANIZER's
    // CN, then its address with every "mailto:" removed.
    const QString own = xValue(c, kAuthorProperty);
    if (!own.isEmpty())
        return own;
    icalproperty *o = icalcomponent_get_first_property(c, ICAL_ORGANIZER_PROPERTY);
    if (!o)
        return {};
    if (icalparameter *cn = icalproperty_get_first_parameter(o, ICAL_CN_PARAMETER))
        return str(icalparameter_get_cn(cn));
    return str(icalproperty_get_organizer(o)).remove(QStringLiteral("mailto:"), Qt::CaseInsensitive);
}

QString firstCategory(icalcomponent *c)
{
    icalproperty *p = icalcomponent_get_first_property(c, ICAL_CATEGORIES_PROPERTY);
    // Only the first category is kept: "Work, Travel" gives "Work".
    return p ? str(icalproperty_get_categories(p)).section(QLatin1Char(','), 0, 0).trimmed() : QString();
}

// The occurrences a component skips, as local times.
QString exdatesOf(icalcomponent *c)
{
    QStringList values;
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
        Moment m;
        if (!toLocal(icalproperty_get_datetime_with_component(p, c), &m))
            continue;
        // Each entry is yyyyMMdd for a date, or yyyyMMdd, "T" and HHmmss for a time, all in local
        // time and comma-joined. setRule reads this exact layout back.
        values << (m.allDay ? m.date.toString(QStringLiteral("yyyyMMdd"))
                            : m.date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T')
                    + m.time.toString(QStringLiteral("HHmmss")));
    }
    return values.join(QLatin1Char(','));
}

QString rruleOf(icalcomponent *c)
{
    icalproperty *r = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
    // Writer compares this string with the row's rule to tell whether the repeat rule was edited.
    return r ? str(icalproperty_get_value_as_string(r)) : QString();
}

QString dateText(const QDate &d) { return DateTexts::dateToText(d); }
QString timeText(const QTime &t) { return DateTexts::timeToText(t); }

// Collects parsed items and problems in result. count_ numbers the components across every
// calendar of one file, for their labels.
class Reader {
    Q_DECLARE_TR_FUNCTIONS(qm::calendar)
public:
    ParseResult result;

    // Looks only at direct children; VTIMEZONE and any other kinds are skipped here. zonesOf reads
    // the zones separately.
    void calendar(icalcomponent *cal)
    {
        for (icalcomponent *c = icalcomponent_get_first_component(cal, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(cal, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind k = icalcomponent_isa(c);
            if (k == ICAL_VEVENT_COMPONENT || k == ICAL_VTODO_COMPONENT || k == ICAL_VJOURNAL_COMPONENT)
                component(cal, c, k);
        }
    }

private:
    QString label(icalcomponent_kind k, icalcomponent *c)
    {
        // The summary is cut to 60 characters for the label.
        const QString summary = plainText(c, ICAL_SUMMARY_PROPERTY).left(60);
        const QString what = k == ICAL_VEVENT_COMPONENT ? tr("event")
            : k == ICAL_VTODO_COMPONENT                 ? tr("to-do")
                                                        : tr("journal entry");
        // Counted for each component, including those left out later, so "number 3" is the third
        // event, to-do or journal in the file.
        ++count_;
        return summary.isEmpty() ? tr("The %1 number %2").arg(what).arg(count_)
                                 : tr("The %1 \"%2\"").arg(what, summary);
    }

    void leave(const QString &label, const QString &reason, icalcomponent *c)
    {
        // libical's own parse errors for the component are added in parentheses after the reason.
        const QString errors = parseErrors(c);
        // leave marks its Problem true and the item is not added; note marks its Problem false
        // while the item is still kept.
        result.problems << Problem{label,
            errors.isEmpty() ? reason : reason + QStringLiteral(" (") + errors + QLatin1Char(')'), true};
    }

    void note(const QString &label, const QString &reason) { result.problems << Problem{label, reason, false}; }

    void component(icalcomponent *cal, icalcomponent *c, icalcomponent_kind k)
    {
        // The label is made first so that it counts this component even when it is left out.
        const QString name = label(k, c);
        Item item;
        item.uid = str(icalcomponent_get_uid(c)).trimmed();
        // A component with RECURRENCE-ID is left out, because the row keeps only the series.
        if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
            leave(name, tr("It changes one occurrence of a repeating event; the series is taken as a whole."), c);
            return;
        }
        bool ok = k == ICAL_VEVENT_COMPONENT ? event(c, name, &item)
            : k == ICAL_VTODO_COMPONENT      ? todo(c, name, &item)
                                             : journal(c, name, &item);
        if (!ok)
            return;
        item.rrule = rruleOf(c);
        item.exdates = exdatesOf(c);
        if (item.uid.isEmpty()) {
            // The UID is derived from the component text and added to the component before that
            // text is stored. Re-importing the same text therefore gives the same UID.
            item.uid = derivedUid(icalcomponent_as_ical_string(c));
            icalcomponent_add_property(c, icalproperty_new_uid(item.uid.toUtf8().constData()));
        }
        item.zones = zonesOf(cal, c);
        item.component = str(icalcomponent_as_ical_string(c));
        for (const QVariant &v : std::as_const(item.values))
            item.imported << v.toString();
        result.items << item;
    }

    bool start(icalcomponent *c, const QString &name, Moment *m, bool required)
    {
        icalproperty *p = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
        const icaltimetype t = p ? icalcomponent_get_dtstart(c) : icaltime_null_time();
        if (p && toLocal(t, m)) {
            if (hasUnknownZone(c, ICAL_DTSTART_PROPERTY, t))
                note(name, tr("Its time zone is unknown; its time was taken as local time."));
            return true;
        }
        if (required)
            leave(name, p ? tr("Its start date cannot be read.") : tr("It has no start date that can be read."), c);
        return false;
    }

    bool event(icalcomponent *c, const QString &name, Item *item)
    {
        Moment m;
        if (!start(c, name, &m, true))
            return false;
        item->allDay = m.allDay;
        const QString content
            = joinContent(plainText(c, ICAL_SUMMARY_PROPERTY), plainText(c, ICAL_DESCRIPTION_PROPERTY));
        // An alarm is kept for what is still to come: an appointment already past would be
        // raised at once by the reminder tick, every one of a calendar's history together.
        const bool alarm = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT) != nullptr
            && QDateTime(m.date, m.time) > Clock::now();
        if (xValue(c, kKindProperty).compare(QLatin1String("alert"), Qt::CaseInsensitive) == 0) {
            item->kind = Kind::Alert;
            // Three values in columnsOf(Kind::Alert) order: date, time, content.
            item->values = {dateText(m.date), timeText(m.time), content};
            return true;
        }
        item->kind = Kind::Appointment;
        // Six values in columnsOf(Kind::Appointment) order; the enable column holds 1 or 0.
        item->values = {linkmanOf(c), dateText(m.date), timeText(m.time), plainText(c, ICAL_LOCATION_PROPERTY), content,
            alarm ? 1 : 0};
        return true;
    }

    bool todo(icalcomponent *c, const QString &name, Item *item)
    {
        Moment from, to;
        const bool hasStart = start(c, name, &from, false);
        icalproperty *due = icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY);
        const bool hasDue = due && toLocal(icalcomponent_get_due(c), &to);
        // An unreadable start is forgiven only when a due date can be read; a start and due that
        // are both missing are accepted.
        if (!hasStart && !hasDue && icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY)) {
            leave(name, tr("Its start date cannot be read."), c);
            return false;
        }
        if (due && !hasDue) {
            leave(name, tr("Its due date cannot be read."), c);
            return false;
        }
        const QDate today = QDate::currentDate();
        // The dates are chosen in order. With no start and a due date three days ago, both dates
        // are that due date. With a due date next week, the plan runs from today to it. With
        // neither date, both are today.
        const QDate fromDate = hasStart ? from.date : hasDue ? qMin(today, to.date) : today;
        const QDate toDate = hasDue ? to.date : fromDate;
        const QString summary = plainText(c, ICAL_SUMMARY_PROPERTY);
        const QString description = plainText(c, ICAL_DESCRIPTION_PROPERTY);
        item->kind = Kind::Plan;
        // The content column falls back to the summary when there is no description.
        item->values = {summary, description.isEmpty() ? summary : description, dateText(fromDate), dateText(toDate),
            authorOf(c)};
        return true;
    }

    bool journal(icalcomponent *c, const QString &name, Item *item)
    {
        Moment m;
        // The start is required only when DTSTART is present, so an unreadable one is reported.
        if (!start(c, name, &m, icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY) != nullptr))
            return false;
        if (!m.date.isValid())
            m.date = QDate::currentDate();
        item->kind = Kind::Diary;
        item->values = {dateText(m.date), firstCategory(c),
            joinContent(plainText(c, ICAL_SUMMARY_PROPERTY), plainText(c, ICAL_DESCRIPTION_PROPERTY))};
        return true;
    }

    // The VTIMEZONEs the component names, so it can be written again alone.
    QString zonesOf(icalcomponent *cal, icalcomponent *c)
    {
        // Each distinct TZID named by any parameter of the component is looked up in the calendar.
        // Names with no VTIMEZONE there are skipped, and the found zones' texts are concatenated.
        QString text;
        QStringList zones;
        for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY))
            if (icalparameter *z = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
                if (!zones.contains(str(icalparameter_get_tzid(z))))
                    zones << str(icalparameter_get_tzid(z));
        for (const QString &zone : std::as_const(zones))
            if (icaltimezone *tz = icalcomponent_get_timezone(cal, zone.toUtf8().constData()))
                text += str(icalcomponent_as_ical_string(icaltimezone_get_component(tz)));
        return text;
    }

    int count_ = 0;
};

// ---- writing ----

void removeAll(icalcomponent *c, icalproperty_kind kind)
{
    // Always takes the first property again, because each one is removed and freed before the next
    // lookup.
    while (icalproperty *p = icalcomponent_get_first_property(c, kind)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

void removeX(icalcomponent *c, const char *name)
{
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;) {
        // next is fetched before p can be removed and freed.
        icalproperty *next = icalcomponent_get_next_property(c, ICAL_X_PROPERTY);
        if (qstricmp(icalproperty_get_x_name(p), name) == 0) {
            icalcomponent_remove_property(c, p);
            icalproperty_free(p);
        }
        p = next;
    }
}

void setX(icalcomponent *c, const char *name, const QString &value)
{
    // Replaces every property of that name; an empty value only removes them.
    removeX(c, name);
    if (value.isEmpty())
        return;
    icalproperty *p = icalproperty_new_x(value.toUtf8().constData());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(c, p);
}

void setText(icalcomponent *c, icalproperty_kind kind, const QString &value)
{
    // Same rule as setX: the old properties go, and an empty value writes none.
    removeAll(c, kind);
    if (value.isEmpty())
        return;
    icalproperty *p = icalproperty_new(kind);
    icalproperty_set_value(p, icalvalue_new_text(value.toUtf8().constData()));
    icalcomponent_add_property(c, p);
}

void setContent(icalcomponent *c, const QString &content)
{
    const qsizetype nl = content.indexOf(QLatin1Char('\n'));
    // Inverse of joinContent: the first line is the SUMMARY and the rest the DESCRIPTION. "Lunch"
    // alone clears the DESCRIPTION.
    setText(c, ICAL_SUMMARY_PROPERTY, nl < 0 ? content : content.left(nl));
    setText(c, ICAL_DESCRIPTION_PROPERTY, nl < 0 ? QString() : content.mid(nl + 1));
}

icaltimetype dateValue(const QDate &d)
{
    // Starting from a null date gives a DATE value, not a date-time.
    icaltimetype t = icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    return t;
}

icaltimetype utcValue(const QDate &d, const QTime &time)
{
    // The date and time are taken as the user's local clock and turned into a UTC date-time.
    const qint64 secs = QDateTime(d, time).toSecsSinceEpoch();
    return icaltime_from_timet_with_zone(time_t(secs), 0, icaltimezone_get_utc_timezone());
}

// A new start, keeping the length of an event that had an end.
void setStart(icalcomponent *c, const icaltimetype &start)
{
    // The old length is saved as DURATION before DTSTART changes, so the end moves with the start:
    // 10:00 to 11:30 moved to 14:00 ends at 15:30.
    if (icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY)) {
        const icaldurationtype length = icalcomponent_get_duration(c);
        removeAll(c, ICAL_DTEND_PROPERTY);
        removeAll(c, ICAL_DURATION_PROPERTY);
        icalcomponent_add_property(c, icalproperty_new_duration(length));
    }
    removeAll(c, ICAL_DTSTART_PROPERTY);
    icalcomponent_add_property(c, icalproperty_new_dtstart(start));
}

void setAlarm(icalcomponent *c, bool on, const QString &content)
{
    // Off removes every VALARM. On keeps an existing alarm as it is, and otherwise adds one.
    if (!on) {
        while (icalcomponent *a = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT)) {
            icalcomponent_remove_component(c, a);
            icalcomponent_free(a);
        }
        return;
    }
    if (icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT))
        return;
    icalcomponent *a = icalcomponent_new_valarm();
    icalcomponent_add_property(a, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icaltriggertype trigger;
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_null_duration();
    // The zero-duration trigger makes the display alarm fire at the start. Its text is the
    // content's first line, or "Reminder" when that line is empty.
    icalcomponent_add_property(a, icalproperty_new_trigger(trigger));
    const QString text = content.section(QLatin1Char('\n'), 0, 0);
    icalcomponent_add_property(a,
        icalproperty_new_description(text.isEmpty() ? "Reminder" : text.toUtf8().constData()));
    icalcomponent_add_component(c, a);
}

// The row's repeat rule over the component's: RRULE and EXDATE in UTC beside a UTC start
// (a local UNTIL is turned to UTC, as the standard asks).
void setRule(icalcomponent *c, const QString &rrule, const QString &exdates)
{
    removeAll(c, ICAL_RRULE_PROPERTY);
    removeAll(c, ICAL_EXDATE_PROPERTY);
    // An empty rule, or one libical cannot parse (no frequency), leaves the component with neither
    // RRULE nor EXDATE.
    if (rrule.trimmed().isEmpty())
        return;
    icalrecurrencetype r = icalrecurrencetype_from_string(rrule.trimmed().toUtf8().constData());
    if (r.freq == ICAL_NO_RECURRENCE)
        return;
    if (!icaltime_is_null_time(r.until) && !r.until.is_date && !icaltime_is_utc(r.until))
        r.until = utcValue(QDate(r.until.year, r.until.month, r.until.day),
            QTime(r.until.hour, r.until.minute, qMin(r.until.second, 59)));
    icalcomponent_add_property(c, icalproperty_new_rrule(r));
    for (const QString &value : exdates.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QDate d = QDate::fromString(value.left(8), QStringLiteral("yyyyMMdd"));
        const QTime t = QTime::fromString(value.mid(9, 6), QStringLiteral("HHmmss"));
        // Entries without a readable date are skipped, and entries without a time become DATE
        // values.
        if (d.isValid())
            icalcomponent_add_property(c, icalproperty_new_exdate(t.isValid() ? utcValue(d, t) : dateValue(d)));
    }
}

class Writer {
    Q_DECLARE_TR_FUNCTIONS(qm::calendar)
public:
    // Keyed by TZID across all items, so each zone is written once and in key order.
    QMap<QString, QByteArray> zones;
    QList<Problem> problems;

    QByteArray component(const Item &item, const icaltimetype &stamp, const QByteArray &stampLine)
    {
        noteZones(item.zones.toUtf8());
        // The kept text is used only while the row has as many values as at import, so values and
        // imported line up index by index.
        const bool kept = !item.component.isEmpty() && item.imported.size() == item.values.size();
        // If the stored text fails to parse or is of another kind, for example a row moved to
        // another table, comp is null and the component is built afresh.
        CompPtr comp = kept ? parseOne(item.component, componentKind(item.kind)) : CompPtr();
        const bool base = comp != nullptr;
        const bool ruleChanged
            = base ? rruleOf(comp.get()) != item.rrule || exdatesOf(comp.get()) != item.exdates : !item.rrule.isEmpty();
        // Nothing edited: the stored text goes out verbatim, keeping every property the rows do
        // not show, with only DTSTAMP renewed.
        if (kept && !ruleChanged && sameAsImported(item))
            return withStamp(item.component.toUtf8(), stampLine);
        if (!base)
            comp.reset(icalcomponent_new(componentKind(item.kind)));
        // On a fresh component every column counts as changed, so every property is written.
        const auto changed = [&](int i) { return !base || item.values.value(i).toString() != item.imported.value(i); };
        icalproperty *dtstart = icalcomponent_get_first_property(comp.get(), ICAL_DTSTART_PROPERTY);
        // An existing DATE start makes a midnight time stay date-only in start().
        const bool allDay = dtstart && icalproperty_get_dtstart(dtstart).is_date;
        bool ok = true;
        switch (item.kind) {
        case Kind::Appointment:
            ok = appointment(comp.get(), item, changed, allDay);
            break;
        case Kind::Alert:
            ok = alert(comp.get(), item, changed);
            break;
        case Kind::Plan:
            ok = plan(comp.get(), item, changed);
            break;
        case Kind::Diary:
            ok = diary(comp.get(), item, changed);
            break;
        }
        if (!ok) {
            // The item is left out of the output and reported.
            problems << Problem{rowLabel(item), tr("Its date or time cannot be read."), true};
            return {};
        }
        if (ruleChanged)
            setRule(comp.get(), item.rrule, item.exdates);
        // UID and DTSTAMP are replaced in every component written this way.
        removeAll(comp.get(), ICAL_UID_PROPERTY);
        icalcomponent_add_property(comp.get(), icalproperty_new_uid(item.uid.toUtf8().constData()));
        removeAll(comp.get(), ICAL_DTSTAMP_PROPERTY);
        icalcomponent_add_property(comp.get(), icalproperty_new_dtstamp(stamp));
        // The _r variant returns a buffer the caller owns. It is copied into the QByteArray and
        // then freed with libical's allocator.
        char *text = icalcomponent_as_ical_string_r(comp.get());
        QByteArray out(text);
        icalmemory_free_buffer(text);
        return out;
    }

private:
    static icalcomponent_kind componentKind(Kind kind)
    {
        // Appointments and alerts are both VEVENTs; the kind X-property tells them apart on
        // reading.
        return kind == Kind::Plan ? ICAL_VTODO_COMPONENT
            : kind == Kind::Diary ? ICAL_VJOURNAL_COMPONENT
                                  : ICAL_VEVENT_COMPONENT;
    }

    // The row named by its plan name or the first line of its text.
    static QString rowLabel(const Item &item)
    {
        // Plans are named by column 0; the other kinds use their content column. Only the first
        // line is used, cut to 60 characters.
        const int at = item.kind == Kind::Plan ? 0 : int(columnsOf(item.kind).indexOf(QStringLiteral("content")));
        return tr("The %1 row \"%2\"")
            .arg(tableOf(item.kind), item.values.value(at).toString().section(QLatin1Char('\n'), 0, 0).left(60));
    }

    static bool sameAsImported(const Item &item)
    {
        // The caller has already checked that imported is as long as values.
        for (int i = 0; i < item.values.size(); ++i)
            if (item.values.at(i).toString() != item.imported.at(i))
                return false;
        return true;
    }

    // The kept text as it stands, with this export's DTSTAMP.
    static QByteArray withStamp(const QByteArray &text, const QByteArray &stampLine)
    {
        // The DTSTAMP line is replaced, or one is put after BEGIN when there is none.
        const qsizetype found = text.indexOf("\r\nDTSTAMP:");
        // Example: for "BEGIN:VEVENT\r\nDTSTAMP:…\r\nUID:…", found is 12 and at is 14. rest is the
        // CRLF ending the DTSTAMP line, so only that line's text is swapped.
        const qsizetype at = found >= 0 ? found + 2 : text.indexOf("\r\n") + 2;
        // With no DTSTAMP, rest is the CRLF ending the BEGIN line, so the stamp goes between that
        // line and its CRLF and becomes a line of its own.
        const qsizetype rest = found >= 0 ? text.indexOf("\r\n", at) : at - 2;
        // Text with no CRLF at all is returned unchanged.
        if (at < 2 || rest < 0)
            return text;
        QByteArray out;
        out.reserve(text.size() + 32);
        out.append(text.constData(), at).append(stampLine);
        return out.append(text.constData() + rest, text.size() - rest);
    }

    static CompPtr parseOne(const QString &text, icalcomponent_kind kind)
    {
        CompPtr c(icalparser_parse_string(text.toUtf8().constData()));
        // Anything but a single component of the expected kind gives null.
        return c && icalcomponent_isa(c.get()) == kind ? std::move(c) : CompPtr();
    }

    // Each VTIMEZONE once in the calendar, by its TZID.
    void noteZones(const QByteArray &text)
    {
        // Each slice runs from one BEGIN:VTIMEZONE to the next or to the end of the text. Its TZID
        // is read up to the CR, and the first zone with a given TZID wins.
        for (qsizetype at = text.indexOf("BEGIN:VTIMEZONE"); at >= 0;) {
            const qsizetype next = text.indexOf("BEGIN:VTIMEZONE", at + 1);
            const QByteArray zone = text.mid(at, next < 0 ? -1 : next - at);
            const qsizetype id = zone.indexOf("\nTZID:");
            if (id >= 0) {
                const QString tzid = QString::fromUtf8(zone.mid(id + 6, zone.indexOf('\r', id) - id - 6));
                if (!zones.contains(tzid))
                    zones.insert(tzid, zone);
            }
            at = next;
        }
    }

    template <class Changed>
    bool start(icalcomponent *c, const Item &item, int dateAt, int timeAt, bool allDay, Changed changed)
    {
        // A row whose date and time are unchanged keeps its original DTSTART, including its TZID.
        // timeAt -1 marks a kind with a date column only.
        if (!changed(dateAt) && (timeAt < 0 || !changed(timeAt)))
            return true;
        const QDate date = DateTexts::textToDate(item.values.value(dateAt).toString());
        const QTime time = timeAt < 0 ? QTime() : DateTexts::textToTime(item.values.value(timeAt).toString());
        if (!date.isValid() || (timeAt >= 0 && !time.isValid()))
            return false;
        // The start is written date-only when there is no time column, or when an all-day event
        // still shows 00:00; otherwise it is written in UTC.
        setStart(c, timeAt < 0 || (allDay && time == QTime(0, 0)) ? dateValue(date) : utcValue(date, time));
        return true;
    }

    template <class Changed> bool appointment(icalcomponent *c, const Item &item, Changed changed, bool allDay)
    {
        // Column indexes follow columnsOf(Kind::Appointment): 0 to CONTACT, 1 and 2 to DTSTART, 3
        // to LOCATION, 4 to the content, 5 to the alarm.
        if (!start(c, item, 1, 2, allDay, changed))
            return false;
        if (changed(0))
            setText(c, ICAL_CONTACT_PROPERTY, item.values.value(0).toString());
        if (changed(3))
            setText(c, ICAL_LOCATION_PROPERTY, item.values.value(3).toString());
        if (changed(4))
            setContent(c, item.values.value(4).toString());
        if (changed(5))
            setAlarm(c, item.values.value(5).toInt() != 0, item.values.value(4).toString());
        return true;
    }

    template <class Changed> bool alert(icalcomponent *c, const Item &item, Changed changed)
    {
        if (!start(c, item, 0, 1, false, changed))
            return false;
        if (changed(2))
            setContent(c, item.values.value(2).toString());
        // An alarm and the kind marker are ensured on every write, whether or not a column
        // changed.
        setAlarm(c, true, item.values.value(2).toString());
        setX(c, kKindProperty, QStringLiteral("alert"));
        return true;
    }

    template <class Changed> bool plan(icalcomponent *c, const Item &item, Changed changed)
    {
        // Column 2 sets a date-only start. Column 3 replaces DUE, and any DURATION, with a
        // date-only DUE.
        if (!start(c, item, 2, -1, true, changed))
            return false;
        if (changed(3)) {
            const QDate due = DateTexts::textToDate(item.values.value(3).toString());
            if (!due.isValid())
                return false;
            removeAll(c, ICAL_DUE_PROPERTY);
            removeAll(c, ICAL_DURATION_PROPERTY);
            icalcomponent_add_property(c, icalproperty_new_due(dateValue(due)));
        }
        if (changed(0))
            setText(c, ICAL_SUMMARY_PROPERTY, item.values.value(0).toString());
        if (changed(1))
            setText(c, ICAL_DESCRIPTION_PROPERTY, item.values.value(1).toString());
        if (changed(4))
            setX(c, kAuthorProperty, item.values.value(4).toString());
        return true;
    }

    template <class Changed> bool diary(icalcomponent *c, const Item &item, Changed changed)
    {
        // Column 0 is the date. The whole heart text becomes the CATEGORIES value, and the content
        // is split as for events.
        if (!start(c, item, 0, -1, true, changed))
            return false;
        if (changed(1))
            setText(c, ICAL_CATEGORIES_PROPERTY, item.values.value(1).toString());
        if (changed(2))
            setContent(c, item.values.value(2).toString());
        return true;
    }
};

} // namespace

QString tableOf(Kind kind)
{
    switch (kind) {
    case Kind::Appointment:
        return QStringLiteral("appointment");
    case Kind::Alert:
        return QStringLiteral("awake");
    case Kind::Plan:
        return QStringLiteral("plan");
    case Kind::Diary:
        return QStringLiteral("diary");
    }
    return {};
}

// This order fixes the index of each column in Item::values, for both Reader and Writer.
QStringList columnsOf(Kind kind)
{
    switch (kind) {
    case Kind::Appointment:
        return {QStringLiteral("linkman"), QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("place"),
            QStringLiteral("content"), QStringLiteral("enable")};
    case Kind::Alert:
        return {QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("content")};
    case Kind::Plan:
        return {QStringLiteral("name"), QStringLiteral("content"), QStringLiteral("fromdate"), QStringLiteral("todate"),
            QStringLiteral("author")};
    case Kind::Diary:
        return {QStringLiteral("date"), QStringLiteral("heart"), QStringLiteral("content")};
    }
    return {};
}

namespace {
// A file cut short: up to its last complete item, closed; the rest is reported.
QByteArray closedCalendar(const QByteArray &bytes, QList<Problem> *problems)
{
    const QByteArray upper = bytes.toUpper();
    // The search is made case-insensitive through the upper-case copy. The file counts as complete
    // when its last END:VCALENDAR follows its last BEGIN:VCALENDAR.
    if (upper.lastIndexOf("END:VCALENDAR") > upper.lastIndexOf("BEGIN:VCALENDAR"))
        return bytes;
    qsizetype end = -1;
    for (const char *item : {"END:VEVENT", "END:VTODO", "END:VJOURNAL"})
        end = qMax(end, upper.lastIndexOf(item));
    problems->append(
        Problem{tr("The file"), tr("It ends before END:VCALENDAR; what follows its last complete item was left out.")});
    // With no complete item the problem is still reported, and the bytes go to the parser as they
    // are.
    if (end < 0)
        return bytes;
    const qsizetype lineEnd = bytes.indexOf('\n', end);
    // The text is cut after the line holding the last END of an item, and END:VCALENDAR is added.
    return bytes.left(lineEnd < 0 ? bytes.size() : lineEnd + 1) + "\r\nEND:VCALENDAR\r\n";
}
} // namespace

ParseResult parse(const QByteArray &input)
{
    Reader reader;
    const QByteArray bytes = closedCalendar(input, &reader.result.problems);
    icalcomponent *root = icalparser_parse_string(bytes.constData());
    if (!root) {
        reader.result.problems << Problem{tr("The file"), tr("It holds no iCalendar data."), true};
        return reader.result;
    }
    CompPtr owner(root);
    // A root that is not itself a VCALENDAR is searched for VCALENDAR children, and each one is
    // read.
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        reader.calendar(root);
    } else {
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            reader.calendar(c);
    }
    return reader.result;
}

QString derivedUid(const QByteArray &content)
{
    // A name-based version 5 UUID: identical content always gives the same UID.
    static const QUuid space = QUuid::fromString(QStringLiteral("{0b7e61d2-93a4-4f0e-8c1d-5a2e7f9c4b36}"));
    return QStringLiteral("urn:uuid:") + QUuid::createUuidV5(space, content).toString(QUuid::WithoutBraces);
}

// Random, for items made in the program rather than imported.
QString newUid() { return QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@quillmate"); }

} // namespace qm::calendar

namespace qm::calendar {

QByteArray write(const QList<Item> &items, const QDateTime &stamp, QList<Problem> *problems, QList<QByteArray> *made)
{
    Writer writer;
    const QDateTime utc = stamp.toUTC();
    // The stamp is given twice in UTC: as an icaltime for components that are rebuilt, and as
    // stampLine for kept text.
    const icaltimetype dtstamp = utcValue(utc.toLocalTime().date(), utc.toLocalTime().time());
    const QByteArray stampLine = "DTSTAMP:" + utc.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    QByteArray body;
    for (const Item &item : items) {
        const QByteArray text = writer.component(item, dtstamp, stampLine);
        body += text;
        if (made)
            made->append(item.component.isEmpty() ? text : QByteArray());
    }
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quillmate//Quillmate//EN\r\nCALSCALE:GREGORIAN\r\n";
    // All zones are written before the items, once each, in TZID order.
    for (const QByteArray &zone : std::as_const(writer.zones))
        out += zone;
    out += body;
    out += "END:VCALENDAR\r\n";
    // problems is assigned only when the caller asked for them.
    if (problems)
        *problems = writer.problems;
    return out;
}

} // namespace qm::calendar
