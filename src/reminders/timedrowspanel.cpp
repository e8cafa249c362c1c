#include "timedrowspanel.h"
#include "clock.h"
#include "datetexts.h"
#include "daytimepickers.h"
#include "error.h"
#include "fieldbinder.h"
#include "recordquery.h"
#include "ui.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QTimeEdit>

namespace qm {

TimedRowsPanel::TimedRowsPanel(RecordQuery *query, Texts texts, QWidget *parent)
    : QWidget(parent), query_(query), texts_(std::move(texts))
{
    binder_ = new FieldBinder(query_, this);
}

QDateEdit *TimedRowsPanel::dayPicker(const char *name, QWidget *parent)
{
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
    pickers_ = new DayTimePickers(day, time, query_, this);
    return {day, time};
}

QDateEdit *TimedRowsPanel::makeDateSearch(const char *pickerName, const char *checkName)
{
    searchByDate_ = new QCheckBox(this);
    searchByDate_->setObjectName(QString::fromLatin1(checkName));
    searchByDate_->setToolTip(tr("Search by this date"));
    searchDate_ = dayPicker(pickerName, this);
    connect(searchDate_, &QDateEdit::dateChanged, searchByDate_, [this] { searchByDate_->setChecked(true); });
    return searchDate_;
}

void TimedRowsPanel::openFromMenu() { pickers_->follow(); }

void TimedRowsPanel::add()
{
    guarded([this] {
        query_->append();
        pickers_->startNewRow();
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
        const bool wasPending = pickers_->pending();
        if (!wasPending)
            query_->edit();
        pickers_->write();
        query_->post();
        if (wasPending && rereadNewRows_)
            query_->refresh();
    });
}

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

QLabel *TimedRowsPanel::caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace qm
