#pragma once
// The appointments panel "My Appointment" (Panel7): appointments kept in place over
// appointQuery; the person is picked from the address book's current list or typed.
#include <QComboBox>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace qm {

class DBGrid;
class DayTimePickers;
class FieldBinder;
class DataModule;

// The drop-down of names at the right end of the Object box; it fills itself from the
// address book's query each time it opens.
class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
Q_SIGNALS:
    void aboutToShowPopup();
};

class AppointmentsPanel : public QWidget {
    Q_OBJECT
public:
    explicit AppointmentsPanel(DataModule *data, QWidget *parent = nullptr);

    // The menu button "My Appointment" shows the panel: the pickers take today and now.
    void openFromMenu();
    // Fills the lookup list with the names linkmanQuery holds now.
    void refreshLookup();

    QGroupBox *GroupBox5 = nullptr; // "Add or Edit"
    QLineEdit *DBEdit71 = nullptr; // "Object"
    LookupComboBox *DBLookupComboBox1 = nullptr;
    QDateEdit *dt71 = nullptr;
    QTimeEdit *dt72 = nullptr;
    QLineEdit *DBEdit74 = nullptr; // "Address"
    QCheckBox *DBCheckBox1 = nullptr; // "Alert"
    QPlainTextEdit *DBMemo71 = nullptr; // "Content"
    QPushButton *Button57 = nullptr; // "Add"
    QPushButton *Button58 = nullptr; // "New"
    QPushButton *Button59 = nullptr; // "Delete"
    QPushButton *Button60 = nullptr; // "Save"
    QLineEdit *objectSearchEdit = nullptr; // search "Object"
    QDateEdit *dt73 = nullptr;
    QCheckBox *dt73Check = nullptr; // the picker's tick box: search by date
    QPushButton *Button61 = nullptr; // "Query"
    QPushButton *Button98 = nullptr; // "All"
    QPushButton *Button55 = nullptr; // "Prior"
    QPushButton *Button56 = nullptr; // "Next"
    DBGrid *DBGrid7 = nullptr;

public Q_SLOTS:
    void add();
    void newAppointment();
    void remove();
    void save();
    void search();
    void showAll();
    void prior();
    void next();

private:
    void lookupChosen(int index);

    DataModule *data_;
    FieldBinder *binder_ = nullptr;
    DayTimePickers *pickers_ = nullptr;
};

} // namespace qm
