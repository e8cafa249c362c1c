#pragma once
// A date picker and a time picker over the DATE and TIME columns (short date and long
// time texts) of a query's rows. They show the current row's moment whenever a row
// becomes current, as bound boxes do, so that a save stores what the user sees; the
// user's changes go into a pending row at once, and write() puts both in before a save.
#include <QObject>

class QDateEdit;
class QDateTime;
class QTimeEdit;

namespace qm {

class RecordQuery;

class DayTimePickers : public QObject {
    Q_OBJECT
public:
    DayTimePickers(QDateEdit *day, QTimeEdit *time, RecordQuery *query, QObject *parent);

    // Whether the query has a row in insert or edit state.
    bool pending() const;
    // Both pickers into the pending row.
    void write();
    // Sets the pickers without writing anything (a change from code, not the user's).
    void show(const QDateTime &moment);
    // Shows the current row's moment; on an empty list, today and now. A text that cannot
    // be read leaves its picker as it is.
    void follow();
    // A new row was appended: the pickers take today and now, and the row takes that
    // moment as its defaults (written when the row is posted, but not a change of its own).
    void startNewRow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDateEdit *day_;
    QTimeEdit *time_;
    RecordQuery *query_;
    bool pendingFollow_ = false;
};

} // namespace qm
