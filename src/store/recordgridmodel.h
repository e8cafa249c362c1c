#pragma once
// A table model over a RecordQuery: one row per record, the chosen columns with their
// titles. Editing a cell moves the query to that row (settling any other pending row)
// and puts the value into the pending row; the query then holds it until a move,
// post or close. The pending values show in the grid as they are typed. A typed text
// the query refuses goes to the query's error handler. The grid itself is DBGrid
// (dbgrid.h, on the window side).
#include <QAbstractTableModel>
#include <QStringList>

namespace qm {

class RecordQuery;

// One entry of a pick list: the value stored, and the text the user reads for it (stored
// values are data and stay the same under every interface language).
struct Choice {
    QString stored;
    QString shown;
};

// The text shown for a stored value: its choice's, or the value itself.
QString shownChoice(const QList<Choice> &choices, const QString &stored);
// The value stored for a text picked or typed: the choice that shows it, or the text itself.
QString storedChoice(const QList<Choice> &choices, const QString &shown);

struct GridColumn {
    QString field; // column of the query, any case
    QString title; // header text
    int width = 0; // pixels; 0 leaves the view's default
    QList<Choice> pickList = {}; // offered in a drop-down while editing; any text may be typed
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
    const QList<Choice> &pickList(int modelColumn) const;

    RecordQuery *query_;
    QList<GridColumn> columns_;
    bool resetting_ = false;
};

} // namespace qm
