/*
 * Builds the "Timing alarm" panel over awakeQuery and the power-off controls beside it. The
 * constructor hands TimedRowsPanel the database, the query, the table name "awake" and the panel's
 * three messages, then lays out three parts: the edit group, the shutdown group and the search
 * with its grid. The shutdown picker feeds reminders_ in two ways: each change of its time sets a
 * new moment, while "Setup" computes that moment, writes it back into the picker and arms it.
 * "Cancel" is enabled by "Setup" and disabled again when reminders_ reports that the shutdown has
 * started.
 */
#include "alertspanel.h"
#include "clock.h"
#include "datamodule.h"
#include "datetexts.h"
#include "dbgrid.h"
#include "fieldbinder.h"
#include "namedbutton.h"
#include "panelheading.h"
#include "reminders.h"
#include "ui.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace qm {

// The message list is passed in the order the base class expects: table name, then the texts for
// no record, delete confirmation and missing content.
AlertsPanel::AlertsPanel(DataModule *data, Reminders *reminders, QWidget *parent)
    : TimedRowsPanel(&data->database, data->awakeQuery,
        {QStringLiteral("awake"), tr("No record!"), tr("Are you sure?"), tr("Alert content can't be null!")}, parent),
      reminders_(reminders)
{
    setObjectName(QStringLiteral("Panel5"));
    QLabel *heading = panelHeading(tr("Timing alarm"), this);
    heading->setObjectName(QStringLiteral("Label51"));

    auto *left = new QVBoxLayout;
    // Only the edit group stretches, so the shutdown group keeps its natural height.
    left->addWidget(buildEditGroup(), 1);
    left->addWidget(buildShutdownGroup());
    auto *body = new QHBoxLayout;
    // Left and right share the width 2 to 3.
    body->addLayout(left, 2);
    body->addLayout(buildSearchAndGrid(), 3);
    auto *page = new QVBoxLayout(this);
    page->addWidget(heading);
    page->addLayout(body, 1);
}

// "Add or Edit Alerts": the day, the time, the content and the four buttons.
QGroupBox *AlertsPanel::buildEditGroup()
{
    auto *editGroup = new QGroupBox(tr("Add or Edit Alerts"), this);
    editGroup->setObjectName(QStringLiteral("GroupBox4"));
    // makePickers creates the day and time pickers, with these two object names.
    const Pickers pickers = makePickers(editGroup, "dt51", "dt52");
    contentEdit_ = new QPlainTextEdit(editGroup);
    contentEdit_->setObjectName(QStringLiteral("DBMemo51"));
    // Without this, Tab would type a tab into the memo instead of moving to the next field.
    contentEdit_->setTabChangesFocus(true);
    QPushButton *addButton = namedButton(tr("Add"), QStringLiteral("Button43"), editGroup);
    QPushButton *editButton = namedButton(tr("Edit"), QStringLiteral("Button44"), editGroup);
    QPushButton *deleteButton = namedButton(tr("Delete"), QStringLiteral("Button45"), editGroup);
    QPushButton *saveButton = namedButton(tr("Save"), QStringLiteral("Button42"), editGroup);
    auto *form = new QGridLayout(editGroup);
    form->addWidget(caption(tr("Alert &date"), pickers.day, editGroup), 0, 0);
    form->addWidget(pickers.day, 0, 1);
    form->addWidget(caption(tr("Alert &time"), pickers.time, editGroup), 1, 0);
    form->addWidget(pickers.time, 1, 1);
    form->addWidget(caption(tr("Alert &content"), contentEdit_, editGroup), 2, 0, Qt::AlignTop);
    form->addWidget(contentEdit_, 2, 1);
    form->addWidget(makeRepeatRow(editGroup), 3, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {addButton, editButton, deleteButton, saveButton})
        buttons->addWidget(b);
    form->addLayout(buttons, 4, 0, 1, 2);

    // The memo is bound to the CONTENT field; the day and time pickers are wired inside
    // makePickers.
    binder()->bind(contentEdit_, QStringLiteral("CONTENT"));
    connect(addButton, &QPushButton::clicked, this, &AlertsPanel::add);
    connect(editButton, &QPushButton::clicked, this, &AlertsPanel::edit);
    connect(deleteButton, &QPushButton::clicked, this, &AlertsPanel::remove);
    connect(saveButton, &QPushButton::clicked, this, &AlertsPanel::save);
    return editGroup;
}

// "Setup shutdown time": the moment and its Setup and Cancel buttons.
QGroupBox *AlertsPanel::buildShutdownGroup()
{
    auto *shutdownGroup = new QGroupBox(tr("Setup shutdown time"), this);
    shutdownGroup->setObjectName(QStringLiteral("GroupBox6"));
    // The picker starts at the current moment, so its initial time is the time the panel was
    // built.
    shutdownTime_ = new QDateTimeEdit(Clock::now(), shutdownGroup);
    shutdownTime_->setObjectName(QStringLiteral("DT54"));
    shutdownTime_->setDisplayFormat(DateTexts::longTimeFormat()); // the date is kept but not shown
    QPushButton *setUpShutdownButton = namedButton(tr("Setup"), QStringLiteral("Button84"), shutdownGroup);
    cancelShutdownButton_ = namedButton(tr("Cancel"), QStringLiteral("Button85"), shutdownGroup);
    // Cancel stays disabled until "Setup" arms a shutdown.
    cancelShutdownButton_->setEnabled(false);
    auto *shutRow = new QHBoxLayout(shutdownGroup);
    shutRow->addWidget(shutdownTime_, 1);
    shutRow->addWidget(setUpShutdownButton);
    shutRow->addWidget(cancelShutdownButton_);

    // A time changed after "Setup" counts without a new "Setup", by the same rule. The
    // picker itself is left alone while it reports its own change.
    connect(shutdownTime_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &picked) {
        // The connection is made even without reminders_, so the lambda itself checks for null.
        if (reminders_)
            reminders_->setShutdownMoment(ShutdownSchedule::nextAt(Clock::now(), picked.time()));
    });
    connect(setUpShutdownButton, &QPushButton::clicked, this, &AlertsPanel::setUpShutdown);
    connect(cancelShutdownButton_, &QPushButton::clicked, this, &AlertsPanel::cancelShutdown);
    if (reminders_) {
        // Gives reminders_ the picker's starting moment before the user changes anything.
        reminders_->setShutdownMoment(shutdownTime_->dateTime());
        // The button is the context object, so this connection ends when the button is destroyed.
        connect(reminders_, &Reminders::shutdownStarted, cancelShutdownButton_,
            [this] { cancelShutdownButton_->setEnabled(false); });
    }
    return shutdownGroup;
}

// The date search above the grid of alerts.
QVBoxLayout *AlertsPanel::buildSearchAndGrid()
{
    // The date picker and its enabling check box get these object names.
    QDateEdit *searchDate = makeDateSearch("dt53", "dt53Check");
    QPushButton *queryButton = namedButton(tr("Query"), QStringLiteral("Button47"), this);
    QPushButton *allButton = namedButton(tr("All"), QStringLiteral("Button97"), this);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(caption(tr("Date"), searchDate, this));
    searchRow->addWidget(searchByDate());
    searchRow->addWidget(searchDate);
    searchRow->addWidget(queryButton);
    searchRow->addWidget(allButton);
    searchRow->addStretch(1);
    auto *grid = new DBGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid5"));
    // Each column entry gives the field, its heading and its width.
    grid->setDataSource(query(),
        {{QStringLiteral("DATE"), tr("Alert date"), 116}, {QStringLiteral("TIME"), tr("Alert time"), 100},
            {QStringLiteral("CONTENT"), tr("Alert content"), 205}});
    connect(queryButton, &QPushButton::clicked, this, &AlertsPanel::search);
    connect(allButton, &QPushButton::clicked, this, &AlertsPanel::showAll);

    auto *right = new QVBoxLayout;
    right->addLayout(searchRow);
    right->addWidget(grid, 1);
    return right;
}

// Only an empty text is rejected; a memo holding only spaces counts as filled in.
bool AlertsPanel::requiredMissing() const { return contentEdit_->toPlainText().isEmpty(); }

void AlertsPanel::setUpShutdown()
{
    const QDateTime now = Clock::now();
    // The moment comes from the picker's time of day only; its date part is ignored.
    const QDateTime at = ShutdownSchedule::nextAt(now, shutdownTime_->time());
    {
        // Blocks dateTimeChanged while the computed moment is written back, so the picker's own
        // handler does not call setShutdownMoment on top of the armShutdown below.
        QSignalBlocker b(shutdownTime_);
        shutdownTime_->setDateTime(at);
    }
    if (reminders_)
        reminders_->armShutdown(at);
    // Enabled even when reminders_ is null.
    cancelShutdownButton_->setEnabled(true);
    // The notice appears only when the computed moment lies on a later date than today, for
    // example when it is 22:00 and 07:30 is picked.
    if (at.date() != now.date()) {
        // The time shown as the picker shows it, without its seconds.
        QString format = DateTexts::longTimeFormat();
        // Drops the seconds together with one separator before them, as long as that separator is
        // not an hour, minute, AM/PM letter or space; for example "h:mm:ss AP" becomes "h:mm AP"
        // and "HH:mm:ss" becomes "HH:mm".
        format.remove(QRegularExpression(QStringLiteral("[^hHmaApP\\s]?s+")));
        showMessage(tr("The computer will be switched off tomorrow at %1.")
                        .arg(DateTexts::locale().toString(at.time(), format)));
    }
}

void AlertsPanel::cancelShutdown()
{
    // Leaves the Cancel button enabled; only shutdownStarted disables it.
    if (reminders_)
        reminders_->cancelShutdown();
}

} // namespace qm
