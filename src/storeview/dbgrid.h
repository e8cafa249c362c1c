#pragma once
// The grid the screens show a query in (the window side of the store).
#include "recordgridmodel.h"

#include <QPointer>
#include <QTableView>

namespace qm {

// A grid on a query: a RecordGridModel, with the grid's current row and the query's
// current row kept the same both ways. Column widths and pick lists come from the
// columns. Typing (or F2, or a click on the current cell) edits in place; Esc outside a
// cell editor drops the row's pending change. A double-click is left to the screen.
// A grid that has not been shown yet does not read its query: hidden panels cost nothing
// at start-up. The query's failures are shown in the error box unless its owner handles
// them already (showQueryErrors).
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
