/*
 * Keeps a date picker and a time picker in step with the DATE and TIME texts of a RecordQuery's
 * current row. The query's reset, currentChanged and rowChanged signals call follow(). follow()
 * writes the row's moment into the pickers with their signals blocked, so the pickers' own change
 * signals come only from the user. Those user changes are written into the row only while it is in
 * insert or edit state. When the query has not loaded its rows and the date picker is hidden,
 * follow() only sets pendingFollow_, and the event filter does the work once the picker is shown.
 */
#include "daytimepickers.h"
#include "clock.h"
#include "datetexts.h"
#include "recordquery.h"
#include "ui.h"

#include <QDateEdit>
#include <QEvent>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace qm {

DayTimePickers::DayTimePickers(QDateEdit *day, QTimeEdit *time, RecordQuery *query, QObject *parent)
    : QObject(parent), day_(day), time_(time), query_(query)
{
    // Setting a picker from code blocks its signals, so these are the user's changes.
    connect(day_, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        // Outside insert or edit state, a user's change stays only in the picker, and the next
        // follow() overwrites it.
        if (pending())
            guarded([&] { query_->setText(QStringLiteral("date"), DateTexts::dateToText(d)); });
    });
    connect(time_, &QTimeEdit::timeChanged, this, [this](const QTime &t) {
        if (pending())
            guarded([&] { query_->setText(QStringLiteral("time"), DateTexts::timeToText(t)); });
    });
    connect(query_, &RecordQuery::reset, this, &DayTimePickers::follow);
    connect(query_, &RecordQuery::currentChanged, this, &DayTimePickers::follow);
    // Not on a change of state: Edit keeps what the pickers show.
    connect(query_, &RecordQuery::rowChanged, this, [this](int row) {
        // Only a change to the current row moves the pickers, so edits to other rows leave what
        // the user sees alone.
        if (row == query_->recNo())
            follow();
    });
    // The date picker's Show event is watched so that a follow() put off while it was hidden runs
    // once it appears.
    day_->installEventFilter(this);
    follow();
}

bool DayTimePickers::pending() const
{
    const RecordQuery::State s = query_->state();
    return s == RecordQuery::Insert || s == RecordQuery::Edit;
}

void DayTimePickers::write()
{
    // Both read first: writing the date makes the pickers follow the row.
    const QString date = DateTexts::dateToText(day_->date());
    const QString time = DateTexts::timeToText(time_->time());
    query_->setText(QStringLiteral("date"), date);
    query_->setText(QStringLiteral("time"), time);
}

void DayTimePickers::show(const QDateTime &moment)
{
    // Blocking both pickers keeps the lambdas connected in the constructor from writing this
    // moment into a pending row.
    QSignalBlocker b1(day_), b2(time_);
    if (day_->date() != moment.date())
        day_->setDate(moment.date());
    if (time_->time() != moment.time())
        time_->setTime(moment.time());
}

void DayTimePickers::follow()
{
    // A query opened at start-up reads its rows only when something shows them.
    if (!query_->isLoaded() && !day_->isVisible()) {
        pendingFollow_ = true;
        return;
    }
    pendingFollow_ = false;
    // With no active query, or no current row (recNo below 0), the pickers show the clock's
    // present moment instead of an old row's.
    if (!query_->isActive() || query_->recNo() < 0) {
        show(Clock::now());
        return;
    }
    const QDate d = DateTexts::textToDate(query_->text(QStringLiteral("date")));
    const QTime t = DateTexts::textToTime(query_->text(QStringLiteral("time")));
    // The signals are blocked so that following a row never counts as a user's change and is never
    // written back into that row.
    QSignalBlocker b1(day_), b2(time_);
    if (d.isValid() && day_->date() != d)
        day_->setDate(d);
    if (t.isValid() && time_->time() != t)
        time_->setTime(t);
}

void DayTimePickers::startNewRow()
{
    const QDateTime now = Clock::now();
    show(now);
    query_->setDefault(QStringLiteral("date"), DateTexts::dateToText(now.date()));
    query_->setDefault(QStringLiteral("time"), DateTexts::timeToText(now.time()));
}

bool DayTimePickers::eventFilter(QObject *watched, QEvent *event)
{
    // The event is never consumed: the base filter returns false, so the picker still handles its
    // own Show.
    if (watched == day_ && event->type() == QEvent::Show && pendingFollow_)
        follow();
    return QObject::eventFilter(watched, event);
}

} // namespace qm
