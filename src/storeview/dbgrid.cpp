/*
 * Shows a RecordQuery in a table view through a RecordGridModel that is built only when the grid
 * is visible: either at once in setDataSource or at the next show event. Once the model is
 * attached, followQuery moves the grid's current row to the query's record, and followGrid moves
 * the query to the grid's row. syncing_ keeps each of these from re-entering the other, and a move
 * the query refuses snaps the grid back. Esc cancels a pending change, and typing into an empty
 * grid starts a row. Columns with a pick list get an editable combo box delegate.
 */
#include "dbgrid.h"
#include "queryerrors.h"
#include "recordquery.h"
#include "ui.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace qm {

namespace {

// An editable drop-down of proposed values for one column.
class PickListDelegate : public QStyledItemDelegate {
public:
    // Only the shown text of each choice is kept, so the editor offers and stores shown texts.
    PickListDelegate(const QList<Choice> &choices, QObject *parent) : QStyledItemDelegate(parent)
    {
        for (const Choice &c : choices)
            items_.append(c.shown);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        // Editable, so a value outside the list can be typed as well.
        box->setEditable(true);
        box->addItems(items_);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Sets the edit text even when the value is not among the items.
        static_cast<QComboBox *>(editor)->setEditText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }

private:
    QStringList items_;
};

} // namespace

DBGrid::DBGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // AnyKeyPressed lets plain typing open the editor; SelectedClicked lets a click on the
    // already-selected cell open it.
    setEditTriggers(
        QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Rows are fixed at the font's height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    setWordWrap(false);
}

void DBGrid::setDataSource(RecordQuery *query, const QList<GridColumn> &columns)
{
    // Drops every connection from the old query to this grid, so its signals cannot drive the new
    // model. query_ is a QPointer, so a deleted query reads as null here.
    if (query_)
        disconnect(query_, nullptr, this, nullptr);
    // Detaches the model before deleting it, so the view never holds a deleted model.
    setModel(nullptr);
    delete model_;
    model_ = nullptr;
    query_ = query;
    columns_ = columns;
    showQueryErrors(query);
    // A hidden grid leaves the model to showEvent.
    if (isVisible())
        attachModel();
}

void DBGrid::showEvent(QShowEvent *event)
{
    // Attaches only once; later shows find model_ already set.
    if (!model_ && query_)
        attachModel();
    QTableView::showEvent(event);
}

void DBGrid::attachModel()
{
    model_ = new RecordGridModel(query_, columns_, this);
    setModel(model_);
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].width > 0)
            setColumnWidth(i, columns_[i].width);
        if (!columns_[i].pickList.isEmpty())
            setItemDelegateForColumn(i, new PickListDelegate(columns_[i].pickList, this));
    }
    // setModel makes a new selection model, so this connection must follow setModel.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DBGrid::followGrid);
    connect(query_, &RecordQuery::currentChanged, this, &DBGrid::followQuery);
    connect(query_, &RecordQuery::reset, this, [this] { followQuery(query_->recNo()); });
    followQuery(query_->recNo());
}

void DBGrid::followQuery(int row)
{
    // setCurrentIndex emits currentRowChanged; syncing_ makes followGrid ignore that signal.
    if (syncing_ || !model_)
        return;
    syncing_ = true;
    // A negative row means the query has no current record, so the grid keeps no current index.
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
    } else if (currentIndex().row() != row) {
        // The column is kept. For example, a current cell at row 2, column 3 becomes row 5, column
        // 3 when the query moves to row 5.
        const int col = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex idx = model_->index(row, col);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    }
    syncing_ = false;
}

void DBGrid::followGrid(const QModelIndex &current, const QModelIndex &)
{
    if (syncing_ || !query_ || !current.isValid())
        return;
    syncing_ = true;
    // While moveTo runs, the query's currentChanged signals cannot reach followQuery. Afterwards,
    // a failed or diverted move is corrected explicitly.
    const bool moved = guarded([&] { query_->moveTo(current.row()); });
    syncing_ = false;
    if (!moved || query_->recNo() != current.row())
        followQuery(query_->recNo()); // the query refused to leave its row (a failed post)
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    // Inside a cell editor, Esc belongs to the editor; a query in Browse has nothing to cancel.
    if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState && query_
        && query_->state() != RecordQuery::Browse) {
        query_->cancel();
        event->accept();
        return;
    }
    // Typing into an empty grid starts a row, as typing into a cell edits one.
    if (query_ && query_->isActive() && model_ && model_->rowCount() == 0 && state() != QAbstractItemView::EditingState
        && !event->text().isEmpty() && event->text().at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        // edit runs before the key reaches QTableView, so the same key then goes on to open the
        // cell editor.
        guarded([this] { query_->edit(); });
    }
    QTableView::keyPressEvent(event);
}

QList<int> DBGrid::selectedRecordRows() const
{
    // The grid's row numbers are used as the query's rows, as followGrid does with moveTo.
    QList<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows << i.row();
    return rows;
}

} // namespace qm
