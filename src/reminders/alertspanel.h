#pragma once
// The timed alerts panel "Timing alarm" (Panel5): alerts kept in place over awakeQuery,
// with the group "Setup shutdown time" of the scheduled power-off.
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QDateTimeEdit;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace qm {

class DBGrid;
class DayTimePickers;
class FieldBinder;
class Reminders;
class DataModule;

class AlertsPanel : public QWidget {
    Q_OBJECT
public:
    // reminders holds the power-off schedule that "Setup" and "Cancel" set.
    AlertsPanel(DataModule *data, Reminders *reminders, QWidget *parent = nullptr);

    // The menu button "Timing Alarm" shows the panel: the pickers take today and now.
    void openFromMenu();

    QGroupBox *GroupBox4 = nullptr; // "Add or Edit Alerts"
    QDateEdit *dt51 = nullptr;
    QTimeEdit *dt52 = nullptr;
    QPlainTextEdit *DBMemo51 = nullptr;
    QPushButton *Button43 = nullptr; // "Add"
    QPushButton *Button44 = nullptr; // "Edit"
    QPushButton *Button45 = nullptr; // "Delete"
    QPushButton *Button42 = nullptr; // "Save"
    QDateEdit *dt53 = nullptr;
    QCheckBox *dt53Check = nullptr; // the picker's tick box: search by date
    QPushButton *Button47 = nullptr; // "Query"
    QPushButton *Button97 = nullptr; // "All"
    DBGrid *DBGrid5 = nullptr;
    QGroupBox *GroupBox6 = nullptr; // "Setup shutdown time"
    QDateTimeEdit *DT54 = nullptr;
    QPushButton *Button84 = nullptr; // "Setup"
    QPushButton *Button85 = nullptr; // "Cancel"

public Q_SLOTS:
    void add();
    void edit();
    void remove();
    void save();
    void search();
    void showAll();
    void setUpShutdown();
    void cancelShutdown();

private:
    DataModule *data_;
    Reminders *reminders_;
    FieldBinder *binder_ = nullptr;
    DayTimePickers *pickers_ = nullptr;
};

} // namespace qm
