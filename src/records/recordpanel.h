#pragma once
// A record panel: a grid over the panel's query, "Prior", "Next", "Add", "Edit",
// "Delete", "Print", and a search bar with "Query" and "All". One class for the four
// panels; what differs between them comes from recordPanelTraits().
#include "recordkinds.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace qm {

class DBGrid;
class RecordQuery;

class RecordPanel : public QWidget {
    Q_OBJECT
public:
    RecordPanel(RecordKind kind, QWidget *parent = nullptr);

    void setQuery(RecordQuery *query);
    RecordQuery *query() const { return query_; }
    RecordKind kind() const { return kind_; }
    DBGrid *grid() const { return grid_; }
    // Sets every date picker of the search bar (without raising change handlers).
    void setSearchDates(const QDate &date);

    // The operations of the panel's buttons.
    void prior();
    void next();
    void add();
    void edit();
    void remove();
    void search();
    void showAll();
    void print();

    // What the search bar holds now.
    SearchInput searchInput() const;

protected:
    void connectNotify(const QMetaMethod &signal) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // "Print" over the rows the query holds; the reports connect here.
    void printRequested(qm::RecordKind kind);

private:
    void buildSearchBar(QWidget *bar);
    QWidget *addPicker(QWidget *bar, const QString &name, const QString &caption, bool ticked);
    void runDialog(bool adding);

    RecordKind kind_;
    RecordQuery *query_ = nullptr;
    DBGrid *grid_;
    QList<QLineEdit *> boxes_;
    QList<QCheckBox *> ticks_;
    QList<QDateEdit *> pickers_;
    QPushButton *print_ = nullptr;
};

} // namespace qm
