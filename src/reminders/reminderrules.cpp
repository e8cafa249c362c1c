/*
 * Decides on each tick which reminders are due and raises them, reading the plan, appointment,
 * awake, snooze and calendaritem tables straight through sqlite. tick() builds a Version
 * (connection, change counters, file stamps, formats) and keeps the rows read in snap_ while that
 * Version still matches. countdown, appointments and alerts then work from the snapshot. Due rows
 * are raised through a Batch with one savepoint per run: each row is read and its snooze dropped,
 * and then it is moved to its next occurrence, switched off or deleted. Date texts are parsed
 * through a cache keyed by their bytes, and each unreadable row is reported once.
 */
#include "reminderrules.h"
#include "datamodule.h"
#include "datetexts.h"
#include "error.h"
#include "recurrence.h"
#include "statement.h"

#include <QCoreApplication>
#include <QHash>
#include <QUuid>
#include <cctype>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>

namespace qm {

namespace {

// Wall-clock milliseconds, so that day differences ignore a change of summer time.
qint64 wallMsecs(const QDateTime &local) { return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch(); }

// One statement on the data module's connection, finalized on every way out.
class Rows {
public:
    // The statement is prepared through the database with its parameters, and the destructor
    // finalizes it on every way out, exceptions included.
    Rows(Database &db, const QString &sql, const QVariantList &params = {}) : db_(db), st_(db.prepare(sql, params)) { }
    ~Rows() { sqlite3_finalize(st_); }
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

    // Returns true for each row and false at the end; any result other than a row or done goes to
    // db_.fail().
    bool next()
    {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            db_.fail();
        return false;
    }
    bool isNull(int c) const { return sqlite3_column_type(st_, c) == SQLITE_NULL; }
    qint64 rowid(int c) const { return sqlite3_column_int64(st_, c); }
    // raw and size give the column's UTF-8 bytes without a copy. The pointer stays valid only
    // until the next step, so callers parse or copy it at once.
    const char *raw(int c) const { return reinterpret_cast<const char *>(sqlite3_column_text(st_, c)); }
    int size(int c) const { return sqlite3_column_bytes(st_, c); }
    QString text(int c) const { return QString::fromUtf8(raw(c), size(c)); }

private:
    Database &db_;
    sqlite3_stmt *st_;
};

// The statements of one raising run, each prepared once, inside one savepoint: the rows
// raised are all changed, or none.
class Batch {
public:
    // The savepoint opens here, so every run and first call goes inside it, and the destructor
    // rolls it back unless release() came first.
    explicit Batch(Database &db) : db_(db) { db_.exec(QStringLiteral("savepoint reminders")); }
    ~Batch()
    {
        finalizeAll();
        if (released_)
            return;
        // Rolling back to a savepoint leaves it open, so it is released afterwards. Errors are
        // swallowed here because the destructor may be running during an exception.
        try {
            db_.exec(QStringLiteral("rollback to reminders"));
            db_.exec(QStringLiteral("release reminders"));
        } catch (const Error &) {
        }
    }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    void run(const QString &sql, const QVariantList &values)
    {
        sqlite3_stmt *st = bound(sql, values);
        const int rc = sqlite3_step(st);
        // The statement is reset right after its step, so its cached copy can be bound again and
        // keeps no read open between calls.
        sqlite3_reset(st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            db_.fail();
    }
    // The first row's columns, or nothing when there is none.
    std::optional<QVariantList> first(const QString &sql, const QVariantList &values)
    {
        sqlite3_stmt *st = bound(sql, values);
        const int rc = sqlite3_step(st);
        std::optional<QVariantList> row;
        if (rc == SQLITE_ROW) {
            row.emplace();
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                row->append(columnValue(st, c));
        }
        sqlite3_reset(st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            db_.fail();
        return row;
    }
    void release()
    {
        finalizeAll();
        // Every cached statement is finalized before the release, so none stays open when the
        // savepoint ends.
        db_.exec(QStringLiteral("release reminders"));
        released_ = true;
    }

private:
    sqlite3_stmt *bound(const QString &sql, const QVariantList &values)
    {
        // Statements are cached by their SQL text: the first use prepares the statement with these
        // values, and later uses only rebind it.
        sqlite3_stmt *&st = statements_[sql];
        if (!st)
            st = db_.prepare(sql, values);
        else
            bindValues(st, values);
        return st;
    }
    static void bindValues(sqlite3_stmt *st, const QVariantList &values)
    {
        // Old bindings are cleared first, so a shorter value list leaves no stale values behind.
        sqlite3_clear_bindings(st);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values.at(i);
            if (v.isNull())
                sqlite3_bind_null(st, i + 1);
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            else
                bindText(st, i + 1, v.toString());
        }
    }
    void finalizeAll()
    {
        for (sqlite3_stmt *st : std::as_const(statements_))
            sqlite3_finalize(st);
        statements_.clear();
    }

    Database &db_;
    QHash<QString, sqlite3_stmt *> statements_;
    bool released_ = false;
};

QString tableName(RaisedItem::Kind kind)
{
    // Any kind other than Appointment means the awake table.
    return kind == RaisedItem::Appointment ? QStringLiteral("appointment") : QStringLiteral("awake");
}

// Moves a repeating row to its first occurrence after `after`. False when the row has no
// rule, or its rule has ended (or cannot be read): the caller treats it as a plain row.
bool moveToNext(Batch &b, RaisedItem::Kind kind, qint64 rowid, const repeat::Moment &at, const repeat::Moment &after)
{
    const QString table = tableName(kind);
    const std::optional<QVariantList> rule
        = b.first(QStringLiteral("select rrule, exdates from calendaritem where tbl = ? and row = ?"), {table, rowid});
    // A row with no calendaritem entry, a blank rule, or a moment that cannot be read is not
    // moved.
    if (!rule || rule->at(0).toString().trimmed().isEmpty() || !at.date.isValid() || !at.time.isValid())
        return false;
    QString rrule = rule->at(0).toString();
    // nextAfter also rewrites rrule so that it starts at the found occurrence, which keeps the
    // row's moment and the rule's start the same.
    const std::optional<repeat::Moment> next = repeat::nextAfter(&rrule, rule->at(1).toString(), at, after);
    if (!next)
        return false;
    // The row's moment is updated first and its rule second, both inside the batch's savepoint.
    b.run(QStringLiteral("update %1 set \"date\" = ?, \"time\" = ? where rowid = ?").arg(table),
        {DateTexts::dateToText(next->date), DateTexts::timeToText(next->time), rowid});
    b.run(QStringLiteral("update calendaritem set rrule = ? where tbl = ? and row = ?"), {rrule, table, rowid});
    return true;
}

// A due row: raised from its own moment, or from the moment it was snoozed to.
struct DueRow {
    qint64 rowid;
    bool snoozed;
    QDate date; // the snooze's moment
    QTime time;
};

// Raises one row: reads what the alert window names, then switches it off, moves it to
// its next occurrence, deletes it, or takes its snooze away. Nothing when it is gone.
std::optional<RaisedItem> raiseRow(Batch &b, RaisedItem::Kind kind, const DueRow &due, const QDateTime &now)
{
    const bool appointment = kind == RaisedItem::Appointment;
    const QString table = tableName(kind);
    const std::optional<QVariantList> row = b.first(appointment
            ? QStringLiteral("select content, \"date\", \"time\", linkman, place from appointment where rowid = ?")
            : QStringLiteral("select content, \"date\", \"time\" from awake where rowid = ?"),
        {due.rowid});
    // A snooze is used up once raised; one left over from a row raised now goes too.
    b.run(QStringLiteral("delete from snooze where tbl = ? and row = ?"), {table, due.rowid});
    // A row deleted since the snapshot raises nothing, yet its snooze has still been cleared
    // above.
    if (!row)
        return std::nullopt;
    RaisedItem item;
    item.kind = kind;
    item.rowid = due.rowid;
    item.content = row->at(0).toString();
    item.date = DateTexts::textToDate(row->at(1).toString());
    item.time = DateTexts::textToTime(row->at(2).toString());
    if (appointment) {
        item.linkman = row->at(3).toString();
        item.place = row->at(4).toString();
    }
    // An appointment row stays in the table, only switched off, so it counts as kept. A plain
    // alert counts as kept only if it moves to a next occurrence, because otherwise it is deleted
    // below.
    item.kept = appointment;
    // A snoozed row is left where it stands: it is not switched off, deleted or moved again.
    if (due.snoozed) {
        const bool repeating = b.first(QStringLiteral("select 1 from calendaritem where tbl = ? and row = ? and "
                                                      "coalesce(rrule, '') <> ''"),
                                    {table, due.rowid})
                                   .has_value();
        // A repeating row already stands at its next occurrence: the snooze names the moment.
        if (!appointment || repeating) {
            item.date = due.date;
            item.time = due.time;
        }
        item.kept = true;
        return item;
    }
    // after is now, so a repeating row that missed several occurrences jumps past all of them to
    // the first one still to come.
    if (moveToNext(b, kind, due.rowid, {item.date, item.time}, {now.date(), now.time()})) {
        item.kept = true;
    } else if (appointment) {
        // Switched off before it is shown: an appointment is raised only once.
        b.run(QStringLiteral("update appointment set enable = false where rowid = ?"), {due.rowid});
    } else {
        b.run(QStringLiteral("delete from awake where rowid = ?"), {due.rowid}); // a timed alert fires once
    }
    return item;
}

// A row listed twice is raised only once, and the first listing wins. The callers list rows due by
// their own moment before snoozed ones, so such a row is raised by its own moment.
QList<RaisedItem> raiseRows(Database &db, RaisedItem::Kind kind, const QList<DueRow> &due, const QDateTime &now)
{
    QList<RaisedItem> items;
    if (due.isEmpty())
        return items;
    Batch b(db);
    QSet<qint64> done;
    for (const DueRow &d : due) {
        if (done.contains(d.rowid))
            continue; // due by its own moment and by a snooze at once: raised once
        done.insert(d.rowid);
        if (std::optional<RaisedItem> item = raiseRow(b, kind, d, now))
            items << *item;
    }
    // The release comes only after every row, so an exception from any raiseRow lets the
    // destructor roll all of them back.
    b.release();
    return items;
}

// Tests single bytes with isspace, so a multi-byte UTF-8 space counts as text.
bool isBlank(const char *text, int size)
{
    for (int i = 0; i < size; ++i)
        if (!std::isspace(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

QString shortened(QString text)
{
    text = text.simplified();
    // A text over 60 characters is cut to 57 characters plus three dots, 60 in all.
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

} // namespace

bool isDue(const QDate &date, const QTime &time, const QDateTime &now)
{
    const QDate today = now.date();
    // A row is due on any later day regardless of its time, or on its own day once its time has
    // come. A row for 10:00 today is due from 10:00:00 on.
    return today > date || (today >= date && now.time() >= time);
}

TopPanelTexts topPanelTexts(const TickOutcome &out)
{
    TopPanelTexts t;
    t.time = out.timeText;
    // A part not worked out on this tick keeps its text empty.
    if (out.planDone)
        t.countdown = countdownText(out.planDays);
    if (out.appointmentsDone)
        t.appointments = appointmentsText(out.appointmentCount);
    if (out.alertsDone)
        t.alerts = alertsText(out.alertCount);
    return t;
}

QString countdownText(int days) { return QCoreApplication::translate("qm", "%1 days").arg(days); }
QString appointmentsText(int count)
{
    return QCoreApplication::translate("qm", "Today you have %n appointment(s)", nullptr, count);
}
QString alertsText(int count)
{
    // Only zero against any other number matters; the count itself is not shown.
    return count == 0 ? QCoreApplication::translate("qm", "You didn't setup any alerts")
                      : QCoreApplication::translate("qm", "You have setup some alerts");
}

ReminderRules::ReminderRules(DataModule *data) : data_(data) { }

void ReminderRules::syncCache()
{
    // Cached parses are keyed by raw text, so a change to the short date, long time or short time
    // format makes every cached value stale.
    const QString formats = DateTexts::shortDateFormat() + u'\n' + DateTexts::longTimeFormat() + u'\n'
        + DateTexts::locale().timeFormat(QLocale::ShortFormat);
    const size_t entries = cache_.dates.size() + cache_.times.size() + cache_.moments.size();
    // The cache is also emptied past 200000 entries, so tables full of distinct texts cannot grow
    // it without limit.
    if (formats != cache_.formats || entries > 200000) {
        cache_ = Cache();
        cache_.formats = formats;
    }
}

// Each distinct byte string is parsed once, and an unreadable one is cached too, as an invalid
// QDate.
QDate ReminderRules::date(const char *text, int size)
{
    std::string key(text, size_t(size));
    auto it = cache_.dates.find(key);
    if (it != cache_.dates.end())
        return it->second;
    const QDate d = DateTexts::textToDate(QString::fromUtf8(text, size));
    cache_.dates.emplace(std::move(key), d);
    return d;
}

QTime ReminderRules::time(const char *text, int size)
{
    std::string key(text, size_t(size));
    auto it = cache_.times.find(key);
    if (it != cache_.times.end())
        return it->second;
    const QTime t = DateTexts::textToTime(QString::fromUtf8(text, size));
    cache_.times.emplace(std::move(key), t);
    return t;
}

qint64 ReminderRules::moment(const char *text, int size)
{
    std::string key(text, size_t(size));
    auto it = cache_.moments.find(key);
    if (it != cache_.moments.end())
        return it->second;
    const QDateTime m = DateTexts::textToDateTime(QString::fromUtf8(text, size));
    // A moment is kept as wall-clock milliseconds, and a text that cannot be read is cached as
    // kUnreadable.
    const qint64 ms = m.isValid() ? wallMsecs(m) : kUnreadable;
    cache_.moments.emplace(std::move(key), ms);
    return ms;
}

// Each key (table, row and its bad texts) is reported once for the life of this object; the same
// row with a new bad text makes a new key.
void ReminderRules::unreadable(TickOutcome &out, const QString &key, const QString &message)
{
    if (told_.contains(key))
        return;
    told_.insert(key);
    out.unreadable << message;
}

ReminderRules::Version ReminderRules::currentVersion() const
{
    Version v;
    Database &db = data_->database;
    sqlite3 *handle = db.handle();
    v.connection = handle;
    v.formats = cache_.formats;
    // A closed connection gives a Version with only its connection and formats set.
    if (!handle)
        return v;
    // The total change count covers this connection's own writes, and data_version changes when
    // another connection commits. Together they show whether the snapshot still holds.
    v.changes = sqlite3_total_changes64(handle);
    v.dataVersion = db.scalar(QStringLiteral("pragma data_version")).toLongLong();
    // A file put in place of the database while the connection was closed and opened again.
    if (const char *file = sqlite3_db_filename(handle, "main")) {
        // Stamps the main file and its -wal file by device, inode, size and modification time. A
        // missing file adds only its separator, so a missing file stamps differently from a
        // present one.
        for (const QByteArray &path : {QByteArray(file), QByteArray(file) + "-wal"}) {
            struct stat st { };
            if (::stat(path.constData(), &st) == 0) {
                const qint64 stamp[] = {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size),
                    qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
                v.files.append(reinterpret_cast<const char *>(stamp), sizeof stamp);
            }
            v.files.append('|');
        }
    }
    return v;
}

void ReminderRules::readPlans(TickOutcome &out)
{
    snap_.plans.clear();
    {
        Rows rows(data_->database, QStringLiteral("select rowid, todate, name from plan"));
        while (rows.next()) {
            // No realize date (the plan dialog allows an empty one): never counted down to.
            if (rows.isNull(1) || isBlank(rows.raw(1), rows.size(1)))
                continue;
            const qint64 ms = moment(rows.raw(1), rows.size(1));
            // A plan whose date cannot be read is reported and left out, and the plans after it
            // are still read.
            if (ms == kUnreadable) {
                unreadable(out, QStringLiteral("plan/%1/%2").arg(rows.rowid(0)).arg(rows.text(1)),
                    QCoreApplication::translate("qm",
                        "The plan \"%1\" is left out of the countdown: its realize date '%2' cannot be read.")
                        .arg(shortened(rows.text(2)), rows.text(1)));
                continue;
            }
            snap_.plans.push_back(ms);
        }
    }
    snap_.plansRead = true;
}

// Today's appointments still switched on, as "cdate(date) = today" selects them.
void ReminderRules::readAppointments(const QDate &today, TickOutcome &out)
{
    snap_.appointments.clear();
    // Each date is read as a moment and compared with today's midnight, so only a date text that
    // reads as today at 00:00 counts as today's.
    const qint64 midnight = wallMsecs(QDateTime(today, QTime(0, 0)));
    {
        Rows rows(data_->database,
            QStringLiteral("select rowid, \"date\", \"time\", linkman from appointment where enable = true"));
        while (rows.next()) {
            if (rows.isNull(1))
                continue; // no date: never today's
            const qint64 day = moment(rows.raw(1), rows.size(1));
            // Only today's rows and rows whose date cannot be read go on; a row with an unreadable
            // date is reported but never listed.
            if (day != midnight && day != kUnreadable)
                continue;
            const QDate d = date(rows.raw(1), rows.size(1));
            const QTime t = rows.isNull(2) ? QTime() : time(rows.raw(2), rows.size(2));
            // A readable date with a missing or bad time is reported and still listed; its invalid
            // time keeps appointments() from ever raising it.
            if (day == kUnreadable || !d.isValid() || !t.isValid()) {
                const bool badDate = day == kUnreadable || !d.isValid();
                unreadable(out,
                    QStringLiteral("appointment/%1/%2/%3").arg(rows.rowid(0)).arg(rows.text(1), rows.text(2)),
                    QCoreApplication::translate("qm",
                        "The appointment with \"%1\" cannot be raised: its %2 '%3' cannot be read.")
                        .arg(shortened(rows.text(3)),
                            badDate ? QCoreApplication::translate("qm", "date")
                                    : QCoreApplication::translate("qm", "time"),
                            rows.text(badDate ? 1 : 2)));
            }
            if (day == midnight)
                snap_.appointments.push_back({rows.rowid(0), d, t});
        }
    }
    snap_.appointmentsDay = today;
}

void ReminderRules::readAlerts(TickOutcome &out)
{
    snap_.alerts.clear();
    {
        Rows rows(data_->database, QStringLiteral("select rowid, \"date\", \"time\", content from awake"));
        while (rows.next()) {
            const QDate d = rows.isNull(1) ? QDate() : date(rows.raw(1), rows.size(1));
            const QTime t = rows.isNull(2) ? QTime() : time(rows.raw(2), rows.size(2));
            // Every alert is listed, unreadable ones too, so alertCount counts them all; an
            // unreadable one is reported and is never due.
            snap_.alerts.push_back({rows.rowid(0), d, t});
            if (!d.isValid() || !t.isValid()) {
                const bool badDate = !d.isValid();
                unreadable(out, QStringLiteral("awake/%1/%2/%3").arg(rows.rowid(0)).arg(rows.text(1), rows.text(2)),
                    QCoreApplication::translate("qm", "The alert \"%1\" cannot be raised: its %2 '%3' cannot be read.")
                        .arg(shortened(rows.text(3)),
                            badDate ? QCoreApplication::translate("qm", "date")
                                    : QCoreApplication::translate("qm", "time"),
                            rows.text(badDate ? 1 : 2)));
            }
        }
    }
    snap_.alertsRead = true;
}

TickOutcome ReminderRules::tick(const QDateTime &now)
{
    TickOutcome out;
    out.timeText = DateTexts::showTime(now.time());
    out.planDays = planDays_;
    // The cache is synced before the open check, so a change of formats is noticed even while the
    // database is closed.
    syncCache();
    if (!data_->database.isOpen())
        return out; // closed for a moment, as during a restore: nothing to read
    try {
        const Version v = currentVersion();
        // A different Version throws away the whole snapshot, so each part is read again below.
        if (!(snap_.version == v)) {
            snap_ = Snapshot();
            snap_.version = v;
        }
        // countdown runs first, then appointments, which reads the snoozes that alerts relies on.
        countdown(now, out);
        appointments(now, out);
        alerts(now, out);
    } catch (const Error &e) {
        out.error = e.message();
    } catch (const std::exception &e) {
        out.error = QString::fromUtf8(e.what());
    }
    // After an error, or once rows were raised and so changed, the whole snapshot is read again on
    // the next tick.
    if (!out.error.isEmpty() || !out.raised.isEmpty())
        snap_ = Snapshot(); // read again at the next tick
    return out;
}

// The first plan, in table order, whose realize date lies after now.
void ReminderRules::countdown(const QDateTime &now, TickOutcome &out)
{
    if (!snap_.plansRead)
        readPlans(out);
    const qint64 nowMs = wallMsecs(now);
    for (qint64 ms : snap_.plans) {
        if (ms > nowMs) {
            // Whole days, rounded down: a plan 36 hours ahead gives 1. When no plan lies ahead,
            // planDays_ keeps its last value.
            planDays_ = int((ms - nowMs) / (24 * 3600 * 1000LL));
            break;
        }
    }
    out.planDays = planDays_;
    out.planDone = true;
}

namespace {

void takeRaised(const QList<RaisedItem> &items, TickOutcome &out)
{
    for (const RaisedItem &item : items) {
        out.raised << item.content;
        out.items << item;
    }
}

} // namespace

// Today's appointments still switched on, and snoozed ones; the due ones are raised and
// switched off, or moved to their next occurrence.
void ReminderRules::appointments(const QDateTime &now, TickOutcome &out)
{
    if (!snap_.snoozesRead)
        readSnoozes();
    // On a new day, past repeating appointments are moved first, so any that now fall on today
    // appear in the list read next.
    if (snap_.appointmentsDay != now.date()) {
        advancePastAppointments(now.date());
        readAppointments(now.date(), out);
    }
    QList<DueRow> due;
    for (const Item &a : snap_.appointments)
        if (a.date.isValid() && a.time.isValid() && isDue(a.date, a.time, now))
            due << DueRow{a.rowid, false, {}, {}};
    for (const Snoozed &z : snap_.snoozes)
        if (z.appointment && isDue(z.date, z.time, now))
            due << DueRow{z.rowid, true, z.date, z.time};
    out.appointmentCount = int(snap_.appointments.size()); // taken before raising
    takeRaised(raiseRows(data_->database, RaisedItem::Appointment, due, now), out);
    out.appointmentsDone = true;
}

// Every timed alert, and snoozed ones; the due ones are raised and deleted, or moved to
// their next occurrence.
void ReminderRules::alerts(const QDateTime &now, TickOutcome &out)
{
    if (!snap_.alertsRead)
        readAlerts(out);
    QList<DueRow> due;
    for (const Item &a : snap_.alerts)
        if (a.date.isValid() && a.time.isValid() && isDue(a.date, a.time, now))
            due << DueRow{a.rowid, false, {}, {}};
    for (const Snoozed &z : snap_.snoozes)
        if (!z.appointment && isDue(z.date, z.time, now))
            due << DueRow{z.rowid, true, z.date, z.time};
    out.alertCount = int(snap_.alerts.size());
    const QList<RaisedItem> raised = raiseRows(data_->database, RaisedItem::Alert, due, now);
    takeRaised(raised, out);
    // Raised alerts were deleted or moved, so the awake query is reopened in a way that keeps a
    // pending row.
    if (!raised.isEmpty())
        data_->awakeQuery->reopenKeepingPending();
    out.alertsDone = true;
}

void ReminderRules::readSnoozes()
{
    snap_.snoozes.clear();
    {
        Rows rows(data_->database, QStringLiteral("select tbl, row, moment from snooze"));
        while (rows.next()) {
            QDate d;
            QTime t;
            // A snooze without a time is due from midnight of its day.
            if (!DateTexts::readDateTime(rows.text(2), &d, &t) || !d.isValid())
                continue; // only ever written by Snooze: a damaged one is passed over
            snap_.snoozes.push_back(
                {rows.text(0) == QLatin1String("appointment"), rows.rowid(1), d, t.isValid() ? t : QTime(0, 0)});
        }
    }
    snap_.snoozesRead = true;
}

void ReminderRules::advancePastAppointments(const QDate &today)
{
    QList<std::pair<qint64, repeat::Moment>> past;
    {
        // The SQL compares the date texts, and the loop below checks the parsed dates again, so
        // only rows truly before today are moved.
        Rows rows(data_->database,
            QStringLiteral("select a.rowid, a.\"date\", a.\"time\" from appointment a join calendaritem c "
                           "on c.tbl = 'appointment' and c.row = a.rowid "
                           "where a.enable = true and coalesce(c.rrule, '') <> '' and a.\"date\" < ?"),
            {DateTexts::dateToText(today)});
        while (rows.next()) {
            const QDate d = date(rows.raw(1), rows.size(1));
            const QTime t = rows.isNull(2) ? QTime() : time(rows.raw(2), rows.size(2));
            if (d.isValid() && t.isValid() && d < today)
                past.append({rows.rowid(0), repeat::Moment{d, t}});
        }
    }
    if (past.isEmpty())
        return;
    Batch b(data_->database);
    // after is the last moment of yesterday, so each row moves to today or later; a series with
    // nothing left is switched off.
    const repeat::Moment dayBefore{today.addDays(-1), QTime(23, 59, 59, 999)};
    for (const auto &[rowid, at] : std::as_const(past))
        if (!moveToNext(b, RaisedItem::Appointment, rowid, at, dayBefore))
            b.run(QStringLiteral("update appointment set enable = false where rowid = ?"), {rowid});
    b.release();
}

QString itemLine(const RaisedItem &item, const QDate &today)
{
    const QLocale locale = DateTexts::locale();
    QString when = item.time.isValid() ? locale.toString(item.time, QLocale::ShortFormat) : QString();
    // The date is shown only for an item not of today, such as a snoozed row from another day.
    if (item.date.isValid() && item.date != today)
        when = DateTexts::showDate(item.date) + (when.isEmpty() ? QString() : u' ' + when);
    QString line = when.isEmpty()
        ? item.content
        : QCoreApplication::translate("qm", "%1  %2", "alert window: time, content").arg(when, item.content);
    if (item.kind != RaisedItem::Appointment)
        return line;
    const QString who = item.linkman.trimmed(), where = item.place.trimmed();
    if (!who.isEmpty() && !where.isEmpty())
        line += QCoreApplication::translate("qm", " (with %1, at %2)").arg(who, where);
    else if (!who.isEmpty())
        line += QCoreApplication::translate("qm", " (with %1)").arg(who);
    else if (!where.isEmpty())
        line += QCoreApplication::translate("qm", " (at %1)").arg(where);
    return line;
}

RowRule ruleOfRow(Database &db, const QString &table, qint64 rowid)
{
    Rows rows(db, QStringLiteral("select rrule, exdates from calendaritem where tbl = ? and row = ?"), {table, rowid});
    // A row with no calendaritem entry has an empty rule and no skipped dates.
    if (!rows.next())
        return {};
    return {rows.text(0), rows.text(1)};
}

void setRuleOfRow(Database &db, const QString &table, qint64 rowid, const RowRule &rule)
{
    // A blank rule clears both the rule and its skipped dates but keeps the calendaritem row;
    // skipped dates are stored only alongside a rule.
    const QVariant rrule = rule.rrule.trimmed().isEmpty() ? QVariant() : QVariant(rule.rrule.trimmed());
    const QVariant exdates = rrule.isNull() || rule.exdates.isEmpty() ? QVariant() : QVariant(rule.exdates);
    if (rrule.isNull()) {
        db.exec(QStringLiteral("update calendaritem set rrule = null, exdates = null where tbl = ? and row = ?"),
            {table, rowid});
        return;
    }
    // A new entry gets a fresh uid, while an existing (tbl, row) entry keeps its uid and has only
    // its rule and skipped dates replaced.
    db.exec(QStringLiteral("insert into calendaritem (tbl, row, uid, rrule, exdates) values (?, ?, ?, ?, ?) "
                           "on conflict (tbl, row) do update set rrule = excluded.rrule, exdates = excluded.exdates"),
        {table, rowid, QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@quillmate"), rrule,
            exdates});
}

void snoozeItems(Database &db, const QList<RaisedItem> &items, const QDateTime &until)
{
    if (items.isEmpty())
        return;
    const QString date = DateTexts::dateToText(until.date()), time = DateTexts::timeToText(until.time());
    Batch b(db);
    for (const RaisedItem &item : items) {
        if (!item.kept) {
            // Its row went when it fired: it comes back at its new moment.
            b.run(QStringLiteral("insert into awake (\"date\", \"time\", content) values (?, ?, ?)"),
                {date, time, item.content});
            continue;
        }
        const QString table = tableName(item.kind);
        // The snooze is written only if its source row still exists, and insert or replace lets it
        // take the place of a conflicting earlier snooze.
        b.run(QStringLiteral("insert or replace into snooze (tbl, row, moment) select ?, ?, ? "
                             "where exists (select 1 from %1 where rowid = ?)")
                  .arg(table),
            {table, item.rowid, date + u' ' + time, item.rowid});
    }
    b.release();
}

} // namespace qm
