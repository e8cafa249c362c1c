#pragma once
// A table model over a RecordQuery: one row per record, the chosen columns with their
// titles. Editing a cell moves the query to that row (settling any other pending row)
// and puts the value into the pending row; the query then holds it until a move,
// post or close. The pending values show in the grid as they are typed.
#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

namespace qm {

class RecordQuery;

struct GridColumn {
    QString field; // column of the query, any case
    QString title; // header text
    int width = 0; // pixels; 0 leaves the view's default
    QStringList pickList = {}; // offered in a drop-down while editing; any text may be typed
};

class RecordGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Without columns, every column of the query shows under its own name.
    explicit RecordGridModel(RecordQuery *query, QList<GridColumn> columns = {}, QObject *parent = nullptr);

    RecordQuery *query() const { return query_; }
    const QList<GridColumn> &columns() const { return columns_; }
    int queryColumn(int modelColumn) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // Rows are read as the view scrolls to them.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    RecordQuery *query_;
    QList<GridColumn> columns_;
    bool resetting_ = false;
};

// A grid on a query: the model above, with the grid's current row and the query's
// current row kept the same both ways. Column widths and pick lists come from the
// columns. Typing (or F2, or a click on the current cell) edits in place; Esc outside a
// cell editor drops the row's pending change. A double-click is left to the screen.
// A grid that has not been shown yet does not read its query: hidden panels cost nothing
// at start-up.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    void setDataSource(RecordQuery *query, const QList<GridColumn> &columns = {});
    RecordGridModel *gridModel() const { return model_; }
    // The query rows of the selected grid rows, for deleting a selection.
    QList<int> selectedRecordRows() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followQuery(int row);
    void followGrid(const QModelIndex &current, const QModelIndex &previous);
    void attachModel();

    QPointer<RecordQuery> query_;
    QList<GridColumn> columns_;
    RecordGridModel *model_ = nullptr;
    bool syncing_ = false;
};

} // namespace qm
