#include "datefunctions.h"
#include "clock.h"
#include "datetexts.h"

#include <QCoreApplication>
#include <sqlite3.h>

namespace qm {

namespace {

// Local wall-clock time as seconds on one line, with no time-zone arithmetic, so that a
// date at midnight and "today" compare exactly whatever the offset.
sqlite3_int64 secondsOf(const QDate &date, const QTime &time)
{
    return (date.toJulianDay() - 2440588) * sqlite3_int64(86400) + time.msecsSinceStartOfDay() / 1000;
}

QString argText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void cdateFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = argText(argv[0]);
    QDate d;
    QTime t;
    if (!DateTexts::readDateTime(text, &d, &t)) {
        const QByteArray msg = QCoreApplication::translate("qm", "'%1' is not a valid date").arg(text).toUtf8();
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
        return;
    }
    sqlite3_result_int64(ctx, secondsOf(d, t));
}

// The day of a date text at midnight, or null when the text is not a date: for searches
// that must pass over free text in a date column instead of failing.
void dayFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QDate d;
    QTime t;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || !DateTexts::readDateTime(argText(argv[0]), &d, &t))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, secondsOf(d, QTime(0, 0)));
}

void nowFn(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QDateTime now = Clock::now();
    sqlite3_result_int64(ctx, secondsOf(now.date(), now.time()));
}

void todayFn(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int64(ctx, secondsOf(Clock::today(), QTime(0, 0)));
}

} // namespace

void registerDateFunctions(sqlite3 *db)
{
    sqlite3_create_function(db, "cdate", 1, SQLITE_UTF8, nullptr, cdateFn, nullptr, nullptr);
    sqlite3_create_function(db, "dayof", 1, SQLITE_UTF8, nullptr, dayFn, nullptr, nullptr);
    sqlite3_create_function(db, "now", 0, SQLITE_UTF8, nullptr, nowFn, nullptr, nullptr);
    sqlite3_create_function(db, "today", 0, SQLITE_UTF8, nullptr, todayFn, nullptr, nullptr);
}

} // namespace qm
