#include "appointmentspanel.h"
#include "clock.h"
#include "datamodule.h"
#include "datetexts.h"
#include "daytimepickers.h"
#include "dbgrid.h"
#include "error.h"
#include "fieldbinder.h"
#include "panelheading.h"
#include "textfunctions.h"
#include "ui.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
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

QLabel *caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

void LookupComboBox::showPopup()
{
    Q_EMIT aboutToShowPopup();
    QComboBox::showPopup();
}

AppointmentsPanel::AppointmentsPanel(DataModule *data, QWidget *parent) : QWidget(parent), data_(data)
{
    setObjectName(QStringLiteral("Panel7"));
    const QDateTime now = Clock::now();

    QLabel *heading = panelHeading(QStringLiteral("My Appointment"), this);
    heading->setObjectName(QStringLiteral("Label71"));

    // The search bar and the grid.
    objectSearchEdit = new QLineEdit(this);
    objectSearchEdit->setObjectName(QStringLiteral("Edit71"));
    dt73Check = new QCheckBox(this);
    dt73Check->setObjectName(QStringLiteral("dt73Check"));
    dt73Check->setToolTip(QStringLiteral("Search by this date"));
    dt73 = new QDateEdit(now.date(), this);
    dt73->setObjectName(QStringLiteral("dt73"));
    dt73->setCalendarPopup(true);
    dt73->setDisplayFormat(DateTexts::shortDateFormat());
    Button61 = button(QStringLiteral("Query"), "Button61", this);
    Button98 = button(QStringLiteral("All"), "Button98", this);
    Button55 = button(QStringLiteral("Prior"), "Button55", this);
    Button56 = button(QStringLiteral("Next"), "Button56", this);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(caption(QStringLiteral("Object"), objectSearchEdit, this));
    searchRow->addWidget(objectSearchEdit, 1);
    searchRow->addWidget(caption(QStringLiteral("Date"), dt73, this));
    searchRow->addWidget(dt73Check);
    searchRow->addWidget(dt73);
    for (QPushButton *b : {Button61, Button98, Button55, Button56})
        searchRow->addWidget(b);
    DBGrid7 = new DBGrid(this);
    DBGrid7->setObjectName(QStringLiteral("DBGrid7"));
    DBGrid7->setDataSource(data_->appointQuery,
        {{QStringLiteral("LINKMAN"), QStringLiteral("Linkman"), 67},
            {QStringLiteral("DATE"), QStringLiteral("Date"), 83}, {QStringLiteral("TIME"), QStringLiteral("Time"), 81},
            {QStringLiteral("PLACE"), QStringLiteral("Address"), 100}});

    // Add or Edit.
    GroupBox5 = new QGroupBox(QStringLiteral("Add or Edit"), this);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    DBEdit71 = new QLineEdit(GroupBox5);
    DBEdit71->setObjectName(QStringLiteral("DBEdit71"));
    DBLookupComboBox1 = new LookupComboBox(GroupBox5);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setFixedWidth(24);
    DBLookupComboBox1->setToolTip(QStringLiteral("Choose from the address book"));
    DBLookupComboBox1->view()->setMinimumWidth(180);
    dt71 = new QDateEdit(now.date(), GroupBox5);
    dt71->setObjectName(QStringLiteral("dt71"));
    dt71->setCalendarPopup(true);
    dt71->setDisplayFormat(DateTexts::shortDateFormat());
    dt72 = new QTimeEdit(now.time(), GroupBox5);
    dt72->setObjectName(QStringLiteral("dt72"));
    dt72->setDisplayFormat(DateTexts::longTimeFormat());
    DBEdit74 = new QLineEdit(GroupBox5);
    DBEdit74->setObjectName(QStringLiteral("DBEdit74"));
    DBCheckBox1 = new QCheckBox(QStringLiteral("Alert"), GroupBox5);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBMemo71 = new QPlainTextEdit(GroupBox5);
    DBMemo71->setObjectName(QStringLiteral("DBMemo71"));
    DBMemo71->setTabChangesFocus(true);
    Button57 = button(QStringLiteral("Add"), "Button57", GroupBox5);
    Button58 = button(QStringLiteral("New"), "Button58", GroupBox5);
    Button59 = button(QStringLiteral("Delete"), "Button59", GroupBox5);
    Button60 = button(QStringLiteral("Save"), "Button60", GroupBox5);
    auto *form = new QGridLayout(GroupBox5);
    auto *objectRow = new QHBoxLayout;
    objectRow->setSpacing(0);
    objectRow->addWidget(DBEdit71, 1);
    objectRow->addWidget(DBLookupComboBox1);
    form->addWidget(caption(QStringLiteral("Object"), DBEdit71, GroupBox5), 0, 0);
    form->addLayout(objectRow, 0, 1);
    form->addWidget(caption(QStringLiteral("Date"), dt71, GroupBox5), 1, 0);
    form->addWidget(dt71, 1, 1);
    form->addWidget(caption(QStringLiteral("Time"), dt72, GroupBox5), 2, 0);
    form->addWidget(dt72, 2, 1);
    form->addWidget(caption(QStringLiteral("Address"), DBEdit74, GroupBox5), 3, 0);
    form->addWidget(DBEdit74, 3, 1);
    form->addWidget(DBCheckBox1, 4, 1);
    form->addWidget(caption(QStringLiteral("Content"), DBMemo71, GroupBox5), 5, 0, Qt::AlignTop);
    form->addWidget(DBMemo71, 5, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Button57, Button58, Button59, Button60})
        buttons->addWidget(b);
    form->addLayout(buttons, 6, 0, 1, 2);

    auto *left = new QVBoxLayout;
    left->addLayout(searchRow);
    left->addWidget(DBGrid7, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addWidget(GroupBox5, 2);
    auto *page = new QVBoxLayout(this);
    page->addWidget(heading);
    page->addLayout(body, 1);

    binder_ = new FieldBinder(data_->appointQuery, this);
    binder_->bind(DBEdit71, QStringLiteral("LINKMAN"));
    binder_->bind(DBEdit74, QStringLiteral("PLACE"));
    binder_->bind(DBCheckBox1, QStringLiteral("ENABLE"));
    binder_->bind(DBMemo71, QStringLiteral("CONTENT"));

    pickers_ = new DayTimePickers(dt71, dt72, data_->appointQuery, this);
    connect(dt73, &QDateEdit::dateChanged, dt73Check, [this] { dt73Check->setChecked(true); });
    connect(DBLookupComboBox1, &LookupComboBox::aboutToShowPopup, this, &AppointmentsPanel::refreshLookup);
    connect(DBLookupComboBox1, qOverload<int>(&QComboBox::activated), this, &AppointmentsPanel::lookupChosen);
    connect(objectSearchEdit, &QLineEdit::returnPressed, this, &AppointmentsPanel::search);
    connect(Button57, &QPushButton::clicked, this, &AppointmentsPanel::add);
    connect(Button58, &QPushButton::clicked, this, &AppointmentsPanel::newAppointment);
    connect(Button59, &QPushButton::clicked, this, &AppointmentsPanel::remove);
    connect(Button60, &QPushButton::clicked, this, &AppointmentsPanel::save);
    connect(Button61, &QPushButton::clicked, this, &AppointmentsPanel::search);
    connect(Button98, &QPushButton::clicked, this, &AppointmentsPanel::showAll);
    connect(Button55, &QPushButton::clicked, this, &AppointmentsPanel::prior);
    connect(Button56, &QPushButton::clicked, this, &AppointmentsPanel::next);
}

void AppointmentsPanel::openFromMenu() { pickers_->follow(); }

void AppointmentsPanel::refreshLookup()
{
    QStringList names;
    guarded([&] {
        RecordQuery *q = data_->linkmanQuery;
        if (!q->isActive())
            return;
        const int c = q->fieldIndex(QStringLiteral("NAME"));
        for (int row = 0; row < q->recordCount(); ++row) {
            const QString name = q->valueAt(row, c).toString();
            if (!name.isEmpty())
                names << name;
        }
    });
    QSignalBlocker b(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    DBLookupComboBox1->addItems(names);
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findText(DBEdit71->text()));
}

void AppointmentsPanel::lookupChosen(int index)
{
    if (index < 0)
        return;
    const QString name = DBLookupComboBox1->itemText(index);
    guarded([&] { data_->appointQuery->setText(QStringLiteral("LINKMAN"), name); });
}

void AppointmentsPanel::add()
{
    guarded([this] {
        RecordQuery *q = data_->appointQuery;
        q->append();
        pickers_->startNewRow();
        // Alert stays unticked unless the user ticks it.
        q->setDefault(QStringLiteral("ENABLE"), false);
    });
}

void AppointmentsPanel::newAppointment()
{
    guarded([this] { data_->appointQuery->edit(); });
}

void AppointmentsPanel::remove()
{
    guarded([this] {
        if (data_->appointQuery->isEmpty()) {
            showMessage(QStringLiteral("No records!"));
            return;
        }
        if (confirmDelete(QStringLiteral("Are you sure\uFF1F")))
            data_->appointQuery->remove();
    });
}

void AppointmentsPanel::save()
{
    guarded([this] {
        // Checked before anything is written: a refused Save leaves the row as it was.
        if (DBEdit71->text().isEmpty()) {
            showMessage(QStringLiteral("Appointment object can't be null!"));
            return;
        }
        RecordQuery *q = data_->appointQuery;
        const bool wasPending = pickers_->pending();
        if (!wasPending)
            q->edit();
        pickers_->write();
        q->post();
        if (wasPending)
            q->refresh(); // re-read from the database
    });
}

void AppointmentsPanel::search()
{
    guarded([this] {
        // The person by prefix, taken literally; the day itself, however its text is written.
        QString sql = QStringLiteral("select * from appointment where linkman like ? escape '\\'");
        QVariantList params{likeLiteral(objectSearchEdit->text()) + u'%'};
        if (dt73Check->isChecked()) {
            sql += QStringLiteral(" and dayof(\"date\") = dayof(?)");
            params << DateTexts::dateToText(dt73->date());
        }
        // The row being typed is stored first; when it is refused the search does not run.
        data_->appointQuery->settle();
        data_->appointQuery->requery(sql, params);
    });
}

void AppointmentsPanel::showAll()
{
    guarded([this] {
        data_->appointQuery->settle();
        data_->appointQuery->requery(QStringLiteral("select * from appointment"));
    });
}

void AppointmentsPanel::prior()
{
    guarded([this] { data_->appointQuery->prior(); });
}

void AppointmentsPanel::next()
{
    guarded([this] { data_->appointQuery->next(); });
}

} // namespace qm
