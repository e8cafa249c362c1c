#include "daytimepickers.h"
#include "datetexts.h"
#include "error.h"
#include "recordquery.h"

#include <QDateEdit>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace qm {

DayTimePickers::DayTimePickers(QDateEdit *day, QTimeEdit *time, RecordQuery *query, QObject *parent)
    : QObject(parent), day_(day), time_(time), query_(query)
{
    // Setting a picker from code blocks its signals, so these are the user's changes.
    connect(day_, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (pending())
            guarded([&] { query_->setText(QStringLiteral("date"), DateTexts::dateToText(d)); });
    });
    connect(time_, &QTimeEdit::timeChanged, this, [this](const QTime &t) {
        if (pending())
            guarded([&] { query_->setText(QStringLiteral("time"), DateTexts::timeToText(t)); });
    });
}

bool DayTimePickers::pending() const
{
    const RecordQuery::State s = query_->state();
    return s == RecordQuery::Insert || s == RecordQuery::Edit;
}

void DayTimePickers::write()
{
    query_->setText(QStringLiteral("date"), DateTexts::dateToText(day_->date()));
    query_->setText(QStringLiteral("time"), DateTexts::timeToText(time_->time()));
}

void DayTimePickers::show(const QDateTime &moment)
{
    QSignalBlocker b1(day_), b2(time_);
    day_->setDate(moment.date());
    time_->setTime(moment.time());
}

} // namespace qm
