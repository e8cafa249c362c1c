// RecordQuery, part one: opening, the snapshot of rowids read a page at a time, moving,
// and reading columns. The states and the pending row are in recordediting.cpp.
#include "recordquery.h"
#include "database.h"
#include "datecolumns.h"
#include "datetexts.h"
#include "error.h"
#include "logging.h"
#include "recordqueryparts.h"

#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

namespace qm {

using namespace recordquery;

namespace {

const char kRowidColumn[] = "qm_rowid__";
// Rows read when a query opens (a screenful and more), and the least read by a later page.
constexpr int kFirstRows = 128;
constexpr int kMoreRows = 256;

RecordQuery::ColumnKind kindOf(const char *decltype_)
{
    const QString t = QString::fromLatin1(decltype_ ? decltype_ : "").toUpper();
    if (t == QLatin1String("DATE"))
        return RecordQuery::ColumnKind::Date;
    if (t == QLatin1String("DATETIME"))
        return RecordQuery::ColumnKind::DateTime;
    if (t == QLatin1String("BOOLEAN") || t == QLatin1String("BOOL"))
        return RecordQuery::ColumnKind::Boolean;
    if (t.contains(QLatin1String("INT")) || t == QLatin1String("REAL") || t == QLatin1String("NUMERIC"))
        return RecordQuery::ColumnKind::Number;
    return RecordQuery::ColumnKind::Text;
}

struct Stmt {
    sqlite3_stmt *s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

} // namespace

RecordQuery::RecordQuery(Database *db, const QString &name, QObject *parent) : QObject(parent), db_(db)
{
    setObjectName(name);
}

RecordQuery::~RecordQuery() = default;

void RecordQuery::reportError(const QString &message) const
{
    if (errorHandler_)
        errorHandler_(message);
    else
        qCWarning(lcStore).noquote() << objectName() + QStringLiteral(": ") + message;
}

// A read fails inside a view's or a getter's call: the report waits for the event loop,
// so the handler's message box never opens in the middle of painting.
void RecordQuery::reportLater(const QString &message)
{
    QMetaObject::invokeMethod(
        this, [this, message] { reportError(message); }, Qt::QueuedConnection);
}

void RecordQuery::setSql(const QString &sql, const QVariantList &params)
{
    sql_ = sql.trimmed();
    params_ = params;
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+[\"`\\[]?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    table_ = from.match(sql_).captured(1);
}

void RecordQuery::requireActive()
{
    if (state_ == Inactive)
        throw Error(tr("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    readDeferredRows(); // a deferred query reads its rows before anything acts on them
}

void RecordQuery::requireRow()
{
    requireActive();
    if (readRowids().empty())
        throw Error(tr("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
}

void RecordQuery::open(OpenMode mode)
{
    if (state_ != Inactive)
        return;
    Q_EMIT aboutToReset();
    try {
        prepareColumns();
        loaded_ = false;
        if (mode == Eager)
            load();
    } catch (...) {
        clearRows();
        names_.clear();
        kinds_.clear();
        current_ = -1;
        bof_ = eof_ = true;
        Q_EMIT reset();
        throw;
    }
    state_ = Browse;
    // A deferred query reads its rows here only when something asks for them.
    current_ = 0;
    if (mode == Eager && rowids_.empty())
        current_ = -1;
    bof_ = true;
    eof_ = mode == Eager && rowids_.empty();
    Q_EMIT reset();
    Q_EMIT stateChanged(state_);
    Q_EMIT currentChanged(current_);
}

namespace {
QString withRowid(const QString &table, const QString &sql)
{
    return QStringLiteral("select %1.rowid as %2, %3").arg(quoted(table), QLatin1String(kRowidColumn), sql.mid(7));
}
} // namespace

// Checks the text and learns its columns. The text is run with the table's rowid as a
// first, hidden column so that rows can be written back; a text where that cannot work
// (a join, a view) is run as it is and its rows are read-only.
void RecordQuery::prepareColumns()
{
    clearRows();
    names_.clear();
    kinds_.clear();
    if (sql_.isEmpty())
        throw Error(tr("%1: No SQL statement available").arg(objectName()));
    static const QRegularExpression select(QStringLiteral("^select\\s"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression star(QStringLiteral("^select\\s+\\*\\s+from\\s"),
        QRegularExpression::CaseInsensitiveOption);
    Stmt st;
    hasRowid_ = false;
    if (!table_.isEmpty() && select.match(sql_).hasMatch()) {
        try {
            st.s = db_->prepare(withRowid(table_, sql_), params_);
            hasRowid_ = true;
        } catch (const Error &) {
            st.s = nullptr;
        }
    }
    if (!st.s)
        st.s = db_->prepare(sql_, params_);
    paged_ = hasRowid_ && star.match(sql_).hasMatch();
    // Reading can stop and go on by rowid only where the text sets no order of its own.
    static const QRegularExpression ordered(
        QStringLiteral("\\b(order|group|limit|union|intersect|except|join|having|window)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    lazy_ = paged_ && !ordered.match(sql_).hasMatch();
    const int n = sqlite3_column_count(st.s);
    deferred_.clear();
    for (int i = hasRowid_ ? 1 : 0; i < n; ++i) {
        names_ << QString::fromUtf8(sqlite3_column_name(st.s, i));
        deferred_ << (paged_ && deferredNames_.contains(names_.last(), Qt::CaseInsensitive));
        kinds_ << kindOf(sqlite3_column_decltype(st.s, i));
        if (kinds_.last() == ColumnKind::Text) {
            switch (textDateColumnKind(table_, names_.last())) {
            case DateKind::Date:
                kinds_.last() = ColumnKind::Date;
                break;
            case DateKind::Time:
                kinds_.last() = ColumnKind::Time;
                break;
            case DateKind::DateTime:
                kinds_.last() = ColumnKind::DateTime;
                break;
            case DateKind::None:
                break;
            }
        }
    }
}

// "select * from t where ..." as "select t.rowid from t where ...": the same rows.
QString RecordQuery::rowidSql() const
{
    static const QRegularExpression star(QStringLiteral("^select\\s+\\*\\s+(?=from\\s)"),
        QRegularExpression::CaseInsensitiveOption);
    return QString(sql_).replace(star,
        QStringLiteral("select %1.rowid as %2 ").arg(quoted(table_), QLatin1String(kRowidColumn)));
}

// Runs the text into the snapshot: the rowids, and the values too unless they are paged.
// A lazy text reads its first rows only (atLeast of them, or a screenful).
void RecordQuery::load(int atLeast)
{
    loaded_ = true;
    rowids_.clear();
    values_.clear();
    cache_.clear();
    lastRead_ = 0;
    complete_ = true;
    if (lazy_) {
        complete_ = false;
        try {
            rowids_ = readIds(std::max(atLeast, kFirstRows));
        } catch (const Error &) {
            complete_ = true; // a failed first read is reported once, not again by the next page
            throw;
        }
        return;
    }
    // Paged texts only need the rowids here.
    const QString text = paged_ ? rowidSql() : hasRowid_ ? withRowid(table_, sql_) : sql_;
    Stmt st{db_->prepare(text, params_)};
    const int first = hasRowid_ ? 1 : 0;
    const int n = sqlite3_column_count(st.s);
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        rowids_.push_back(hasRowid_ ? sqlite3_column_int64(st.s, 0) : 0);
        if (paged_)
            continue;
        Values v;
        v.reserve(n - first);
        for (int i = first; i < n; ++i)
            v << columnValue(st.s, i);
        values_.push_back(std::move(v));
    }
    if (rc != SQLITE_DONE) {
        rowids_.clear();
        values_.clear();
        db_->fail(objectName());
    }
}

// The next count rowids (all that are left when count < 0) after the last one read, in
// rowid order. Throws on an error of the text.
std::vector<qint64> RecordQuery::readIds(int count)
{
    QVariantList values = params_;
    values << lastRead_;
    if (count >= 0)
        values << count;
    Stmt st{db_->prepare(
        QStringLiteral("select %1 from (%2) where %1 > ? order by %1%3")
            .arg(QLatin1String(kRowidColumn), rowidSql(), count >= 0 ? QStringLiteral(" limit ?") : QString()),
        values)};
    std::vector<qint64> ids;
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(st.s, 0));
    if (rc != SQLITE_DONE)
        db_->fail(objectName());
    if (count < 0 || int(ids.size()) < count)
        complete_ = true;
    if (!ids.empty())
        lastRead_ = ids.back();
    return ids;
}

// Reads on (see readIds) and adds the rows at the end, telling watchers of them. A failure
// is shown and ends the reading: the rows read so far stay.
void RecordQuery::readMore(int count)
{
    if (complete_ || !loaded_)
        return;
    std::vector<qint64> ids;
    try {
        ids = readIds(count);
    } catch (const Error &e) {
        complete_ = true;
        reportLater(e.message());
    }
    if (ids.empty())
        return;
    const int first = int(rowids_.size());
    const int last = first + int(ids.size()) - 1;
    announcing_ = true;
    Q_EMIT aboutToInsertRows(first, last);
    rowids_.insert(rowids_.end(), ids.begin(), ids.end());
    Q_EMIT rowsInserted(first, last);
    announcing_ = false;
}

// The row of a rowid, reading on until it is found; -1 when it is not among the rows.
int RecordQuery::rowOf(qint64 rowid)
{
    readDeferredRows();
    auto it = std::find(rowids_.begin(), rowids_.end(), rowid);
    if (it == rowids_.end() && !complete_) {
        readAll();
        it = std::find(rowids_.begin(), rowids_.end(), rowid);
    }
    return it == rowids_.end() ? -1 : int(it - rowids_.begin());
}

bool RecordQuery::readUpTo(int row)
{
    readDeferredRows();
    while (row >= int(rowids_.size()) && !complete_)
        readMore(std::max(kMoreRows, row + 1 - int(rowids_.size())));
    return row >= 0 && row < int(rowids_.size());
}

void RecordQuery::readAll()
{
    readDeferredRows();
    readMore(-1);
}

int RecordQuery::recordCount()
{
    readAll();
    return int(rowids_.size());
}

bool RecordQuery::canFetchMore()
{
    readDeferredRows();
    return state_ != Inactive && !complete_;
}

void RecordQuery::fetchMore()
{
    readDeferredRows();
    if (announcing_)
        return; // asked by a watcher of the rows just read: it asks again once they are in
    // Each page as large as all before it: scrolling to the end of any table reads it a
    // small number of times in all.
    readMore(std::max(kMoreRows, int(rowids_.size())));
}

bool RecordQuery::takeNewRows()
{
    if (state_ == Inactive || state_ == Insert || !lazy_)
        return false;
    if (!loaded_ || !complete_)
        return true; // the new rows come when the rows before them are read
    complete_ = false;
    readMore(kMoreRows);
    return true;
}

void RecordQuery::readDeferredRows()
{
    if (loaded_)
        return;
    try {
        load();
    } catch (const Error &e) {
        // Asked from a view or a getter that cannot fail: report the error, keep no rows.
        reportLater(e.message());
    }
    if (rowids_.empty()) {
        current_ = -1;
        eof_ = true;
    }
}

void RecordQuery::clearRows()
{
    dropHeld();
    rowids_.clear();
    values_.clear();
    cache_.clear();
    loaded_ = true;
}

RecordQuery::Values RecordQuery::rowValues(int row)
{
    readDeferredRows();
    if (row < 0 || row >= int(rowids_.size()))
        return {};
    if (!paged_)
        return values_[row];
    const qint64 id = rowids_[row];
    auto it = cache_.constFind(id);
    if (it == cache_.constEnd()) {
        fetchPage(row);
        it = cache_.constFind(id);
        if (it == cache_.constEnd())
            return Values(names_.size()); // deleted by another writer since the snapshot
    }
    return *it;
}

// Reads the values of a page of rows around row by their rowids.
void RecordQuery::fetchPage(int row)
{
    constexpr int kPage = 256;
    constexpr int kMaxCached = 64 * kPage;
    if (cache_.size() > kMaxCached)
        cache_.clear();
    const int start = std::max(0, row - kPage / 4);
    const int end = std::min(int(rowids_.size()), start + kPage);
    QVariantList ids;
    QStringList marks;
    for (int i = start; i < end; ++i) {
        if (rowids_[i] != 0 && !cache_.contains(rowids_[i])) {
            ids << rowids_[i];
            marks << QStringLiteral("?");
        }
    }
    if (ids.isEmpty())
        return;
    try {
        Stmt st{db_->prepare(QStringLiteral("select rowid, %1 from %2 where rowid in (%3)")
                                 .arg(pageColumns(), quoted(table_), marks.join(u',')),
            ids)};
        const int n = sqlite3_column_count(st.s);
        while (sqlite3_step(st.s) == SQLITE_ROW) {
            Values v;
            v.reserve(n - 1);
            for (int i = 1; i < n; ++i)
                v << columnValue(st.s, i);
            cache_.insert(sqlite3_column_int64(st.s, 0), v);
        }
    } catch (const Error &e) {
        reportLater(e.message());
    }
}

// The columns a page reads: every one, a deferred one as null.
QString RecordQuery::pageColumns() const
{
    QStringList cols;
    for (int i = 0; i < names_.size(); ++i)
        cols << (isDeferred(i) ? QStringLiteral("null") : quoted(names_[i]));
    return cols.join(QStringLiteral(", "));
}

void RecordQuery::setDeferredColumns(const QStringList &names)
{
    deferredNames_ = names;
    for (int i = 0; i < deferred_.size(); ++i)
        deferred_[i] = paged_ && deferredNames_.contains(names_[i], Qt::CaseInsensitive);
    cache_.clear(); // pages read before hold them
    dropHeld();
}

// A deferred column's stored value, read with the other deferred columns of its row; only
// the row read last is kept.
QVariant RecordQuery::deferredValue(int row, int col)
{
    const qint64 id = rowids_[size_t(row)];
    if (id == 0)
        return {};
    if (id != heldRow_) {
        QStringList cols;
        for (int i = 0; i < names_.size(); ++i)
            cols << (isDeferred(i) ? quoted(names_[i]) : QStringLiteral("null"));
        Values v(names_.size());
        try {
            Stmt st{db_->prepare(QStringLiteral("select %1 from %2 where rowid = ?")
                                     .arg(cols.join(QStringLiteral(", ")), quoted(table_)),
                {id})};
            if (sqlite3_step(st.s) == SQLITE_ROW)
                for (int i = 0; i < names_.size(); ++i)
                    v[i] = isDeferred(i) ? columnValue(st.s, i) : QVariant();
        } catch (const Error &e) {
            reportLater(e.message());
            return {};
        }
        held_ = std::move(v);
        heldRow_ = id;
    }
    return held_.value(col);
}

void RecordQuery::dropHeld()
{
    heldRow_ = 0;
    held_.clear();
}

bool RecordQuery::holdsValue(const QString &name)
{
    requireActive();
    const int c = column(name);
    if (!isDeferred(c) || current_ < 0 || current_ >= fetchedCount())
        return true;
    if ((state_ == Insert || state_ == Edit) && (changed_[c] & kWrite))
        return true;
    return rowids_[size_t(current_)] == 0 || rowids_[size_t(current_)] == heldRow_;
}

void RecordQuery::storeRow(int row, const Values &v)
{
    if (rowids_[row] == heldRow_)
        dropHeld(); // written: read again when asked
    if (paged_)
        cache_.insert(rowids_[row], v);
    else
        values_[row] = v;
}

void RecordQuery::insertSlot(int row)
{
    rowids_.insert(rowids_.begin() + row, 0);
    if (!paged_)
        values_.insert(values_.begin() + row, Values(names_.size()));
}

void RecordQuery::eraseSlot(int row)
{
    cache_.remove(rowids_[row]);
    if (rowids_[row] == heldRow_)
        dropHeld();
    // The last rowid may be given again to a new row: go on after the last one kept.
    if (lazy_ && rowids_[row] != 0 && rowids_[row] == lastRead_) {
        qint64 kept = 0;
        for (int i = 0; i < int(rowids_.size()); ++i)
            if (i != row)
                kept = std::max(kept, rowids_[i]);
        lastRead_ = kept;
    }
    rowids_.erase(rowids_.begin() + row);
    if (!paged_)
        values_.erase(values_.begin() + row);
}

void RecordQuery::close()
{
    if (state_ == Inactive)
        return;
    Q_EMIT aboutToReset();
    pending_.clear();
    changed_.clear();
    beforeAppend_ = -1;
    clearRows();
    current_ = -1;
    bof_ = eof_ = true;
    state_ = Inactive;
    Q_EMIT reset();
    Q_EMIT stateChanged(state_);
    Q_EMIT currentChanged(current_);
}

void RecordQuery::requery(const QString &sql, const QVariantList &params)
{
    close();
    setSql(sql, params);
    open();
}

void RecordQuery::reopen()
{
    close();
    open();
}

void RecordQuery::execSql(const QString &sql, const QVariantList &params)
{
    close();
    db_->exec(sql, params);
}

// --- Moving -------------------------------------------------------------------------

void RecordQuery::setCurrent(int row)
{
    if (row == current_)
        return;
    current_ = row;
    Q_EMIT currentChanged(current_);
}

void RecordQuery::first()
{
    requireActive();
    settle();
    setCurrent(readRowids().empty() ? -1 : 0);
    bof_ = true;
    eof_ = readRowids().empty();
}

void RecordQuery::last()
{
    requireActive();
    settle();
    setCurrent(recordCount() - 1);
    eof_ = true;
    bof_ = readRowids().empty();
}

void RecordQuery::next()
{
    requireActive();
    settle();
    if (!readUpTo(current_ + 1)) {
        eof_ = true;
        return;
    }
    setCurrent(current_ + 1);
    bof_ = eof_ = false;
}

void RecordQuery::prior()
{
    requireActive();
    settle();
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    setCurrent(current_ - 1);
    bof_ = eof_ = false;
}

void RecordQuery::moveTo(int row)
{
    requireActive();
    if (row == current_)
        return;
    settle();
    if (!readUpTo(row))
        return;
    setCurrent(row);
    bof_ = eof_ = false;
}

void RecordQuery::rereadRow(int row)
{
    if (!hasRowid_ || row < 0 || row >= int(rowids_.size()) || rowids_[row] == 0)
        return;
    try {
        Stmt st{db_->prepare(QStringLiteral("select %1 from %2 where rowid = ?").arg(pageColumns(), quoted(table_)),
            {rowids_[row]})};
        if (sqlite3_step(st.s) == SQLITE_ROW) {
            Values v;
            for (int i = 0; i < names_.size(); ++i)
                v << columnValue(st.s, i);
            storeRow(row, v);
        }
    } catch (const Error &) {
        // Columns that are not plain table columns: keep what was written.
    }
}

// --- Columns ------------------------------------------------------------------------

QStringList RecordQuery::fieldNames() const { return QStringList(names_.begin(), names_.end()); }

int RecordQuery::fieldIndex(const QString &name) const
{
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RecordQuery::column(const QString &name) const
{
    const int c = fieldIndex(name);
    if (c < 0)
        throw Error(tr("%1: Field '%2' not found").arg(objectName(), name));
    return c;
}

QVariant RecordQuery::valueAt(int row, int col)
{
    if (row < 0 || row >= fetchedCount() || col < 0 || col >= names_.size())
        return {};
    const bool pending = row == current_ && (state_ == Insert || state_ == Edit);
    if (isDeferred(col) && !(pending && (changed_[col] & kWrite)))
        return deferredValue(row, col);
    if (pending)
        return pending_[col];
    return rowValues(row).value(col);
}

qint64 RecordQuery::rowidAt(int row)
{
    if (row < 0 || !readUpTo(row))
        return 0;
    return rowids_[size_t(row)];
}

QString RecordQuery::display(int col, const QVariant &v) const
{
    if (v.isNull())
        return {};
    switch (kinds_.value(col)) {
    case ColumnKind::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ColumnKind::Date:
    case ColumnKind::DateTime:
    case ColumnKind::Time:
        return DateTexts::display(v);
    default:
        return v.toString();
    }
}

QString RecordQuery::displayAt(int row, int col) { return display(col, valueAt(row, col)); }

QVariant RecordQuery::value(const QString &name)
{
    requireActive();
    const int c = column(name);
    return current_ >= 0 ? valueAt(current_, c) : QVariant();
}

QString RecordQuery::text(const QString &name)
{
    const int c = column(name);
    const QVariant v = value(name);
    if (v.isNull())
        return {};
    if (kinds_.value(c) == ColumnKind::Boolean)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

bool RecordQuery::boolValue(const QString &name)
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || v.toString() == QLatin1String("1");
    return v.toBool();
}

QString RecordQuery::displayText(const QString &name)
{
    const int c = column(name);
    return current_ >= 0 ? displayAt(current_, c) : QString();
}

} // namespace qm
