/*
 * Lets the user choose how an alert or appointment repeats and which occurrences to skip, and
 * turns those choices into a rule text and a comma-separated list of skipped values. The
 * constructor builds every control, then either fills them from a rule that repeat::choiceOf can
 * read or keeps any other rule as an extra "As imported" entry; only after that does built_ let
 * update() run. Each control change calls update(), which enables and shows the controls that
 * apply, sets the unit, rewrites the words and refills the occurrence list. The filling_ flag
 * stops update() and occurrenceTicked() from reacting to changes the code itself makes.
 */
#include "repeatdialog.h"
#include "datetexts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qm {

namespace {

// How many upcoming occurrences the list shows, each with its own tick.
constexpr int kShownOccurrences = 12;
// Appended after the five fixed entries (0 to 4), so it sits at index 5, and it is there only
// while keptRule_ is non-empty.
constexpr int kKeptRuleIndex = 5; // the frequency entry of a rule the controls cannot show

// True when no later day of the same weekday falls in this month: in a 31-day month the 25th gives
// 32 > 31, true, while the 24th gives 31 > 31, false.
bool isLastWeekdayOfMonth(const QDate &d) { return d.day() + 7 > d.daysInMonth(); }

} // namespace

RepeatDialog::RepeatDialog(const QString &rrule, const QString &exdates, const QDateTime &start, QWidget *parent)
    : QDialog(parent), start_{start.date(), start.time()}
{
    setObjectName(QStringLiteral("repeatDialog"));
    setWindowTitle(tr("Repeat"));
    // Skipped values are read before the list is built, so the first fillOccurrences() already
    // shows them unticked.
    for (const repeat::Moment &m : repeat::parseExdates(exdates))
        skipped_.insert(repeat::exdateValue(m));

    auto *form = new QFormLayout;
    form->addRow(tr("&Repeat:"), buildFrequencyRow());
    form->addRow(QString(), buildWeekdays());
    form->addRow(QString(), buildMonthly());
    form->addRow(tr("Ends:"), buildEnd());
    words_ = new QLabel(this);
    words_->setObjectName(QStringLiteral("repeatWords"));
    words_->setWordWrap(true);
    occurrences_ = new QListWidget(this);
    occurrences_->setObjectName(QStringLiteral("repeatOccurrences"));
    occurrences_->setMinimumHeight(120);
    auto *listCaption = new QLabel(tr("&Next occurrences (untick one to skip it):"), this);
    listCaption->setBuddy(occurrences_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(occurrences_, &QListWidget::itemChanged, this, &RepeatDialog::occurrenceTicked);

    auto *page = new QVBoxLayout(this);
    page->addLayout(form);
    page->addWidget(words_);
    page->addWidget(listCaption);
    page->addWidget(occurrences_, 1);
    page->addWidget(buttons);

    // Selecting "As imported" fires the frequency handler, but at index 5 the kept rule is not
    // cleared, and update() returns at once because built_ is still false.
    const std::optional<repeat::Choice> c = repeat::choiceOf(rrule);
    if (c) {
        showChoice(*c);
    } else {
        keptRule_ = rrule.trimmed();
        frequency_->addItem(tr("As imported"));
        frequency_->setCurrentIndex(kKeptRuleIndex);
    }
    // From here on control changes reach update(); this call paints the first state.
    built_ = true;
    update();
}

QWidget *RepeatDialog::buildFrequencyRow()
{
    auto *row = new QWidget(this);
    frequency_ = new QComboBox(row);
    frequency_->setObjectName(QStringLiteral("repeatFrequency"));
    frequency_->addItems({tr("Does not repeat"), tr("Daily"), tr("Weekly"), tr("Monthly"), tr("Yearly")});
    interval_ = new QSpinBox(row);
    interval_->setObjectName(QStringLiteral("repeatInterval"));
    interval_->setRange(1, 999);
    interval_->setPrefix(tr("every "));
    unit_ = new QLabel(row);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(frequency_);
    h->addWidget(interval_);
    h->addWidget(unit_, 1);
    // Leaving "As imported" drops the kept rule and removes its entry, so from then on rule() is
    // built from the controls and the imported rule cannot be chosen again.
    connect(frequency_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index != kKeptRuleIndex && !keptRule_.isEmpty()) {
            keptRule_.clear(); // the user chose another rule
            frequency_->removeItem(kKeptRuleIndex);
        }
        update();
    });
    connect(interval_, &QSpinBox::valueChanged, this, &RepeatDialog::update);
    return row;
}

QWidget *RepeatDialog::buildWeekdays()
{
    weekdays_ = new QWidget(this);
    auto *h = new QHBoxLayout(weekdays_);
    h->setContentsMargins(0, 0, 0, 0);
    const QLocale locale = DateTexts::locale();
    const int first = int(locale.firstDayOfWeek());
    for (int i = 0; i < 7; ++i) {
        // Walks the week from the locale's first day and wraps past 7: with Sunday (7) first, i =
        // 0 gives 7 and i = 1 gives 1. dayChecks_ stays indexed by Qt weekday minus one, whatever
        // the order on screen.
        const int day = (first - 1 + i) % 7 + 1;
        auto *check = new QCheckBox(locale.dayName(day, QLocale::ShortFormat), weekdays_);
        check->setObjectName(QStringLiteral("repeatDay%1").arg(day));
        check->setToolTip(locale.dayName(day, QLocale::LongFormat));
        dayChecks_[day - 1] = check;
        h->addWidget(check);
        connect(check, &QCheckBox::toggled, this, &RepeatDialog::update);
    }
    // The start's weekday is ticked by default, so a new weekly rule begins with that day.
    dayChecks_[start_.date.dayOfWeek() - 1]->setChecked(true);
    return weekdays_;
}

QWidget *RepeatDialog::buildMonthly()
{
    monthly_ = new QWidget(this);
    const QDate d = start_.date;
    monthDay_ = new QRadioButton(tr("On day %1").arg(d.day()), monthly_);
    monthDay_->setObjectName(QStringLiteral("repeatMonthDay"));
    monthWeekday_ = new QRadioButton(tr("On the %1").arg(repeat::weekdayOfMonth(d, false)), monthly_);
    monthWeekday_->setObjectName(QStringLiteral("repeatMonthWeekday"));
    monthLast_ = new QRadioButton(tr("On the %1").arg(repeat::weekdayOfMonth(d, true)), monthly_);
    monthLast_->setObjectName(QStringLiteral("repeatMonthLast"));
    // The "last weekday" choice is offered only when the start lies in the last seven days of its
    // month.
    monthLast_->setVisible(isLastWeekdayOfMonth(d));
    monthDay_->setChecked(true);
    auto *v = new QVBoxLayout(monthly_);
    v->setContentsMargins(0, 0, 0, 0);
    for (QRadioButton *b : {monthDay_, monthWeekday_, monthLast_}) {
        v->addWidget(b);
        connect(b, &QRadioButton::toggled, this, &RepeatDialog::update);
    }
    return monthly_;
}

QWidget *RepeatDialog::buildEnd()
{
    end_ = new QWidget(this);
    never_ = new QRadioButton(tr("N&ever"), end_);
    never_->setObjectName(QStringLiteral("repeatEndNever"));
    untilRadio_ = new QRadioButton(tr("&On"), end_);
    untilRadio_->setObjectName(QStringLiteral("repeatEndUntil"));
    // The end date defaults to one month after the start and the count to 10; each counts only
    // once its radio button is picked.
    until_ = new QDateEdit(start_.date.addMonths(1), end_);
    until_->setObjectName(QStringLiteral("repeatUntil"));
    until_->setCalendarPopup(true);
    until_->setDisplayFormat(DateTexts::shortDateFormat());
    countRadio_ = new QRadioButton(tr("&After"), end_);
    countRadio_->setObjectName(QStringLiteral("repeatEndCount"));
    count_ = new QSpinBox(end_);
    count_->setObjectName(QStringLiteral("repeatCount"));
    count_->setRange(1, 9999);
    count_->setValue(10);
    never_->setChecked(true);
    auto *h = new QHBoxLayout(end_);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : std::initializer_list<QWidget *>{never_, untilRadio_, until_, countRadio_, count_})
        h->addWidget(w);
    h->addStretch(1);
    for (QRadioButton *b : {never_, untilRadio_, countRadio_})
        connect(b, &QRadioButton::toggled, this, &RepeatDialog::update);
    connect(until_, &QDateEdit::dateChanged, this, &RepeatDialog::update);
    connect(count_, &QSpinBox::valueChanged, this, &RepeatDialog::update);
    return end_;
}

void RepeatDialog::showChoice(const repeat::Choice &c)
{
    // Keeps update() idle while the controls are set one at a time, so a half-filled state is
    // never turned into words or occurrences.
    filling_ = true;
    frequency_->setCurrentIndex(int(c.frequency));
    interval_->setValue(c.interval);
    // The weekday ticks are replaced only for a weekly choice that names days; otherwise the
    // start's weekday stays ticked.
    if (c.frequency == repeat::Choice::Weekly && !c.weekdays.isEmpty())
        for (int day = 1; day <= 7; ++day)
            dayChecks_[day - 1]->setChecked(c.weekdays.contains(day));
    (c.monthlyBy == repeat::Choice::ByDay              ? monthDay_
            : c.monthlyBy == repeat::Choice::ByWeekday ? monthWeekday_
                                                       : monthLast_)
        ->setChecked(true);
    // "Never" needs no step because buildEnd() has already checked never_.
    if (c.end == repeat::Choice::Until) {
        untilRadio_->setChecked(true);
        until_->setDate(c.until);
    } else if (c.end == repeat::Choice::Count) {
        countRadio_->setChecked(true);
        count_->setValue(c.count);
    }
    filling_ = false;
}

repeat::Choice RepeatDialog::choice() const
{
    repeat::Choice c;
    // Index 5 ("As imported") is clamped to Yearly here, but rule() calls this only when no rule
    // is kept.
    c.frequency = repeat::Choice::Frequency(qBound(0, frequency_->currentIndex(), 4));
    c.interval = interval_->value();
    // The weekdays, the monthly option, the end date and the count are gathered whatever the
    // frequency, and all are handed to repeat::ruleOf.
    for (int day = 1; day <= 7; ++day)
        if (dayChecks_[day - 1]->isChecked())
            c.weekdays << day;
    c.monthlyBy = monthWeekday_->isChecked() ? repeat::Choice::ByWeekday
        : monthLast_->isChecked()            ? repeat::Choice::ByLastWeekday
                                             : repeat::Choice::ByDay;
    c.end = untilRadio_->isChecked() ? repeat::Choice::Until
        : countRadio_->isChecked()   ? repeat::Choice::Count
                                     : repeat::Choice::Never;
    c.until = until_->date();
    c.count = count_->value();
    return c;
}

// A kept rule is returned unchanged; otherwise the rule is built from the controls and the start
// date.
QString RepeatDialog::rule() const { return keptRule_.isEmpty() ? repeat::ruleOf(choice(), start_.date) : keptRule_; }

QString RepeatDialog::exdates() const
{
    // With no repeat there is nothing to skip, so the result is empty while skipped_ still holds
    // its values.
    if (rule().isEmpty())
        return {};
    // Sorted so that the same set always gives the same text; skipped values that are no longer in
    // the shown list are still included.
    QStringList values(skipped_.cbegin(), skipped_.cend());
    values.sort();
    return values.join(QLatin1Char(','));
}

QString RepeatDialog::words() const { return repeat::inWords(rule(), exdates(), start_.date); }

void RepeatDialog::update()
{
    if (filling_ || !built_)
        return;
    // For "As imported" (index 5) the interval and end controls are disabled and neither the
    // weekday nor the monthly box is shown.
    const int f = frequency_->currentIndex();
    const bool repeats = f != 0;
    const bool kept = !keptRule_.isEmpty();
    interval_->setEnabled(repeats && !kept);
    end_->setEnabled(repeats && !kept);
    weekdays_->setVisible(f == repeat::Choice::Weekly);
    monthly_->setVisible(f == repeat::Choice::Monthly);
    const int n = interval_->value();
    const bool one = n == 1;
    // Indexed by the frequency entry: 0 (does not repeat) and 5 (as imported) show no unit, and
    // the singular is used when the interval is 1.
    const QString units[] = {QString(), one ? tr("day") : tr("days", "after 'every N'"),
        one ? tr("week") : tr("weeks", "after 'every N'"), one ? tr("month") : tr("months", "after 'every N'"),
        one ? tr("year") : tr("years", "after 'every N'"), QString()};
    unit_->setText(units[qBound(0, f, 5)]);
    // The date and count boxes can be edited only while their radio button is chosen.
    until_->setEnabled(untilRadio_->isChecked());
    count_->setEnabled(countRadio_->isChecked());
    count_->setSuffix(count_->value() == 1 ? tr(" time") : tr(" times", "after a count"));
    words_->setText(tr("Repeats: %1").arg(words()));
    // Rebuilt on every change because a new rule gives different occurrences.
    fillOccurrences();
}

void RepeatDialog::fillOccurrences()
{
    // setCheckState() on each new item emits itemChanged; filling_ makes occurrenceTicked() ignore
    // those signals.
    filling_ = true;
    occurrences_->clear();
    const QLocale locale = DateTexts::locale();
    // Asks repeat::occurrences for up to kShownOccurrences moments of the current rule, counted
    // from the start moment.
    for (const repeat::Moment &m : repeat::occurrences(rule(), start_, kShownOccurrences)) {
        const QString value = repeat::exdateValue(m);
        auto *item = new QListWidgetItem(locale.toString(m.date, QLocale::LongFormat) + QStringLiteral("  ")
                + locale.toString(m.time, QLocale::ShortFormat),
            occurrences_);
        // The exdate value is stored with the item, so a tick can update skipped_ without reading
        // the displayed text.
        item->setData(Qt::UserRole, value);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(skipped_.contains(value) ? Qt::Unchecked : Qt::Checked);
    }
    filling_ = false;
}

void RepeatDialog::occurrenceTicked()
{
    if (filling_)
        return;
    // Every listed item is matched against skipped_: a ticked one is removed and an unticked one
    // added, while skipped values not in the list are left as they are.
    for (int i = 0; i < occurrences_->count(); ++i) {
        const QListWidgetItem *item = occurrences_->item(i);
        const QString value = item->data(Qt::UserRole).toString();
        if (item->checkState() == Qt::Checked)
            skipped_.remove(value);
        else
            skipped_.insert(value);
    }
    // Only the words are refreshed; the list stays as the user sees it.
    words_->setText(tr("Repeats: %1").arg(words()));
}

} // namespace qm
