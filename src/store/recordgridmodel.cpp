/*
 * Shows a RecordQuery as a flat table model and writes cell edits back into it. The constructor
 * ties the query's reset, insert, remove and row-change signals to the model's matching begin/end
 * calls, so the view's rows follow the query's snapshot. resetting_ keeps those reset calls in
 * pairs and makes counts and data empty in between. Model columns map to query columns by field
 * name, or one to one when no columns are given, and pick lists turn stored values into shown
 * texts in data and back again in setData.
 */
#include "recordgridmodel.h"
#include "error.h"
#include "recordquery.h"

namespace qm {

// The first choice whose stored value matches wins; with the choice ("M", "Male"), "M" gives
// "Male" and "X" gives "X".
QString shownChoice(const QList<Choice> &choices, const QString &stored)
{
    for (const Choice &c : choices)
        if (c.stored == stored)
            return c.shown;
    return stored;
}

QString storedChoice(const QList<Choice> &choices, const QString &shown)
{
    for (const Choice &c : choices)
        if (c.shown == shown)
            return c.stored;
    return shown;
}

RecordGridModel::RecordGridModel(RecordQuery *query, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), query_(query), columns_(std::move(columns))
{
    connect(query_, &RecordQuery::aboutToReset, this, [this] {
        // The flag keeps begin and end in pairs: a second aboutToReset before its reset opens no
        // second model reset.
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
    // The query's single-row and range inserts map directly onto insert calls on the root parent.
    connect(query_, &RecordQuery::aboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(query_, &RecordQuery::rowInserted, this, [this](int) { endInsertRows(); });
    connect(query_, &RecordQuery::aboutToInsertRows, this,
        [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(query_, &RecordQuery::rowsInserted, this, [this](int, int) { endInsertRows(); });
    connect(query_, &RecordQuery::aboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(query_, &RecordQuery::rowRemoved, this, [this](int) { endRemoveRows(); });
    connect(query_, &RecordQuery::rowChanged, this, [this](int row) {
        // A rowChanged for -1 or for a row the model does not count is ignored.
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int RecordGridModel::queryColumn(int modelColumn) const
{
    // With no configured columns, the model column is the query column.
    if (columns_.isEmpty())
        return modelColumn;
    if (modelColumn < 0 || modelColumn >= columns_.size())
        return -1;
    // An unknown field gives -1, which data and setData treat as no cell.
    return query_->fieldIndex(columns_[modelColumn].field);
}

const QList<Choice> &RecordGridModel::pickList(int modelColumn) const
{
    // The static empty list lets a reference be returned for any column that has no pick list.
    static const QList<Choice> none;
    return modelColumn >= 0 && modelColumn < columns_.size() ? columns_[modelColumn].pickList : none;
}

int RecordGridModel::rowCount(const QModelIndex &parent) const
{
    // While a reset is under way, the model reports no rows, so views never read a half-built
    // query.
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
    // Configured columns give a fixed count; otherwise it is the query's fields, or zero during a
    // reset.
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
        // Display and edit share the shown text, so an editor starts with what the cell shows.
        return shownChoice(pickList(index.column()), query_->displayAt(index.row(), col));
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
    const QString text = storedChoice(pickList(index.column()), value.toString());
    // The text, mapped back to its stored form, is compared with the query's display of the cell.
    if (text == query_->displayAt(index.row(), col))
        return false; // leaving a cell unchanged does not start an edit
    try {
        // moveTo settles any other pending row first; an Error from that or from setDisplayText
        // goes to the query's error handler, and the edit is refused.
        query_->moveTo(index.row());
        query_->setDisplayText(query_->fieldName(col), text);
        return true;
    } catch (const Error &e) {
        query_->reportError(e.message());
        return false;
    }
}

} // namespace qm
