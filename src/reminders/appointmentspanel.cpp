/*
 * Builds the "My Appointment" panel over appointQuery: a search row and grid on the left, and an
 * edit group on the right. The person field is typed in directly or picked from a LookupComboBox.
 * Just before the list opens, the box emits aboutToShowPopup, and refreshLookup fills it with the
 * NAME values of linkmanQuery. A chosen name is written into the query's LINKMAN field. The panel
 * adds to the base class a prefix search by person, a default of unticked for the alert flag, a
 * required person, and Prior and Next, which move the query's cursor inside guarded.
 */
#include "appointmentspanel.h"
#include "clock.h"
#include "datamodule.h"
#include "datetexts.h"
#include "dbgrid.h"
#include "error.h"
#include "fieldbinder.h"
#include "namedbutton.h"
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

// Emits before the popup opens, so a slot connected to aboutToShowPopup can refill the items in
// time for the user to see them.
void LookupComboBox::showPopup()
{
    Q_EMIT aboutToShowPopup();
    QComboBox::showPopup();
}

AppointmentsPanel::AppointmentsPanel(DataModule *data, QWidget *parent)
    : TimedRowsPanel(&data->database, data->appointQuery,
        {QStringLiteral("appointment"), tr("No records!"), tr("Are you sure\uFF1F"),
            tr("Appointment object can't be null!")},
        parent),
      data_(data)
{
    setObjectName(QStringLiteral("Panel7"));
    // Unlike the alerts panel, this one turns on the base class's rereadNewRows_ flag.
    rereadNewRows_ = true;

    QLabel *heading = panelHeading(tr("My Appointment"), this);
    heading->setObjectName(QStringLiteral("Label71"));

    auto *left = new QVBoxLayout;
    left->addLayout(buildSearchRow());
    left->addWidget(buildGrid(), 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 3);
    // The grid side and the edit group share the width 3 to 2.
    body->addWidget(buildEditGroup(), 2);
    auto *page = new QVBoxLayout(this);
    page->addWidget(heading);
    page->addLayout(body, 1);
}

// The search by person and date, with Query, All, Prior and Next.
QHBoxLayout *AppointmentsPanel::buildSearchRow()
{
    personSearchEdit_ = new QLineEdit(this);
    personSearchEdit_->setObjectName(QStringLiteral("Edit71"));
    QDateEdit *searchDate = makeDateSearch("dt73", "dt73Check");
    QPushButton *queryButton = namedButton(tr("Query"), QStringLiteral("Button61"), this);
    QPushButton *allButton = namedButton(tr("All"), QStringLiteral("Button98"), this);
    QPushButton *priorButton = namedButton(tr("Prior"), QStringLiteral("Button55"), this);
    QPushButton *nextButton = namedButton(tr("Next"), QStringLiteral("Button56"), this);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(caption(tr("Object"), personSearchEdit_, this));
    searchRow->addWidget(personSearchEdit_, 1);
    searchRow->addWidget(caption(tr("Date"), searchDate, this));
    searchRow->addWidget(searchByDate());
    searchRow->addWidget(searchDate);
    for (QPushButton *b : {queryButton, allButton, priorButton, nextButton})
        searchRow->addWidget(b);
    // Return in the person search field runs the same search as "Query".
    connect(personSearchEdit_, &QLineEdit::returnPressed, this, &AppointmentsPanel::search);
    connect(queryButton, &QPushButton::clicked, this, &AppointmentsPanel::search);
    connect(allButton, &QPushButton::clicked, this, &AppointmentsPanel::showAll);
    connect(priorButton, &QPushButton::clicked, this, &AppointmentsPanel::prior);
    connect(nextButton, &QPushButton::clicked, this, &AppointmentsPanel::next);
    return searchRow;
}

DBGrid *AppointmentsPanel::buildGrid()
{
    auto *grid = new DBGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid7"));
    grid->setDataSource(query(),
        {{QStringLiteral("LINKMAN"), tr("Linkman"), 67}, {QStringLiteral("DATE"), tr("Date"), 83},
            {QStringLiteral("TIME"), tr("Time"), 81}, {QStringLiteral("PLACE"), tr("Address"), 100}});
    return grid;
}

// The person (typed or picked from the address book) beside its lookup list.
QHBoxLayout *AppointmentsPanel::buildPersonRow(QWidget *editGroup)
{
    personEdit_ = new QLineEdit(editGroup);
    personEdit_->setObjectName(QStringLiteral("DBEdit71"));
    personLookup_ = new LookupComboBox(editGroup);
    personLookup_->setObjectName(QStringLiteral("DBLookupComboBox1"));
    // At this width only the arrow shows; the names are read in the popup view, which is widened
    // to at least 180.
    personLookup_->setFixedWidth(24);
    personLookup_->setToolTip(tr("Choose from the address book"));
    personLookup_->view()->setMinimumWidth(180);
    auto *objectRow = new QHBoxLayout;
    // No spacing, so the arrow sits directly against the person field.
    objectRow->setSpacing(0);
    objectRow->addWidget(personEdit_, 1);
    objectRow->addWidget(personLookup_);
    // Only the text field is bound to LINKMAN; the combo box is not bound and only writes the
    // field through lookupChosen.
    binder()->bind(personEdit_, QStringLiteral("LINKMAN"));
    connect(personLookup_, &LookupComboBox::aboutToShowPopup, this, &AppointmentsPanel::refreshLookup);
    // activated fires only on a user's choice, not on the index changes refreshLookup makes.
    connect(personLookup_, qOverload<int>(&QComboBox::activated), this, &AppointmentsPanel::lookupChosen);
    return objectRow;
}

// "Add or Edit": person, day, time, place, the alert flag, the content and four buttons.
QGroupBox *AppointmentsPanel::buildEditGroup()
{
    auto *editGroup = new QGroupBox(tr("Add or Edit"), this);
    editGroup->setObjectName(QStringLiteral("GroupBox5"));
    QHBoxLayout *objectRow = buildPersonRow(editGroup);
    // The day and time pickers are wired inside makePickers, which is why only the place, the flag
    // and the content are bound here.
    const Pickers pickers = makePickers(editGroup, "dt71", "dt72");
    auto *placeEdit = new QLineEdit(editGroup);
    placeEdit->setObjectName(QStringLiteral("DBEdit74"));
    auto *alertCheck = new QCheckBox(tr("Alert"), editGroup);
    alertCheck->setObjectName(QStringLiteral("DBCheckBox1"));
    auto *contentEdit = new QPlainTextEdit(editGroup);
    contentEdit->setObjectName(QStringLiteral("DBMemo71"));
    contentEdit->setTabChangesFocus(true);
    auto *form = new QGridLayout(editGroup);
    form->addWidget(caption(tr("Object"), personEdit_, editGroup), 0, 0);
    form->addLayout(objectRow, 0, 1);
    form->addWidget(caption(tr("Date"), pickers.day, editGroup), 1, 0);
    form->addWidget(pickers.day, 1, 1);
    form->addWidget(caption(tr("Time"), pickers.time, editGroup), 2, 0);
    form->addWidget(pickers.time, 2, 1);
    form->addWidget(caption(tr("Address"), placeEdit, editGroup), 3, 0);
    form->addWidget(placeEdit, 3, 1);
    form->addWidget(alertCheck, 4, 1);
    form->addWidget(makeRepeatRow(editGroup), 5, 1);
    form->addWidget(caption(tr("Content"), contentEdit, editGroup), 6, 0, Qt::AlignTop);
    form->addWidget(contentEdit, 6, 1);
    form->addLayout(buildEditButtons(editGroup), 7, 0, 1, 2);
    binder()->bind(placeEdit, QStringLiteral("PLACE"));
    binder()->bind(alertCheck, QStringLiteral("ENABLE"));
    binder()->bind(contentEdit, QStringLiteral("CONTENT"));
    return editGroup;
}

QHBoxLayout *AppointmentsPanel::buildEditButtons(QWidget *editGroup)
{
    QPushButton *addButton = namedButton(tr("Add"), QStringLiteral("Button57"), editGroup);
    QPushButton *newButton = namedButton(tr("New"), QStringLiteral("Button58"), editGroup);
    QPushButton *deleteButton = namedButton(tr("Delete"), QStringLiteral("Button59"), editGroup);
    QPushButton *saveButton = namedButton(tr("Save"), QStringLiteral("Button60"), editGroup);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {addButton, newButton, deleteButton, saveButton})
        buttons->addWidget(b);
    connect(addButton, &QPushButton::clicked, this, &AppointmentsPanel::add);
    // "New" puts the current appointment in edit, as it always has.
    connect(newButton, &QPushButton::clicked, this, &AppointmentsPanel::edit);
    connect(deleteButton, &QPushButton::clicked, this, &AppointmentsPanel::remove);
    connect(saveButton, &QPushButton::clicked, this, &AppointmentsPanel::save);
    return buttons;
}

void AppointmentsPanel::refreshLookup()
{
    QStringList names;
    // When linkmanQuery is not active, names stays empty and the list below ends up cleared.
    guarded([&] {
        RecordQuery *q = data_->linkmanQuery;
        if (!q->isActive())
            return;
        const int c = q->fieldIndex(QStringLiteral("NAME"));
        for (int row = 0; row < q->recordCount(); ++row) {
            const QString name = q->valueAt(row, c).toString();
            // Empty names are skipped, so the list holds only names that can be picked.
            if (!name.isEmpty())
                names << name;
        }
    });
    // Blocks the box's signals while it is cleared, refilled and given its current index.
    QSignalBlocker b(personLookup_);
    personLookup_->clear();
    personLookup_->addItems(names);
    // Preselects the name already in the person field; findText returns -1 when that name is not
    // in the list, which leaves nothing selected.
    personLookup_->setCurrentIndex(personLookup_->findText(personEdit_->text()));
}

void AppointmentsPanel::lookupChosen(int index)
{
    // A negative index, meaning no item, changes nothing.
    if (index < 0)
        return;
    const QString name = personLookup_->itemText(index);
    // Writes the field through the query inside guarded, rather than writing into personEdit_.
    guarded([&] { query()->setText(QStringLiteral("LINKMAN"), name); });
}

void AppointmentsPanel::newRowDefaults()
{
    // Alert stays unticked unless the user ticks it.
    query()->setDefault(QStringLiteral("ENABLE"), false);
}

// An empty person blocks saving; the date, time, place and content may be empty.
bool AppointmentsPanel::requiredMissing() const { return personEdit_->text().isEmpty(); }

void AppointmentsPanel::searchConditions(QStringList &conditions, QVariantList &params) const
{
    // The person by prefix, taken literally.
    conditions << QStringLiteral("linkman like ? escape '\\'");
    // The typed text goes through likeLiteral to match the escape clause, and a trailing % makes
    // it a prefix match: "Li" finds "Li Lei" and "Lim". An empty field gives just "%", which
    // matches every non-null linkman.
    params << likeLiteral(personSearchEdit_->text()) + u'%';
}

void AppointmentsPanel::prior()
{
    // Moves the query's cursor inside guarded, the same as Next.
    guarded([this] { query()->prior(); });
}

void AppointmentsPanel::next()
{
    guarded([this] { query()->next(); });
}

} // namespace qm
