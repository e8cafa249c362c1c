#pragma once
// A date picker and a time picker that write the DATE and TIME columns (short date and
// long time texts) of a query's pending row: at once while the user changes them, and
// on write() before a save.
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

private:
    QDateEdit *day_;
    QTimeEdit *time_;
    RecordQuery *query_;
};

} // namespace qm
