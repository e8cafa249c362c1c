#pragma once
// The timed alerts panel "Timing alarm" (Panel5): alerts kept in place over awakeQuery,
// with the group "Setup shutdown time" of the scheduled power-off.
#include "timedrowspanel.h"

class QDateTimeEdit;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace qm {

class Reminders;
class DataModule;

class AlertsPanel : public TimedRowsPanel {
    Q_OBJECT
public:
    // reminders holds the power-off schedule that "Setup" and "Cancel" set.
    AlertsPanel(DataModule *data, Reminders *reminders, QWidget *parent = nullptr);

public Q_SLOTS:
    void setUpShutdown();
    void cancelShutdown();

protected:
    bool requiredMissing() const override;

private:
    QGroupBox *buildEditGroup();
    QGroupBox *buildShutdownGroup();
    QVBoxLayout *buildSearchAndGrid();

    Reminders *reminders_;
    QPlainTextEdit *contentEdit_ = nullptr;
    QDateTimeEdit *shutdownTime_ = nullptr;
    QPushButton *cancelShutdownButton_ = nullptr;
};

} // namespace qm
