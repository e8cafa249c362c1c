#include "datefunctions.h"
#include "clock.h"
#include "datetexts.h"

#include <sqlite3.h>

namespace qm {

namespace {

// Local wall-clock time as seconds, with no time-zone arithmetic, so that a date at
// midnight and "today" compare exactly whatever the offset.
sqlite3_int64 secondsOf(const QDateTime &local)
{
    return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
}

void cdateFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text
        = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
    const QDateTime m = DateTexts::textToDateTime(text);
    if (!m.isValid()) {
        const QByteArray msg = QStringLiteral("'%1' is not a valid date").arg(text).toUtf8();
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
        return;
    }
    sqlite3_result_int64(ctx, secondsOf(m));
}

// The day of a date text at midnight, or null when the text is not a date: for searches
// that must pass over free text in a date column instead of failing.
void dayFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                           sqlite3_value_bytes(argv[0]));
    const QDateTime m = DateTexts::textToDateTime(text);
    if (!m.isValid())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, secondsOf(QDateTime(m.date(), QTime(0, 0))));
}

void nowFn(sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_int64(ctx, secondsOf(Clock::now())); }

void todayFn(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int64(ctx, secondsOf(QDateTime(Clock::today(), QTime(0, 0))));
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
