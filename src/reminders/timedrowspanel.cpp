/*
 * Does the button work for a panel of dated rows kept over one RecordQuery: add, edit, delete,
 * save, search by day and show all each run inside guarded(). makePickers() binds the day and time
 * pickers to the query through DayTimePickers and must run before makeRepeatRow(), which connects
 * to day_ and reads it. A repeat rule chosen in the dialog is written straight to the database for
 * a stored row. For a row being inserted it is held in pendingRule_ until save() posts the row and
 * storeRule() writes it under the row's rowid.
 */
#include "timedrowspanel.h"
#include "clock.h"
#include "datetexts.h"
#include "daytimepickers.h"
#include "error.h"
#include "fieldbinder.h"
#include "recordquery.h"
#include "recurrence.h"
#include "reminderrules.h"
#include "repeatdialog.h"
#include "ui.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <utility>

namespace qm {

TimedRowsPanel::TimedRowsPanel(Database *db, RecordQuery *query, Texts texts, QWidget *parent)
    : QWidget(parent), db_(db), query_(query), texts_(std::move(texts))
{
    binder_ = new FieldBinder(query_, this);
}

QDateEdit *TimedRowsPanel::dayPicker(const char *name, QWidget *parent)
{
    // Starts on today's date from Clock, before any row is shown.
    auto *day = new QDateEdit(Clock::now().date(), parent);
    day->setObjectName(QString::fromLatin1(name));
    day->setCalendarPopup(true);
    day->setDisplayFormat(DateTexts::shortDateFormat());
    return day;
}

TimedRowsPanel::Pickers TimedRowsPanel::makePickers(QWidget *host, const char *dayName, const char *timeName)
{
    QDateEdit *day = dayPicker(dayName, host);
    auto *time = new QTimeEdit(Clock::now().time(), host);
    time->setObjectName(QString::fromLatin1(timeName));
    time->setDisplayFormat(DateTexts::longTimeFormat());
    // DayTimePickers ties both pickers to the query's rows; day_ and time_ are kept for the repeat
    // words and for the dialog's start moment.
    pickers_ = new DayTimePickers(day, time, query_, this);
    day_ = day;
    time_ = time;
    return {day, time};
}

QDateEdit *TimedRowsPanel::makeDateSearch(const char *pickerName, const char *checkName)
{
    searchByDate_ = new QCheckBox(this);
    searchByDate_->setObjectName(QString::fromLatin1(checkName));
    searchByDate_->setToolTip(tr("Search by this date"));
    searchDate_ = dayPicker(pickerName, this);
    // Any change of the search date ticks the box, so picking a day turns the day search on.
    connect(searchDate_, &QDateEdit::dateChanged, searchByDate_, [this] { searchByDate_->setChecked(true); });
    return searchDate_;
}

void TimedRowsPanel::openFromMenu() { pickers_->follow(); }

void TimedRowsPanel::add()
{
    guarded([this] {
        query_->append();
        pickers_->startNewRow();
        // Subclass defaults come after the pickers have set the new row's moment.
        newRowDefaults();
    });
}

void TimedRowsPanel::edit()
{
    guarded([this] { query_->edit(); });
}

void TimedRowsPanel::remove()
{
    guarded([this] {
        if (query_->isEmpty()) {
            showMessage(texts_.noRows);
            return;
        }
        if (confirmDelete(texts_.confirmDelete))
            query_->remove();
    });
}

void TimedRowsPanel::save()
{
    guarded([this] {
        // Checked before anything is written: a refused Save leaves the row as it was.
        if (requiredMissing()) {
            showMessage(texts_.requiredMissing);
            return;
        }
        // When the pickers have no pending row the query is put into edit first, so that writing
        // the pickers' moment has a row to change.
        const bool wasPending = pickers_->pending();
        if (!wasPending)
            query_->edit();
        pickers_->write();
        // Taken out before posting, because post() moves the query out of Insert and the
        // stateChanged handler from makeRepeatRow() would then drop the pending rule.
        const std::optional<Rule> rule = std::exchange(pendingRule_, std::nullopt); // posting leaves the insert
        try {
            query_->post();
        } catch (...) {
            pendingRule_ = rule; // the row stays new, with its rule
            throw;
        }
        // Runs only after a post that did not throw.
        storeRule(rule);
        if (wasPending && rereadNewRows_)
            query_->refresh();
    });
}

// By default the search has no conditions besides the day.
void TimedRowsPanel::searchConditions(QStringList &, QVariantList &) const { }

void TimedRowsPanel::search()
{
    guarded([this] {
        QStringList conditions;
        QVariantList params;
        searchConditions(conditions, params);
        if (searchByDate_->isChecked()) {
            // The day itself, however its text is written.
            conditions << QStringLiteral("dayof(\"date\") = dayof(?)");
            params << DateTexts::dateToText(searchDate_->date());
        }
        // The table name comes from the panel's Texts, and the conditions are joined with "and",
        // their parameters kept in the same order.
        QString sql = QStringLiteral("select * from ") + texts_.table;
        if (!conditions.isEmpty())
            sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
        // The row being typed is stored first; when it is refused the search does not run.
        query_->settle();
        query_->requery(sql, params);
    });
}

void TimedRowsPanel::showAll()
{
    guarded([this] {
        query_->settle();
        query_->requery(QStringLiteral("select * from ") + texts_.table);
    });
}

QWidget *TimedRowsPanel::makeRepeatRow(QWidget *host)
{
    auto *row = new QWidget(host);
    repeatWords_ = new QLabel(row);
    repeatWords_->setObjectName(QStringLiteral("repeatWords"));
    repeatWords_->setWordWrap(true);
    auto *button = new QPushButton(tr("&Repeat..."), row);
    button->setObjectName(QStringLiteral("repeatButton"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(repeatWords_, 1);
    h->addWidget(button);
    connect(button, &QPushButton::clicked, this, &TimedRowsPanel::editRepeat);
    // The words follow the current row, and a rule chosen for a new row goes with it.
    const auto follow = [this] {
        // Once the query is no longer inserting, a rule chosen for the new row is dropped, so it
        // cannot attach to another row.
        if (query_->state() != RecordQuery::Insert)
            pendingRule_.reset();
        showRepeat();
    };
    connect(query_, &RecordQuery::reset, this, follow);
    connect(query_, &RecordQuery::currentChanged, this, follow);
    connect(query_, &RecordQuery::stateChanged, this, follow);
    // The words depend on the start day, so a change of the day picker redraws them.
    connect(day_, &QDateEdit::dateChanged, this, &TimedRowsPanel::showRepeat);
    showRepeat();
    return row;
}

TimedRowsPanel::Rule TimedRowsPanel::currentRule()
{
    // A rule chosen for the new row takes precedence over anything stored.
    if (pendingRule_)
        return *pendingRule_;
    if (!query_->isActive() || query_->isEmpty() || query_->recNo() < 0)
        return {};
    const qint64 rowid = query_->rowidAt(query_->recNo());
    // A row without a positive rowid is not stored yet, so no rule can be read for it.
    if (rowid <= 0)
        return {};
    const RowRule r = ruleOfRow(*db_, texts_.table, rowid);
    return {r.rrule, r.exdates};
}

void TimedRowsPanel::showRepeat()
{
    if (!repeatWords_)
        return;
    // Called while the rows change: a failure to read leaves the words out, the row's own
    // reads tell it.
    try {
        const Rule r = currentRule();
        repeatWords_->setText(tr("Repeats: %1").arg(repeat::inWords(r.rrule, r.exdates, day_->date())));
    } catch (const std::exception &) {
        repeatWords_->clear();
    }
}

void TimedRowsPanel::editRepeat()
{
    guarded([this] {
        // The dialog needs a current row; an inactive or empty query gets a message instead.
        if (!query_->isActive() || query_->isEmpty() || query_->recNo() < 0) {
            showMessage(tr("Add a row first, then choose how it repeats."));
            return;
        }
        const Rule r = currentRule();
        // The series starts at the moment shown in the pickers.
        RepeatDialog dialog(r.rrule, r.exdates, QDateTime(day_->date(), time_->time()), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const qint64 rowid = query_->rowidAt(query_->recNo());
        // A row being inserted, or one without a rowid, holds the rule until Save; a stored row
        // has it written at once, without waiting for Save.
        if (query_->state() == RecordQuery::Insert || rowid <= 0)
            pendingRule_ = Rule{dialog.rule(), dialog.exdates()};
        else
            setRuleOfRow(*db_, texts_.table, rowid, {dialog.rule(), dialog.exdates()});
        showRepeat();
    });
}

void TimedRowsPanel::storeRule(const std::optional<Rule> &rule)
{
    if (!rule)
        return;
    // The rowid is read from the current record after posting; without a positive rowid nothing is
    // stored.
    const qint64 rowid = query_->rowidAt(query_->recNo());
    if (rowid > 0)
        setRuleOfRow(*db_, texts_.table, rowid, {rule->rrule, rule->exdates});
    showRepeat();
}

QLabel *TimedRowsPanel::caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    // With the buddy set, the caption's mnemonic moves focus to that widget.
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace qm
