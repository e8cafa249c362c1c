#pragma once
// RecordQuery: the one way the screens read and write records. Its snapshot of rows is
// kept in recordquery.cpp, its edit state machine in recordediting.cpp.
//
// A query holds an SQL text with its bound values, a static snapshot of the rows it
// selected (each row addressed by SQLite's rowid), a current row and a state:
//
//   Inactive  closed; nothing to read
//   Browse    open, the current row as stored
//   Insert    a new row is pending at the end (it becomes current on append)
//   Edit      the current row has pending values not yet written
//
// Operation      | Browse                          | Insert / Edit
// ---------------+---------------------------------+------------------------------------
// append         | new empty row at the end        | settle, then append
// edit           | -> Edit (empty query -> Insert) | stays
// setValue etc.  | -> Edit first (empty -> Insert) | sets the value
// post           | error: nothing to post          | INSERT / UPDATE by rowid -> Browse
// cancel         | nothing                         | drop the new row / restore -> Browse
// remove         | DELETE the current row          | Insert: cancel; Edit: DELETE
// first..last    | move                            | settle, then move
// close, requery | -                               | the pending row is dropped
//
// "Settle" is the one rule for leaving a pending row: one with a changed column is
// posted, an unchanged one is dropped. A post the database refuses throws qm::Error and
// leaves the row pending in its state; a move that needed that post does not happen.
//
// Every search binds the user's text as a value: requery("... where name like ?",
// {"%" + text + "%"}). The text and its values stay in force for reopen() and refresh().
//
// Column names are matched without regard to case. Date and time columns (declared DATE
// or DATETIME, and the TEXT columns of datecolumns.h) store ISO texts and are shown in
// the locale's short date and long time formats; a typed text that is no date or time is
// refused, and a post writes every date or time text as ISO or refuses the row. BOOLEAN
// columns hold true/false and show as "True"/"False".
//
// Errors (SQL the engine rejects, a date text cdate() cannot read, a closed query) are
// thrown as qm::Error with the engine's own message. Where no caller can catch one
// (rows read when a view asks for them, a grid's refused cell) it goes to the query's
// error handler, which the window side sets to show it; the query never shows anything.
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <vector>

namespace qm {

class Database;

class RecordQuery : public QObject {
    Q_OBJECT
public:
    enum State { Inactive, Browse, Insert, Edit };
    enum class ColumnKind { Text, Date, DateTime, Boolean, Number, Time };

    RecordQuery(Database *db, const QString &name, QObject *parent = nullptr);
    ~RecordQuery() override;

    // --- The SQL text in force.
    void setSql(const QString &sql, const QVariantList &params = {});
    const QString &sql() const { return sql_; }
    const QVariantList &params() const { return params_; }
    // The table that rows are written to (the first name after "from").
    QString tableName() const { return table_; }

    // Runs the text in force; on error the query stays closed. Deferred opening checks
    // the text at once but reads the rows only when they are first needed (start-up
    // opens every query this way so that a large table costs nothing until shown).
    enum OpenMode { Eager, Deferred };
    void open(OpenMode mode = Eager);
    void close(); // drops a pending row
    void requery(const QString &sql, const QVariantList &params = {}); // close, set, open
    void reopen(); // close and open with the text in force
    // As reopen(), but a pending row survives: a new row is appended again and an edited
    // row (if still there) is put back into editing, with its pending values and flags.
    void reopenKeepingPending();
    // Runs a statement that returns no rows; afterwards the query is closed. The select
    // text in force is kept, so a later reopen() does not run the statement again.
    void execSql(const QString &sql, const QVariantList &params = {});
    bool isActive() const { return state_ != Inactive; }
    // False while a deferred query has not read its rows yet.
    bool isLoaded() const { return loaded_; }

    // --- Rows and moving. Row numbers start at 0; recNo() is -1 on an empty query.
    // A text of the form "select * from <table> [where ...]" reads its rows a page at a
    // time, in rowid order: opening reads the first screenful, and the rest is read as
    // the grid scrolls to it (fetchMore) or as anything moves to it. recordCount() reads
    // to the end; fetchedCount() is what has been read so far.
    //
    // Asking about rows reads them: a deferred query reads its first page when anything
    // first asks (and tells its watchers), recordCount() and rowidAt() read on to the row
    // they need, and a value of a paged text reads the page around its row. So these are
    // not const; only the text, the columns and the state can be asked of a const query.
    int recordCount();
    int fetchedCount() { return int(readRowids().size()); }
    bool canFetchMore();
    void fetchMore(); // reads the next page (each one larger), telling watchers of the new rows
    bool isEmpty() { return readRowids().empty(); }
    // Rows stored by another connection since the rows were read (a receive run) come
    // after them: a query read to its end reads the next page of them now, and the rest
    // as they are scrolled to. Costs a page at most; false when the text cannot do it (the
    // caller reopens instead) or a new row is pending.
    bool takeNewRows();
    int recNo()
    {
        readDeferredRows();
        return current_;
    }
    bool bof()
    {
        readDeferredRows();
        return bof_;
    }
    bool eof()
    {
        readDeferredRows();
        return eof_;
    }
    void first();
    void prior();
    void next();
    void last();
    void moveTo(int row);

    // --- Editing.
    State state() const { return state_; }
    bool modified() const;
    void append();
    void edit();
    void post();
    void cancel();
    void remove();
    void refresh();
    // Posts a changed pending row, drops an unchanged one. Returns true when it posted.
    bool settle();
    // Deletes the given rows (after settling) in one transaction.
    void removeRows(QList<int> rows);
    // Rows already stored in the query's table (by another connection, say): shown after
    // the rows already there, the last one current. Settles a pending row first; throws on
    // a closed query, so an empty list checks that rows can be added.
    void appendStored(const QVector<qint64> &rowids);

    // Columns read only for the row that asks for them (a mail's body): the pages of a
    // "select * from <table>" text leave them out, so listing rows never reads them.
    void setDeferredColumns(const QStringList &names);
    // Whether the current row's value of name is in memory (not deferred, set on the
    // pending row, or read already); reading one that is not reads it now.
    bool holdsValue(const QString &name);

    // --- Columns of the current row.
    int fieldCount() const { return int(names_.size()); }
    QStringList fieldNames() const;
    QString fieldName(int column) const { return names_.value(column); }
    int fieldIndex(const QString &name) const; // -1 when absent
    ColumnKind columnKind(int column) const { return kinds_.value(column, ColumnKind::Text); }

    QVariant value(const QString &name);
    QString text(const QString &name); // as a string ("" for null)
    bool boolValue(const QString &name);
    QString displayText(const QString &name);
    void setValue(const QString &name, const QVariant &value);
    void setText(const QString &name, const QString &text) { setValue(name, text); }
    void setBool(const QString &name, bool value) { setValue(name, value); }
    // A value the program proposes for a pending row (a default): written if the row is
    // posted, but it alone does not make the row count as changed, so an untouched new
    // row with defaults is still dropped when it is left.
    void setDefault(const QString &name, const QVariant &value);
    // Takes what a user typed in the shown form (a short date for a DATE column).
    void setDisplayText(const QString &name, const QString &text);

    // --- Any row, as the grid sees it (the pending values for the current row).
    QVariant valueAt(int row, int column);
    QString displayAt(int row, int column);
    void setValueAt(int row, int column, const QVariant &value);
    // The rowid that addresses row in its table (0 for a new row not yet written), so that
    // rows of other tables can belong to it.
    qint64 rowidAt(int row);

    // --- Failures no caller can catch: a read of rows asked for by a view or a getter
    // (reported once control is back in the event loop; the rows read so far stay) and
    // what the views on the query refuse. Without a handler they go to the log.
    using ErrorHandler = std::function<void(const QString &message)>;
    void setErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }
    bool hasErrorHandler() const { return bool(errorHandler_); }
    void reportError(const QString &message) const;

Q_SIGNALS:
    void aboutToReset();
    void reset(); // opened, closed or re-read
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToInsertRows(int first, int last);
    void rowsInserted(int first, int last);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row); // values of one row changed
    void currentChanged(int row);
    void stateChanged(qm::RecordQuery::State state);

private:
    using Values = QVector<QVariant>;

    int column(const QString &name) const; // throws when absent
    void requireActive();
    void requireRow();
    void prepareColumns();
    void load(int atLeast = 0);
    void readDeferredRows(); // a deferred query's first page, once; failures are reported
    // The rowids, after reading a deferred query's first page.
    const std::vector<qint64> &readRowids()
    {
        readDeferredRows();
        return rowids_;
    }
    Values rowValues(int row);
    void storeRow(int row, const Values &v);
    void insertSlot(int row);
    void eraseSlot(int row);
    void fetchPage(int row);
    std::vector<qint64> readIds(int count); // count < 0: to the end
    void readMore(int count);
    bool readUpTo(int row); // reads up to row when it was not read yet
    void readAll();
    int rowOf(qint64 rowid);
    QString rowidSql() const;
    void clearRows();
    void setState(State s);
    void setCurrent(int row);
    void dropPending();
    QVariant normalized(int column, const QVariant &v) const;
    QString storedDate(int column, const QString &text) const;
    QString display(int column, const QVariant &v) const;
    void rereadRow(int row);
    void reportLater(const QString &message);
    bool isDeferred(int column) const { return deferred_.value(column, false); }
    QString pageColumns() const;
    QVariant deferredValue(int row, int column);
    void dropHeld();

    Database *db_;
    ErrorHandler errorHandler_;
    QString sql_;
    QVariantList params_;
    QString table_;
    bool hasRowid_ = false;

    QVector<QString> names_;
    QVector<ColumnKind> kinds_;
    QStringList deferredNames_;
    QVector<bool> deferred_; // per column, for a paged text only
    // The deferred values of the one row read last (its rowid; 0 for none).
    qint64 heldRow_ = 0;
    Values held_;
    // The snapshot: the rowid of every row (0 for a new row not yet written). Texts of
    // the form "select * from <table> ..." read values a page at a time by rowid into a
    // bounded cache; other texts keep all their values in values_.
    std::vector<qint64> rowids_;
    std::vector<Values> values_;
    QHash<qint64, Values> cache_;
    bool paged_ = false;
    bool lazy_ = false; // paged and read in rowid order, so reading can stop and go on
    bool complete_ = true; // every row of the text has been read
    qint64 lastRead_ = 0; // the rowid to go on after
    bool announcing_ = false; // telling watchers of rows just read
    bool loaded_ = true;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;

    State state_ = Inactive;
    QVector<QVariant> pending_;
    QVector<quint8> changed_; // per column: written by the post / changed by the user
    int beforeAppend_ = -1; // the row current before append, for when the new row is dropped
};

} // namespace qm
