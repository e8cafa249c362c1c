#pragma once
// What the alerts and the appointments panels share: rows that carry a day and a time,
// kept in place over one query. A row is added, edited, deleted and saved on the panel
// itself; the pickers show the current row's moment; the list is searched by a day.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QTimeEdit;

namespace qm {

class DayTimePickers;
class FieldBinder;
class RecordQuery;

class TimedRowsPanel : public QWidget {
    Q_OBJECT
public:
    // The menu button shows the panel: the pickers take the current row's moment, or
    // today and now.
    void openFromMenu();

public Q_SLOTS:
    void add();
    void edit();
    void remove();
    void save();
    void search();
    void showAll();

protected:
    // The panel's own texts: its table and the messages its buttons give.
    struct Texts {
        QString table;
        QString noRows; // "Delete" on an empty list
        QString confirmDelete;
        QString requiredMissing; // "Save" while the required box is empty
    };
    TimedRowsPanel(RecordQuery *query, Texts texts, QWidget *parent);

    // The pickers of the row's day and time (today and now until a row is shown), in host;
    // called once.
    struct Pickers {
        QDateEdit *day;
        QTimeEdit *time;
    };
    Pickers makePickers(QWidget *host, const char *dayName, const char *timeName);
    // The day search: the picker and its tick box ("search by this date"), ticked
    // whenever the day changes.
    QDateEdit *makeDateSearch(const char *pickerName, const char *checkName);
    QCheckBox *searchByDate() const { return searchByDate_; }

    // Whether the box a row cannot be saved without is empty.
    virtual bool requiredMissing() const = 0;
    // Conditions of the search besides the day (and their parameters).
    virtual void searchConditions(QStringList &conditions, QVariantList &params) const;
    // What a new row starts with besides its moment.
    virtual void newRowDefaults() { }

    RecordQuery *query() const { return query_; }
    FieldBinder *binder() const { return binder_; }
    // A new row is read back once saved (its defaults come from the database).
    bool rereadNewRows_ = false;

    static QLabel *caption(const QString &text, QWidget *buddy, QWidget *parent);

private:
    static QDateEdit *dayPicker(const char *name, QWidget *parent);

    RecordQuery *query_;
    Texts texts_;
    FieldBinder *binder_ = nullptr;
    DayTimePickers *pickers_ = nullptr;
    QDateEdit *searchDate_ = nullptr;
    QCheckBox *searchByDate_ = nullptr;
};

} // namespace qm
