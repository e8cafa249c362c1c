#pragma once
// What the alerts and the appointments panels share: rows that carry a day and a time,
// kept in place over one query. A row is added, edited, deleted and saved on the panel
// itself; the pickers show the current row's moment; the list is searched by a day.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QTimeEdit;

namespace qm {

class Database;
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
    // "Repeat…": the repeat dialog for the current row. A new row takes its rule when saved.
    void editRepeat();

protected:
    // The panel's own texts: its table and the messages its buttons give.
    struct Texts {
        QString table;
        QString noRows; // "Delete" on an empty list
        QString confirmDelete;
        QString requiredMissing; // "Save" while the required box is empty
    };
    TimedRowsPanel(Database *db, RecordQuery *query, Texts texts, QWidget *parent);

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
    // The row's repeat in words with the "Repeat…" button, in host; called once.
    QWidget *makeRepeatRow(QWidget *host);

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
    struct Rule {
        QString rrule, exdates;
    };
    // The current row's rule: the one chosen for a new row, else the stored one.
    Rule currentRule();
    void showRepeat();
    // Stores the rule chosen for a row just posted as new.
    void storeRule(const std::optional<Rule> &rule);

    Database *db_;
    RecordQuery *query_;
    Texts texts_;
    QDateEdit *day_ = nullptr;
    QTimeEdit *time_ = nullptr;
    QLabel *repeatWords_ = nullptr;
    std::optional<Rule> pendingRule_; // chosen for the new row, stored when it is saved
    FieldBinder *binder_ = nullptr;
    DayTimePickers *pickers_ = nullptr;
    QDateEdit *searchDate_ = nullptr;
    QCheckBox *searchByDate_ = nullptr;
};

} // namespace qm
