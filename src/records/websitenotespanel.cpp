/*
 * Builds the website-notes panel, which edits its rows in place instead of through a dialog. A
 * read-only grid and three line boxes follow the same query: the FieldBinder ties the boxes to the
 * NAME, LINK and KIND of the current row, so Prior and Next change what the boxes show. Add or
 * Edit puts the row into insert or edit state, the boxes take the typing, and Save checks the row
 * and posts it. A double-click asks, through openRequested, for the current note's URL to be
 * opened.
 */
#include "websitenotespanel.h"
#include "dbgrid.h"
#include "error.h"
#include "fieldbinder.h"
#include "namedbutton.h"
#include "panelheading.h"
#include "recordkinds.h"
#include "recordquery.h"
#include "ui.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// This panel reads its traits row and search rules under the Link kind.
constexpr RecordKind kNotes = RecordKind::Link;

} // namespace

WebsiteNotesPanel::WebsiteNotesPanel(RecordQuery *query, QWidget *parent)
    : QWidget(parent), query_(query), binder_(new FieldBinder(query, this))
{
    const RecordPanelTraits &traits = recordPanelTraits(kNotes);
    setObjectName(traits.panel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panelHeading(traits.heading, this));

    grid_ = new DBGrid(this);
    grid_->setObjectName(traits.grid);
    // Cells cannot be edited in the grid: all typing goes through the bound boxes below it.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setDataSource(query, traits.columns);
    connect(grid_, &QAbstractItemView::doubleClicked, this, &WebsiteNotesPanel::openCurrent);
    layout->addWidget(grid_, 1);

    auto *row = new QHBoxLayout;
    auto *searchBox = new QGroupBox(tr("Query"), this);
    searchBox->setObjectName(QStringLiteral("GroupBox3"));
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->addWidget(new QLabel(tr("Keyword"), searchBox));
    keyword_ = new QLineEdit(searchBox);
    keyword_->setObjectName(QStringLiteral("Edit81"));
    connect(keyword_, &QLineEdit::returnPressed, this, &WebsiteNotesPanel::search);
    searchRow->addWidget(keyword_, 1);
    searchRow->addWidget(namedButton(tr("Query"), traits.buttons.query, searchBox, this, &WebsiteNotesPanel::search));
    searchRow->addWidget(namedButton(tr("All"), traits.buttons.all, searchBox, this, &WebsiteNotesPanel::listAll));
    searchRow->addWidget(namedButton(tr("Prior"), traits.buttons.prior, searchBox, this, &WebsiteNotesPanel::prior));
    searchRow->addWidget(namedButton(tr("Next"), traits.buttons.next, searchBox, this, &WebsiteNotesPanel::next));
    row->addWidget(searchBox, 1);

    auto *editBox = new QGroupBox(tr("Add or Edit"), this);
    editBox->setObjectName(QStringLiteral("GroupBox2"));
    auto *editColumn = new QVBoxLayout(editBox);
    auto *form = new QFormLayout;
    // QT_TR_NOOP only marks the captions for translation; tr() in addRow translates them at run
    // time.
    const struct {
        const char *caption, *name, *column;
    } boxes[] = {{QT_TR_NOOP("Name"), "DBEdit81", "NAME"}, {QT_TR_NOOP("URL"), "DBEdit82", "LINK"},
        {QT_TR_NOOP("Kind"), "DBEdit83", "KIND"}};
    for (const auto &b : boxes) {
        auto *edit = new QLineEdit(editBox);
        edit->setObjectName(QLatin1String(b.name));
        binder_->bind(edit, QLatin1String(b.column));
        form->addRow(tr(b.caption), edit);
    }
    editColumn->addLayout(form);
    auto *editButtons = new QHBoxLayout;
    editButtons->addWidget(namedButton(tr("Add"), traits.buttons.add, editBox, this, &WebsiteNotesPanel::add));
    editButtons->addWidget(namedButton(tr("Edit"), traits.buttons.edit, editBox, this, &WebsiteNotesPanel::edit));
    editButtons->addWidget(namedButton(tr("Delete"), traits.buttons.remove, editBox, this, &WebsiteNotesPanel::remove));
    // Save's button name is fixed here because the traits carry no save button.
    editButtons->addWidget(
        namedButton(tr("Save"), QStringLiteral("Button66"), editBox, this, &WebsiteNotesPanel::save));
    editColumn->addLayout(editButtons);
    row->addWidget(editBox, 1);
    layout->addLayout(row);
}

void WebsiteNotesPanel::search()
{
    SearchInput input;
    input.texts << keyword_->text();
    // Link has no date range, so buildSearch returns no message here. An empty keyword still adds
    // a kind condition.
    const SearchSql s = buildSearch(kNotes, input);
    guarded([&] { query_->requery(s.sql, s.params); });
}

void WebsiteNotesPanel::listAll()
{
    guarded([this] { query_->requery(listAllSql(kNotes)); });
}

void WebsiteNotesPanel::prior()
{
    guarded([this] { query_->prior(); });
}

void WebsiteNotesPanel::next()
{
    guarded([this] { query_->next(); });
}

void WebsiteNotesPanel::add()
{
    guarded([this] {
        query_->append();
        // Proposed, not typed: an untouched new note is still dropped when left.
        query_->setDefault(QStringLiteral("KIND"), QStringLiteral("Other"));
        // Refreshing after the append and the default makes the boxes show the new row with its
        // proposed kind.
        binder_->refresh();
    });
}

void WebsiteNotesPanel::edit()
{
    guarded([this] { query_->edit(); });
}

void WebsiteNotesPanel::remove()
{
    if (!query_->isActive() || query_->isEmpty()) {
        showMessage(tr("No record!"));
        return;
    }
    if (!confirmDelete(tr("Are you sure\uFF1F")))
        return;
    guarded([this] { query_->remove(); });
}

void WebsiteNotesPanel::save()
{
    guarded([this] {
        const QString failed = firstFailedCheck(kNotes, [this](const QString &column) {
            // An empty list in browse state has no row to read, so every column counts as empty
            // and the first required check, the website name, fails.
            return query_->isEmpty() && query_->state() == RecordQuery::Browse ? QString() : query_->text(column);
        });
        if (!failed.isEmpty()) {
            showMessage(failed);
            return;
        }
        if (query_->state() == RecordQuery::Browse)
            query_->edit(); // saved unchanged, as the boxes show it
        query_->post();
    });
}

void WebsiteNotesPanel::openCurrent()
{
    QString link;
    // An empty list gives an empty link, and the signal is still emitted, with an empty URL.
    // fromUserInput adds a scheme to text such as a bare host name.
    guarded([&] { link = query_->isEmpty() ? QString() : query_->text(QStringLiteral("LINK")); });
    Q_EMIT openRequested(QUrl::fromUserInput(link.trimmed()));
}

} // namespace qm
