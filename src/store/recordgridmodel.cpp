#include "recordgridmodel.h"
#include "error.h"
#include "recordquery.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace qm {

RecordGridModel::RecordGridModel(RecordQuery *query, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), query_(query), columns_(std::move(columns))
{
    connect(query_, &RecordQuery::aboutToReset, this, [this] {
        if (!resetting_) {
            resetting_ = true;
            beginResetModel();
        }
    });
    connect(query_, &RecordQuery::reset, this, [this] {
        if (resetting_) {
            resetting_ = false;
            endResetModel();
        }
    });
    connect(query_, &RecordQuery::aboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(query_, &RecordQuery::rowInserted, this, [this](int) { endInsertRows(); });
    connect(query_, &RecordQuery::aboutToInsertRows, this,
        [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(query_, &RecordQuery::rowsInserted, this, [this](int, int) { endInsertRows(); });
    connect(query_, &RecordQuery::aboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(query_, &RecordQuery::rowRemoved, this, [this](int) { endRemoveRows(); });
    connect(query_, &RecordQuery::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int RecordGridModel::queryColumn(int modelColumn) const
{
    if (columns_.isEmpty())
        return modelColumn;
    if (modelColumn < 0 || modelColumn >= columns_.size())
        return -1;
    return query_->fieldIndex(columns_[modelColumn].field);
}

int RecordGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || resetting_ ? 0 : query_->fetchedCount();
}

bool RecordGridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !resetting_ && query_->canFetchMore();
}

void RecordGridModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        query_->fetchMore();
}

int RecordGridModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return columns_.isEmpty() ? (resetting_ ? 0 : query_->fieldCount()) : int(columns_.size());
}

QVariant RecordGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || resetting_)
        return {};
    const int col = queryColumn(index.column());
    if (col < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return query_->displayAt(index.row(), col);
    default:
        return {};
    }
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return {};
    if (!columns_.isEmpty())
        return section < columns_.size() ? QVariant(columns_[section].title) : QVariant();
    return query_->fieldName(section);
}

Qt::ItemFlags RecordGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool RecordGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int col = queryColumn(index.column());
    if (col < 0)
        return false;
    const QString text = value.toString();
    if (text == query_->displayAt(index.row(), col))
        return false; // leaving a cell unchanged does not start an edit
    return guarded([&] {
        query_->moveTo(index.row());
        query_->setDisplayText(query_->fieldName(col), text);
    });
}

// --- DBGrid -------------------------------------------------------------------------

namespace {

// An editable drop-down of proposed values for one column.
class PickListDelegate : public QStyledItemDelegate {
public:
    PickListDelegate(QStringList items, QObject *parent) : QStyledItemDelegate(parent), items_(std::move(items)) { }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(items_);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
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
    setEditTriggers(
        QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    setWordWrap(false);
}

void DBGrid::setDataSource(RecordQuery *query, const QList<GridColumn> &columns)
{
    if (query_)
        disconnect(query_, nullptr, this, nullptr);
    setModel(nullptr);
    delete model_;
    model_ = nullptr;
    query_ = query;
    columns_ = columns;
    if (isVisible())
        attachModel();
}

void DBGrid::showEvent(QShowEvent *event)
{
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
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DBGrid::followGrid);
    connect(query_, &RecordQuery::currentChanged, this, &DBGrid::followQuery);
    connect(query_, &RecordQuery::reset, this, [this] { followQuery(query_->recNo()); });
    followQuery(query_->recNo());
}

void DBGrid::followQuery(int row)
{
    if (syncing_ || !model_)
        return;
    syncing_ = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
    } else if (currentIndex().row() != row) {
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
    const bool moved = guarded([&] { query_->moveTo(current.row()); });
    syncing_ = false;
    if (!moved || query_->recNo() != current.row())
        followQuery(query_->recNo()); // the query refused to leave its row (a failed post)
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState && query_
        && query_->state() != RecordQuery::Browse) {
        query_->cancel();
        event->accept();
        return;
    }
    // Typing into an empty grid starts a row, as typing into a cell edits one.
    if (query_ && query_->isActive() && model_ && model_->rowCount() == 0 && state() != QAbstractItemView::EditingState
        && !event->text().isEmpty() && event->text().at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        guarded([this] { query_->edit(); });
    }
    QTableView::keyPressEvent(event);
}

QList<int> DBGrid::selectedRecordRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows << i.row();
    return rows;
}

} // namespace qm
