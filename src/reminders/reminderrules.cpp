#include "reminderrules.h"
#include "datamodule.h"
#include "datetexts.h"
#include "error.h"

#include <sqlite3.h>

namespace qm {

namespace {

// Wall-clock milliseconds, so that day differences ignore a change of summer time.
qint64 wallMsecs(const QDateTime &local)
{
    return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
}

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

// Writes the raised rows by rowid, all or none.
void changeRows(Database &db, const QString &sql, const QList<qint64> &rowids)
{
    if (rowids.isEmpty())
        return;
    db.exec(QStringLiteral("savepoint reminders"));
    try {
        sqlite3_stmt *st = db.prepare(sql, {QVariant(qint64(0))});
        for (qint64 id : rowids) {
            sqlite3_bind_int64(st, 1, id);
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) {
                const QString error = db.lastError();
                sqlite3_finalize(st);
                throw Error(error);
            }
        }
        sqlite3_finalize(st);
        db.exec(QStringLiteral("release reminders"));
    } catch (...) {
        try {
            db.exec(QStringLiteral("rollback to reminders"));
            db.exec(QStringLiteral("release reminders"));
        } catch (const Error &) {
        }
        throw;
    }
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

QString countdownText(int days) { return QStringLiteral("%1 days").arg(days); }
QString appointmentsText(int count) { return QStringLiteral("Today you have %1 appointments").arg(count); }
QString alertsText(int count)
{
    return count == 0 ? QStringLiteral("You didn't setup any alerts") : QStringLiteral("You have setup some alerts");
}

ReminderRules::ReminderRules(TDataM *data) : data_(data) { }

void ReminderRules::syncCache()
{
    const QString formats = DateTexts::shortDateFormat() + u'\n' + DateTexts::longTimeFormat() + u'\n'
        + DateTexts::locale().timeFormat(QLocale::ShortFormat);
    const qsizetype entries = cache_.dates.size() + cache_.times.size() + cache_.moments.size();
    if (formats != cache_.formats || entries > 200000) {
        cache_ = Cache();
        cache_.formats = formats;
    }
}

QDate ReminderRules::date(const char *text, int size)
{
    const QByteArray key = QByteArray::fromRawData(text, size);
    auto it = cache_.dates.constFind(key);
    if (it != cache_.dates.constEnd())
        return *it;
    const QDate d = DateTexts::textToDate(QString::fromUtf8(text, size));
    cache_.dates.insert(QByteArray(text, size), d);
    return d;
}

QTime ReminderRules::time(const char *text, int size)
{
    const QByteArray key = QByteArray::fromRawData(text, size);
    auto it = cache_.times.constFind(key);
    if (it != cache_.times.constEnd())
        return *it;
    const QTime t = DateTexts::textToTime(QString::fromUtf8(text, size));
    cache_.times.insert(QByteArray(text, size), t);
    return t;
}

QDateTime ReminderRules::moment(const char *text, int size)
{
    const QByteArray key = QByteArray::fromRawData(text, size);
    auto it = cache_.moments.constFind(key);
    if (it != cache_.moments.constEnd())
        return *it;
    const QDateTime m = DateTexts::textToDateTime(QString::fromUtf8(text, size));
    cache_.moments.insert(QByteArray(text, size), m);
    return m;
}

void ReminderRules::unreadable(TickOutcome &out, const QString &key, const QString &message)
{
    if (told_.contains(key))
        return;
    told_.insert(key);
    out.unreadable << message;
}

TickOutcome ReminderRules::tick(const QDateTime &now)
{
    TickOutcome out;
    out.timeText = DateTexts::timeToText(now.time());
    out.planDays = planDays_;
    syncCache();
    try {
        countdown(now, out);
        appointments(now, out);
        alerts(now, out);
    } catch (const Error &e) {
        out.error = e.message();
    } catch (const std::exception &e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

// The first plan, in table order, whose realize date lies after now.
void ReminderRules::countdown(const QDateTime &now, TickOutcome &out)
{
    Rows rows(data_->ADOConnection1, QStringLiteral("select rowid, todate, name from plan"));
    const qint64 nowMs = wallMsecs(now);
    while (rows.next()) {
        if (rows.isNull(1))
            continue; // no realize date: not a candidate
        const QDateTime m = moment(rows.raw(1), rows.size(1));
        if (!m.isValid()) {
            unreadable(out, QStringLiteral("plan/%1/%2").arg(rows.rowid(0)).arg(rows.text(1)),
                QStringLiteral("The plan \"%1\" is left out of the countdown: its realize date '%2' cannot be read.")
                    .arg(shortened(rows.text(2)), rows.text(1)));
            continue;
        }
        const qint64 ms = wallMsecs(m);
        if (ms > nowMs) {
            planDays_ = int(qAbs(ms - nowMs) / (24 * 3600 * 1000LL));
            break;
        }
    }
    out.planDays = planDays_;
    out.planDone = true;
}

// Today's appointments still switched on; the due ones are raised and switched off.
void ReminderRules::appointments(const QDateTime &now, TickOutcome &out)
{
    const QDateTime midnight(now.date(), QTime(0, 0));
    QList<qint64> due;
    QStringList contents;
    int count = 0;
    {
        Rows rows(data_->ADOConnection1,
            QStringLiteral("select rowid, \"date\", \"time\", content, linkman from appointment where enable = true"));
        while (rows.next()) {
            if (rows.isNull(1))
                continue;
            const auto tell = [&](const QString &what, int column) {
                unreadable(out,
                    QStringLiteral("appointment/%1/%2/%3").arg(rows.rowid(0)).arg(rows.text(1), rows.text(2)),
                    QStringLiteral("The appointment with \"%1\" cannot be raised: its %2 '%3' cannot be read.")
                        .arg(shortened(rows.text(4)), what, rows.text(column)));
            };
            const QDateTime day = moment(rows.raw(1), rows.size(1));
            if (!day.isValid()) {
                tell(QStringLiteral("date"), 1);
                continue;
            }
            if (day != midnight)
                continue;
            ++count;
            const QDate d = date(rows.raw(1), rows.size(1));
            const QTime t = rows.isNull(2) ? QTime() : time(rows.raw(2), rows.size(2));
            if (!d.isValid()) {
                tell(QStringLiteral("date"), 1);
                continue;
            }
            if (!t.isValid()) {
                tell(QStringLiteral("time"), 2);
                continue;
            }
            if (isDue(d, t, now)) {
                due << rows.rowid(0);
                contents << rows.text(3);
            }
        }
    }
    out.appointmentCount = count;
    // Switched off first: an appointment is shown only once it can no longer come back.
    changeRows(data_->ADOConnection1, QStringLiteral("update appointment set enable = false where rowid = ?"), due);
    out.raised << contents;
    out.appointmentsDone = true;
}

// Every timed alert; the due ones are raised and deleted.
void ReminderRules::alerts(const QDateTime &now, TickOutcome &out)
{
    QList<qint64> due;
    QStringList contents;
    int count = 0;
    {
        Rows rows(data_->ADOConnection1, QStringLiteral("select rowid, \"date\", \"time\", content from awake"));
        while (rows.next()) {
            ++count;
            const QDate d = rows.isNull(1) ? QDate() : date(rows.raw(1), rows.size(1));
            const QTime t = rows.isNull(2) ? QTime() : time(rows.raw(2), rows.size(2));
            if (!d.isValid() || !t.isValid()) {
                const bool badDate = !d.isValid();
                unreadable(out, QStringLiteral("awake/%1/%2/%3").arg(rows.rowid(0)).arg(rows.text(1), rows.text(2)),
                    QStringLiteral("The alert \"%1\" cannot be raised: its %2 '%3' cannot be read.")
                        .arg(shortened(rows.text(3)), badDate ? QStringLiteral("date") : QStringLiteral("time"),
                            rows.text(badDate ? 1 : 2)));
                continue;
            }
            if (isDue(d, t, now)) {
                due << rows.rowid(0);
                contents << rows.text(3);
            }
        }
    }
    out.alertCount = count;
    changeRows(data_->ADOConnection1, QStringLiteral("delete from awake where rowid = ?"), due);
    out.raised << contents;
    if (!due.isEmpty())
        data_->awakeQuery->reopenKeepingPending();
    out.alertsDone = true;
}

} // namespace qm
