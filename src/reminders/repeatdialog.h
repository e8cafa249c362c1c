#pragma once
// The "Repeat" dialog of an alert or appointment: how often (daily, weekly on chosen days,
// monthly on a day or a weekday, yearly, every N of those), until when (never, a date, a
// number of times), the next occurrences with a tick each (untick one to skip it), and the
// rule in words.
#include "recurrence.h"

#include <QDialog>
#include <QSet>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace qm {

class RepeatDialog : public QDialog {
    Q_OBJECT
public:
    // start: the row's date and time, where the series begins.
    RepeatDialog(const QString &rrule, const QString &exdates, const QDateTime &start, QWidget *parent = nullptr);

    // The rule chosen (empty: does not repeat) and the occurrences skipped.
    QString rule() const;
    QString exdates() const;
    QString words() const;

private:
    QWidget *buildFrequencyRow();
    QWidget *buildWeekdays();
    QWidget *buildMonthly();
    QWidget *buildEnd();
    void showChoice(const repeat::Choice &c);
    repeat::Choice choice() const;
    void update();
    void fillOccurrences();
    void occurrenceTicked();

    repeat::Moment start_;
    QString keptRule_; // a rule the controls cannot show, kept until the user picks another
    QSet<QString> skipped_; // EXDATE values
    QComboBox *frequency_ = nullptr;
    QSpinBox *interval_ = nullptr;
    QLabel *unit_ = nullptr;
    QWidget *weekdays_ = nullptr;
    QCheckBox *dayChecks_[7] = {};
    QWidget *monthly_ = nullptr;
    QRadioButton *monthDay_ = nullptr, *monthWeekday_ = nullptr, *monthLast_ = nullptr;
    QWidget *end_ = nullptr;
    QRadioButton *never_ = nullptr, *untilRadio_ = nullptr, *countRadio_ = nullptr;
    QDateEdit *until_ = nullptr;
    QSpinBox *count_ = nullptr;
    QListWidget *occurrences_ = nullptr;
    QLabel *words_ = nullptr;
    bool filling_ = false;
    bool built_ = false; // controls answer only once they all exist
};

} // namespace qm
