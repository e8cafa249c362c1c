#pragma once
// The appointments panel "My Appointment" (Panel7): appointments kept in place over
// appointQuery; the person is picked from the address book's current list or typed.
#include "timedrowspanel.h"

#include <QComboBox>

class QGroupBox;
class QHBoxLayout;
class QLineEdit;

namespace qm {

class DataModule;
class DBGrid;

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

class AppointmentsPanel : public TimedRowsPanel {
    Q_OBJECT
public:
    explicit AppointmentsPanel(DataModule *data, QWidget *parent = nullptr);

    // Fills the lookup list with the names linkmanQuery holds now.
    void refreshLookup();

public Q_SLOTS:
    void prior();
    void next();

protected:
    bool requiredMissing() const override;
    void searchConditions(QStringList &conditions, QVariantList &params) const override;
    void newRowDefaults() override;

private:
    QHBoxLayout *buildSearchRow();
    DBGrid *buildGrid();
    QHBoxLayout *buildPersonRow(QWidget *editGroup);
    QGroupBox *buildEditGroup();
    QHBoxLayout *buildEditButtons(QWidget *editGroup);
    void lookupChosen(int index);

    DataModule *data_;
    QLineEdit *personEdit_ = nullptr; // "Object"
    LookupComboBox *personLookup_ = nullptr;
    QLineEdit *personSearchEdit_ = nullptr;
};

} // namespace qm
