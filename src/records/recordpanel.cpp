/*
 * Builds one record panel from its kind's traits and turns its buttons into calls on the panel's
 * query. The constructor lays out the heading, the grid, the button row and the search bar. It
 * fills boxes_, ticks_ and pickers_ in the traits' order, so searchInput() lines up with what
 * buildSearch() expects. No query exists until setQuery() supplies one, and the navigation, search
 * and list operations all reach through query_. Add and Edit open the kind's dialog over the
 * query's current row. Print only emits printRequested, which the constructor itself answers with
 * the kind's report.
 */
#include "recordpanel.h"
#include "datetexts.h"
#include "dbgrid.h"
#include "error.h"
#include "namedbutton.h"
#include "panelheading.h"
#include "recorddialogs.h"
#include "recordquery.h"
#include "reportpreview.h"
#include "ui.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace qm {

namespace {
// The report that prints a panel's rows; website notes have none.
std::optional<ReportKind> reportOf(RecordKind kind)
{
    // Link maps to no report, so the print handler does nothing for it.
    switch (kind) {
    case RecordKind::Plan:
        return ReportKind::Plan;
    case RecordKind::Memo:
        return ReportKind::Memo;
    case RecordKind::Diary:
        return ReportKind::Diary;
    case RecordKind::Linkman:
        return ReportKind::Linkman;
    case RecordKind::Link:
        break;
    }
    return std::nullopt;
}
} // namespace

RecordPanel::RecordPanel(RecordKind kind, QWidget *parent) : QWidget(parent), kind_(kind)
{
    const RecordPanelTraits &traits = recordPanelTraits(kind);
    setObjectName(traits.panel);
    auto *layout = new QVBoxLayout(this);

    layout->addWidget(panelHeading(traits.heading, this));

    grid_ = new DBGrid(this);
    grid_->setObjectName(traits.grid);
    layout->addWidget(grid_, 1);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { edit(); });
    // The view reports double-clicks on cells only; on an empty list Edit starts a row.
    grid_->viewport()->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    const RecordButtons &names = traits.buttons;
    // print_ is assigned inside the list so the Print button can be disabled now and enabled
    // later. The buttons appear in the order of this list.
    for (QPushButton *b : {namedButton(tr("Prior"), names.prior, this, this, &RecordPanel::prior),
             namedButton(tr("Next"), names.next, this, this, &RecordPanel::next),
             namedButton(tr("Add"), names.add, this, this, &RecordPanel::add),
             namedButton(tr("Edit"), names.edit, this, this, &RecordPanel::edit),
             namedButton(tr("Delete"), names.remove, this, this, &RecordPanel::remove),
             print_ = namedButton(tr("Print"), names.print, this, this, &RecordPanel::print)})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    auto *bar = new QWidget(this);
    buildSearchBar(bar);
    layout->addWidget(bar);
    // Printing arrives with the reports; until something listens, the button says so.
    print_->setEnabled(false);
    print_->setToolTip(tr("Printing is not available yet"));
    // The panel's report over the rows its query holds.
    connect(this, &RecordPanel::printRequested, this, [this](RecordKind k) {
        if (const auto report = reportOf(k))
            guarded([&] { showReportPreview(*report, query_, this); });
    });
}

void RecordPanel::buildSearchBar(QWidget *bar)
{
    const RecordPanelTraits &traits = recordPanelTraits(kind_);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    for (const SearchBox &b : traits.searchBoxes) {
        row->addWidget(new QLabel(b.caption, bar));
        auto *box = new QLineEdit(bar);
        box->setObjectName(b.name);
        box->setMinimumWidth(100);
        // Pressing Return in any box runs the same search as Query.
        connect(box, &QLineEdit::returnPressed, this, &RecordPanel::search);
        row->addWidget(box, 1);
        boxes_ << box;
    }
    for (const SearchDate &d : traits.searchDates)
        row->addWidget(addPicker(bar, d.name, d.caption, d.ticked));
    row->addWidget(namedButton(tr("Query"), traits.buttons.query, bar, this, &RecordPanel::search));
    row->addWidget(namedButton(tr("All"), traits.buttons.all, bar, this, &RecordPanel::showAll));
    // A bar with only date pickers and buttons, such as the diary's, gets a stretch that keeps
    // them at the left. Text boxes already take the spare width through their stretch factor of 1.
    if (boxes_.isEmpty())
        row->addStretch();
}

QWidget *RecordPanel::addPicker(QWidget *bar, const QString &name, const QString &caption, bool ticked)
{
    // A date picker with a tick box: only a ticked date takes part in the search.
    auto *box = new QWidget(bar);
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    auto *tick = new QCheckBox(caption, box);
    // The tick box's name derives from the picker's, as SearchDate documents, so "dt1" gets
    // "dt1Check".
    tick->setObjectName(name + QStringLiteral("Check"));
    tick->setChecked(ticked);
    auto *picker = new QDateEdit(QDate::currentDate(), box);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(DateTexts::shortDateFormat());
    // Wide enough for a date whose day and month both have two digits, measured in the current
    // font and display format, plus a fixed margin.
    picker->setMinimumWidth(picker->fontMetrics().horizontalAdvance(DateTexts::showDate(QDate(2000, 12, 28))) + 48);
    l->addWidget(tick);
    l->addWidget(picker);
    ticks_ << tick;
    pickers_ << picker;
    return box;
}

void RecordPanel::setQuery(RecordQuery *query)
{
    query_ = query;
    // The grid shows this kind's columns over the given query. A later call moves both the grid
    // and the panel to another query.
    grid_->setDataSource(query, recordPanelTraits(kind_).columns);
}

void RecordPanel::setSearchDates(const QDate &date)
{
    for (QDateEdit *p : std::as_const(pickers_)) {
        QSignalBlocker b(p);
        p->setDate(date);
    }
}

SearchInput RecordPanel::searchInput() const
{
    SearchInput in;
    for (QLineEdit *b : boxes_)
        in.texts << b->text();
    for (QCheckBox *t : ticks_)
        in.ticked << t->isChecked();
    for (QDateEdit *p : pickers_)
        in.dates << p->date();
    return in;
}

void RecordPanel::prior()
{
    guarded([this] { query_->prior(); });
}

void RecordPanel::next()
{
    guarded([this] { query_->next(); });
}

void RecordPanel::runDialog(bool adding)
{
    const RecordPanelTraits &traits = recordPanelTraits(kind_);
    // Without a query there is no row to put a dialog on, so Add and Edit do nothing.
    if (!query_)
        return;
    guarded([&] {
        // Appending comes first, so by the time the dialog exists, the query already sits on the
        // new, empty row.
        if (adding)
            query_->append();
        // The dialog is parented to the top-level window and deleted when this block ends, after
        // exec() returns.
        std::unique_ptr<RecordDialog> dialog(makeRecordDialog(kind_, query_, window()));
        if (adding) {
            // Defaults only propose values: a new plan gets today's text in FROMDATE and TODATE,
            // which the user may overwrite.
            for (const QString &column : traits.startsToday)
                query_->setDefault(column, DateTexts::dateToText(QDate::currentDate()));
        } else {
            dialog->setWindowTitle(traits.editCaption);
            query_->edit(); // on an empty list this starts a new row
        }
        dialog->exec();
    });
}

void RecordPanel::add() { runDialog(true); }
void RecordPanel::edit() { runDialog(false); }

void RecordPanel::remove()
{
    // A missing query, an inactive one and an empty result all report "No records!" before any
    // confirmation is asked.
    if (!query_ || !query_->isActive() || query_->isEmpty()) {
        showMessage(tr("No records!"));
        return;
    }
    if (!confirmDelete(tr("Are you sure\uFF1F")))
        return;
    guarded([this] { query_->remove(); });
}

void RecordPanel::search()
{
    const SearchSql search = buildSearch(kind_, searchInput());
    // A message means buildSearch refused to build a search, as it does for the diary when a date
    // is unticked; nothing is requeried.
    if (!search.message.isEmpty()) {
        showMessage(search.message);
        return;
    }
    // The row being typed is stored first (a requery would drop it); when the database
    // refuses it, its error is shown and the search does not run.
    guarded([&] {
        query_->settle();
        query_->requery(search.sql, search.params);
    });
}

void RecordPanel::showAll()
{
    guarded([this] {
        // Settling first keeps a row being typed from being lost by the requery, as in search().
        query_->settle();
        query_->requery(listAllSql(kind_));
    });
}

bool RecordPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *e = static_cast<QMouseEvent *>(event);
        // Only a left double-click on a grid with zero rows is handled here, and the event is then
        // consumed. On a filled grid, the view's own doubleClicked signal opens Edit instead.
        if (e->button() == Qt::LeftButton && query_ && grid_->model() && grid_->model()->rowCount() == 0) {
            edit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RecordPanel::print() { Q_EMIT printRequested(kind_); }

void RecordPanel::connectNotify(const QMetaMethod &signal)
{
    // Qt calls this for each new connection. One to printRequested enables Print and clears its
    // tooltip, and nothing in this class disables it again.
    if (signal == QMetaMethod::fromSignal(&RecordPanel::printRequested)) {
        print_->setEnabled(true);
        print_->setToolTip(QString());
    }
    QWidget::connectNotify(signal);
}

} // namespace qm
