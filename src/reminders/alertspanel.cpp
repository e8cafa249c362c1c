#include "alertspanel.h"
#include "clock.h"
#include "datamodule.h"
#include "datetexts.h"
#include "daytimepickers.h"
#include "dbgrid.h"
#include "error.h"
#include "fieldbinder.h"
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

namespace {

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

AlertsPanel::AlertsPanel(DataModule *data, Reminders *reminders, QWidget *parent)
    : QWidget(parent), data_(data), reminders_(reminders)
{
    setObjectName(QStringLiteral("Panel5"));
    const QDateTime now = Clock::now();

    QLabel *heading = panelHeading(QStringLiteral("Timing alarm"), this);
    heading->setObjectName(QStringLiteral("Label51"));

    // Add or Edit Alerts.
    GroupBox4 = new QGroupBox(QStringLiteral("Add or Edit Alerts"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    dt51 = new QDateEdit(now.date(), GroupBox4);
    dt51->setObjectName(QStringLiteral("dt51"));
    dt51->setCalendarPopup(true);
    dt51->setDisplayFormat(DateTexts::shortDateFormat());
    dt52 = new QTimeEdit(now.time(), GroupBox4);
    dt52->setObjectName(QStringLiteral("dt52"));
    dt52->setDisplayFormat(DateTexts::longTimeFormat());
    DBMemo51 = new QPlainTextEdit(GroupBox4);
    DBMemo51->setObjectName(QStringLiteral("DBMemo51"));
    DBMemo51->setTabChangesFocus(true);
    Button43 = button(QStringLiteral("Add"), "Button43", GroupBox4);
    Button44 = button(QStringLiteral("Edit"), "Button44", GroupBox4);
    Button45 = button(QStringLiteral("Delete"), "Button45", GroupBox4);
    Button42 = button(QStringLiteral("Save"), "Button42", GroupBox4);
    auto *form = new QGridLayout(GroupBox4);
    auto *l1 = new QLabel(QStringLiteral("Alert &date"), GroupBox4);
    l1->setBuddy(dt51);
    auto *l2 = new QLabel(QStringLiteral("Alert &time"), GroupBox4);
    l2->setBuddy(dt52);
    auto *l3 = new QLabel(QStringLiteral("Alert &content"), GroupBox4);
    l3->setBuddy(DBMemo51);
    form->addWidget(l1, 0, 0);
    form->addWidget(dt51, 0, 1);
    form->addWidget(l2, 1, 0);
    form->addWidget(dt52, 1, 1);
    form->addWidget(l3, 2, 0, Qt::AlignTop);
    form->addWidget(DBMemo51, 2, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Button43, Button44, Button45, Button42})
        buttons->addWidget(b);
    form->addLayout(buttons, 3, 0, 1, 2);

    // Setup shutdown time.
    GroupBox6 = new QGroupBox(QStringLiteral("Setup shutdown time"), this);
    GroupBox6->setObjectName(QStringLiteral("GroupBox6"));
    DT54 = new QDateTimeEdit(now, GroupBox6);
    DT54->setObjectName(QStringLiteral("DT54"));
    DT54->setDisplayFormat(DateTexts::longTimeFormat()); // the date is kept but not shown
    Button84 = button(QStringLiteral("Setup"), "Button84", GroupBox6);
    Button85 = button(QStringLiteral("Cancel"), "Button85", GroupBox6);
    Button85->setEnabled(false);
    auto *shutRow = new QHBoxLayout(GroupBox6);
    shutRow->addWidget(DT54, 1);
    shutRow->addWidget(Button84);
    shutRow->addWidget(Button85);

    // The date search and the grid.
    dt53Check = new QCheckBox(this);
    dt53Check->setObjectName(QStringLiteral("dt53Check"));
    dt53Check->setToolTip(QStringLiteral("Search by this date"));
    dt53 = new QDateEdit(now.date(), this);
    dt53->setObjectName(QStringLiteral("dt53"));
    dt53->setCalendarPopup(true);
    dt53->setDisplayFormat(DateTexts::shortDateFormat());
    Button47 = button(QStringLiteral("Query"), "Button47", this);
    Button97 = button(QStringLiteral("All"), "Button97", this);
    auto *searchRow = new QHBoxLayout;
    auto *l4 = new QLabel(QStringLiteral("Date"), this);
    l4->setBuddy(dt53);
    searchRow->addWidget(l4);
    searchRow->addWidget(dt53Check);
    searchRow->addWidget(dt53);
    searchRow->addWidget(Button47);
    searchRow->addWidget(Button97);
    searchRow->addStretch(1);
    DBGrid5 = new DBGrid(this);
    DBGrid5->setObjectName(QStringLiteral("DBGrid5"));
    DBGrid5->setDataSource(data_->awakeQuery,
        {{QStringLiteral("DATE"), QStringLiteral("Alert date"), 116},
            {QStringLiteral("TIME"), QStringLiteral("Alert time"), 100},
            {QStringLiteral("CONTENT"), QStringLiteral("Alert content"), 205}});

    auto *left = new QVBoxLayout;
    left->addWidget(GroupBox4, 1);
    left->addWidget(GroupBox6);
    auto *right = new QVBoxLayout;
    right->addLayout(searchRow);
    right->addWidget(DBGrid5, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addLayout(right, 3);
    auto *page = new QVBoxLayout(this);
    page->addWidget(heading);
    page->addLayout(body, 1);

    binder_ = new FieldBinder(data_->awakeQuery, this);
    binder_->bind(DBMemo51, QStringLiteral("CONTENT"));

    pickers_ = new DayTimePickers(dt51, dt52, data_->awakeQuery, this);
    connect(dt53, &QDateEdit::dateChanged, dt53Check, [this] { dt53Check->setChecked(true); });
    // A time changed after "Setup" counts without a new "Setup", by the same rule. The
    // picker itself is left alone while it reports its own change.
    connect(DT54, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &picked) {
        if (reminders_)
            reminders_->setShutdownMoment(ShutdownSchedule::nextAt(Clock::now(), picked.time()));
    });
    connect(Button43, &QPushButton::clicked, this, &AlertsPanel::add);
    connect(Button44, &QPushButton::clicked, this, &AlertsPanel::edit);
    connect(Button45, &QPushButton::clicked, this, &AlertsPanel::remove);
    connect(Button42, &QPushButton::clicked, this, &AlertsPanel::save);
    connect(Button47, &QPushButton::clicked, this, &AlertsPanel::search);
    connect(Button97, &QPushButton::clicked, this, &AlertsPanel::showAll);
    connect(Button84, &QPushButton::clicked, this, &AlertsPanel::setUpShutdown);
    connect(Button85, &QPushButton::clicked, this, &AlertsPanel::cancelShutdown);
    if (reminders_) {
        reminders_->setShutdownMoment(DT54->dateTime());
        connect(reminders_, &Reminders::shutdownStarted, Button85, [this] { Button85->setEnabled(false); });
    }
}

void AlertsPanel::openFromMenu() { pickers_->follow(); }

void AlertsPanel::add()
{
    guarded([this] {
        data_->awakeQuery->append();
        pickers_->startNewRow();
    });
}

void AlertsPanel::edit()
{
    guarded([this] { data_->awakeQuery->edit(); });
}

void AlertsPanel::remove()
{
    guarded([this] {
        if (data_->awakeQuery->isEmpty()) {
            showMessage(QStringLiteral("No record!"));
            return;
        }
        if (confirmDelete(QStringLiteral("Are you sure?")))
            data_->awakeQuery->remove();
    });
}

void AlertsPanel::save()
{
    guarded([this] {
        // Checked before anything is written: a refused Save leaves the row as it was.
        if (DBMemo51->toPlainText().isEmpty()) {
            showMessage(QStringLiteral("Alert content can't be null!"));
            return;
        }
        RecordQuery *q = data_->awakeQuery;
        if (!pickers_->pending())
            q->edit();
        pickers_->write();
        q->post();
    });
}

void AlertsPanel::search()
{
    guarded([this] {
        QString sql = QStringLiteral("select * from awake");
        QVariantList params;
        if (dt53Check->isChecked()) {
            // The day itself, however its text is written.
            sql += QStringLiteral(" where dayof(\"date\") = dayof(?)");
            params << DateTexts::dateToText(dt53->date());
        }
        // The row being typed is stored first; when it is refused the search does not run.
        data_->awakeQuery->settle();
        data_->awakeQuery->requery(sql, params);
    });
}

void AlertsPanel::showAll()
{
    guarded([this] {
        data_->awakeQuery->settle();
        data_->awakeQuery->requery(QStringLiteral("select * from awake"));
    });
}

void AlertsPanel::setUpShutdown()
{
    const QDateTime now = Clock::now();
    const QDateTime at = ShutdownSchedule::nextAt(now, DT54->time());
    {
        QSignalBlocker b(DT54);
        DT54->setDateTime(at);
    }
    if (reminders_)
        reminders_->armShutdown(at);
    Button85->setEnabled(true);
    if (at.date() != now.date()) {
        // The time shown as the picker shows it, without its seconds.
        QString format = DateTexts::longTimeFormat();
        format.remove(QRegularExpression(QStringLiteral("[^hHmaApP\\s]?s+")));
        showMessage(QStringLiteral("The computer will be switched off tomorrow at %1.")
                        .arg(DateTexts::locale().toString(at.time(), format)));
    }
}

void AlertsPanel::cancelShutdown()
{
    if (reminders_)
        reminders_->cancelShutdown();
}

} // namespace qm
