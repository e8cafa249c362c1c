#include "reminderrules.h"
#include "datamodule.h"
#include "datetexts.h"
#include "error.h"

#include <QCoreApplication>
#include <cctype>
#include <sqlite3.h>
#include <sys/stat.h>

namespace qm {

namespace {

// Wall-clock milliseconds, so that day differences ignore a change of summer time.
qint64 wallMsecs(const QDateTime &local) { return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch(); }

// One statement on the data module's connection, finalized on every way out.
class Rows {
public:
    Rows(Database &db, const QString &sql) : db_(db), st_(db.prepare(sql, {})) { }
    ~Rows() { sqlite3_finalize(st_); }
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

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
    const char *raw(int c) const { return reinterpret_cast<const char *>(sqlite3_column_text(st_, c)); }
    int size(int c) const { return sqlite3_column_bytes(st_, c); }
    QString text(int c) const { return QString::fromUtf8(raw(c), size(c)); }

private:
    Database &db_;
    sqlite3_stmt *st_;
};

// Reads the content of each raised row and switches it off or deletes it, all or none.
// Returns the contents in the order given.
QStringList raiseRows(Database &db, const QString &table, const QString &change, const QList<qint64> &rowids)
{
    QStringList contents;
    if (rowids.isEmpty())
        return contents;
    db.exec(QStringLiteral("savepoint reminders"));
    sqlite3_stmt *read = nullptr;
    sqlite3_stmt *write = nullptr;
    try {
        read = db.prepare(QStringLiteral("select content from %1 where rowid = ?").arg(table), {QVariant(qint64(0))});
        write = db.prepare(change, {QVariant(qint64(0))});
        for (qint64 id : rowids) {
            sqlite3_bind_int64(read, 1, id);
            int rc = sqlite3_step(read);
            if (rc == SQLITE_ROW)
                contents << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read, 0)),
                    sqlite3_column_bytes(read, 0));
            else if (rc != SQLITE_DONE)
                db.fail();
            sqlite3_reset(read);
            if (rc != SQLITE_ROW)
                continue; // gone meanwhile
            sqlite3_bind_int64(write, 1, id);
            rc = sqlite3_step(write);
            sqlite3_reset(write);
            if (rc != SQLITE_DONE)
                db.fail();
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        db.exec(QStringLiteral("release reminders"));
    } catch (...) {
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        try {
            db.exec(QStringLiteral("rollback to reminders"));
            db.exec(QStringLiteral("release reminders"));
        } catch (const Error &) {
        }
        throw;
    }
    return contents;
}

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
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

} // namespace

bool isDue(const QDate &date, const QTime &time, const QDateTime &now)
{
    const QDate today = now.date();
    return today > date || (today >= date && now.time() >= time);
}

TopPanelTexts topPanelTexts(const TickOutcome &out)
{
    TopPanelTexts t;
    t.time = out.timeText;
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
    return count == 0 ? QCoreApplication::translate("qm", "You didn't setup any alerts")
                      : QCoreApplication::translate("qm", "You have setup some alerts");
}

ReminderRules::ReminderRules(DataModule *data) : data_(data) { }

void ReminderRules::syncCache()
{
    const QString formats = DateTexts::shortDateFormat() + u'\n' + DateTexts::longTimeFormat() + u'\n'
        + DateTexts::locale().timeFormat(QLocale::ShortFormat);
    const size_t entries = cache_.dates.size() + cache_.times.size() + cache_.moments.size();
    if (formats != cache_.formats || entries > 200000) {
        cache_ = Cache();
        cache_.formats = formats;
    }
}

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
    const qint64 ms = m.isValid() ? wallMsecs(m) : kUnreadable;
    cache_.moments.emplace(std::move(key), ms);
    return ms;
}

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
    if (!handle)
        return v;
    v.changes = sqlite3_total_changes64(handle);
    v.dataVersion = db.scalar(QStringLiteral("pragma data_version")).toLongLong();
    // A file put in place of the database while the connection was closed and opened again.
    if (const char *file = sqlite3_db_filename(handle, "main")) {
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
    const qint64 midnight = wallMsecs(QDateTime(today, QTime(0, 0)));
    {
        Rows rows(data_->database,
            QStringLiteral("select rowid, \"date\", \"time\", linkman from appointment where enable = true"));
        while (rows.next()) {
            if (rows.isNull(1))
                continue; // no date: never today's
            const qint64 day = moment(rows.raw(1), rows.size(1));
            if (day != midnight && day != kUnreadable)
                continue;
            const QDate d = date(rows.raw(1), rows.size(1));
            const QTime t = rows.isNull(2) ? QTime() : time(rows.raw(2), rows.size(2));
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
    syncCache();
    if (!data_->database.isOpen())
        return out; // closed for a moment, as during a restore: nothing to read
    try {
        const Version v = currentVersion();
        if (!(snap_.version == v)) {
            snap_ = Snapshot();
            snap_.version = v;
        }
        countdown(now, out);
        appointments(now, out);
        alerts(now, out);
    } catch (const Error &e) {
        out.error = e.message();
    } catch (const std::exception &e) {
        out.error = QString::fromUtf8(e.what());
    }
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
            planDays_ = int((ms - nowMs) / (24 * 3600 * 1000LL));
            break;
        }
    }
    out.planDays = planDays_;
    out.planDone = true;
}

// Today's appointments still switched on; the due ones are raised and switched off.
void ReminderRules::appointments(const QDateTime &now, TickOutcome &out)
{
    if (snap_.appointmentsDay != now.date())
        readAppointments(now.date(), out);
    QList<qint64> due;
    for (const Item &a : snap_.appointments)
        if (a.date.isValid() && a.time.isValid() && isDue(a.date, a.time, now))
            due << a.rowid;
    out.appointmentCount = int(snap_.appointments.size()); // taken before raising
    // Switched off before they are shown: an appointment is raised only once.
    out.raised << raiseRows(data_->database, QStringLiteral("appointment"),
        QStringLiteral("update appointment set enable = false where rowid = ?"), due);
    out.appointmentsDone = true;
}

// Every timed alert; the due ones are raised and deleted.
void ReminderRules::alerts(const QDateTime &now, TickOutcome &out)
{
    if (!snap_.alertsRead)
        readAlerts(out);
    QList<qint64> due;
    for (const Item &a : snap_.alerts)
        if (a.date.isValid() && a.time.isValid() && isDue(a.date, a.time, now))
            due << a.rowid;
    out.alertCount = int(snap_.alerts.size());
    out.raised << raiseRows(data_->database, QStringLiteral("awake"),
        QStringLiteral("delete from awake where rowid = ?"), due);
    if (!due.isEmpty())
        data_->awakeQuery->reopenKeepingPending();
    out.alertsDone = true;
}

} // namespace qm
