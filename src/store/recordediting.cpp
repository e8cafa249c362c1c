// RecordQuery, part two: the edit state machine (browse, insert, edit), the pending row
// and how it is settled, posted, cancelled and deleted; the table in recordquery.h says
// what each operation does in each state. The snapshot it edits is in recordquery.cpp.
#include "database.h"
#include "datetexts.h"
#include "error.h"
#include "recordquery.h"
#include "recordqueryparts.h"

#include <QSet>
#include <algorithm>

namespace qm {

using namespace recordquery;

// --- Editing ------------------------------------------------------------------------

void RecordQuery::setState(State s)
{
    // stateChanged is emitted only on a real change; methods that set state_ directly emit it
    // themselves.
    if (s == state_)
        return;
    state_ = s;
    Q_EMIT stateChanged(s);
}

// A column set only by setDefault carries kWrite but not kChanged, so a row holding only defaults
// counts as unmodified and settle drops it instead of posting it.
bool RecordQuery::modified() const
{
    return (state_ == Insert || state_ == Edit)
        && std::any_of(changed_.begin(), changed_.end(), [](quint8 f) { return f & kChanged; });
}

void RecordQuery::append()
{
    requireActive();
    // Settling first posts or drops any pending row, which would otherwise be overwritten by the
    // new one.
    settle();
    // A text with no table is refused; one without a rowid column is refused only when it has
    // rows.
    if (!table_.size() || (!hasRowid_ && !readRowids().empty()))
        throw Error(tr("%1: Cannot modify a read-only dataset").arg(objectName()));
    // This is the row dropPending goes back to if the new row is cancelled.
    beforeAppend_ = current_;
    // recordCount reads every row, so the new slot goes after all of them; with 10 rows, row is
    // 10.
    const int row = recordCount();
    Q_EMIT aboutToInsertRow(row);
    insertSlot(row);
    pending_ = QVector<QVariant>(names_.size());
    changed_ = QVector<quint8>(names_.size(), 0);
    // The state is set only after the slot exists, and the signals follow rowInserted, so watchers
    // see the row before they hear it is current.
    state_ = Insert;
    current_ = row;
    bof_ = eof_ = false;
    Q_EMIT rowInserted(row);
    Q_EMIT currentChanged(row);
    Q_EMIT stateChanged(state_);
}

void RecordQuery::edit()
{
    requireActive();
    if (state_ == Insert || state_ == Edit)
        return;
    // Editing an empty dataset becomes an append.
    if (readRowids().empty()) {
        append();
        return;
    }
    // The pending row starts as a copy of the stored values, but post writes only the columns
    // flagged kWrite.
    pending_ = rowValues(current_);
    changed_ = QVector<quint8>(names_.size(), 0);
    setState(Edit);
}

void RecordQuery::post()
{
    requireActive();
    if (state_ != Insert && state_ != Edit)
        throw Error(tr("%1: Dataset not in edit or insert mode").arg(objectName()));
    QStringList cols;
    QVariantList values;
    // Only the columns set by setValueAt or setDefault carry kWrite.
    for (int i = 0; i < names_.size(); ++i) {
        if (!(changed_[i] & kWrite))
            continue;
        // Date and time texts are stored as ISO, whoever wrote them and in which form.
        const QVariant &v = pending_[i];
        // For Number or Boolean columns, storedDate returns the text unchanged.
        if (!v.isNull() && v.typeId() == QMetaType::QString && kinds_[i] != ColumnKind::Text)
            pending_[i] = storedDate(i, v.toString());
        cols << quoted(names_[i]);
        values << pending_[i];
    }
    if (state_ == Insert) {
        QString sql;
        // With nothing to write, the row takes every column's default.
        if (cols.isEmpty()) {
            sql = QStringLiteral("insert into %1 default values").arg(quoted(table_));
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            // With columns a and b written, this gives insert into t (a, b) values (?, ?), with
            // the names as quoted makes them.
            sql = QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(quoted(table_), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        db_->exec(sql, values);
        // The slot's 0 becomes the real rowid; raising lastRead_ keeps a later lazy read from
        // taking this row in a second time.
        rowids_[current_] = db_->lastInsertRowid();
        lastRead_ = std::max(lastRead_, rowids_[current_]);
        storeRow(current_, pending_);
    } else if (!cols.isEmpty()) {
        QStringList sets;
        for (const QString &c : cols)
            sets << c + QStringLiteral(" = ?");
        // The rowid goes last, matching the ? of the where clause after the set list.
        values << rowids_[current_];
        const int n = db_->exec(
            QStringLiteral("update %1 set %2 where rowid = ?").arg(quoted(table_), sets.join(QStringLiteral(", "))),
            values);
        // A result of zero is taken as no row having that rowid any more.
        if (n == 0)
            throw Error(tr("%1: The row cannot be found for updating; it may have been deleted by another user.")
                            .arg(objectName()));
        storeRow(current_, pending_);
    }
    // The pending row is gone before rowChanged, so watchers read the stored values.
    pending_.clear();
    changed_.clear();
    beforeAppend_ = -1;
    state_ = Browse;
    // Read the row back so that values the database fills (defaults) show at once.
    rereadRow(current_);
    Q_EMIT rowChanged(current_);
    Q_EMIT stateChanged(state_);
}

void RecordQuery::dropPending()
{
    if (state_ == Insert) {
        const int row = current_;
        pending_.clear();
        changed_.clear();
        state_ = Browse;
        // With 5 rows plus the new one (recordCount 6), beforeAppend_ 2 goes back to 2 and
        // beforeAppend_ -1 goes back to 4; an append to an empty dataset goes back to -1.
        const int back = beforeAppend_ >= 0 && beforeAppend_ < recordCount() - 1 ? beforeAppend_ : recordCount() - 2;
        beforeAppend_ = -1;
        Q_EMIT aboutToRemoveRow(row);
        eraseSlot(row);
        // Watchers of rowRemoved already see the row to go back to as current.
        current_ = back;
        Q_EMIT rowRemoved(row);
        current_ = -2; // force the signal: the row under the index is another one now
        setCurrent(back);
        Q_EMIT stateChanged(state_);
    } else if (state_ == Edit) {
        pending_.clear();
        changed_.clear();
        state_ = Browse;
        Q_EMIT rowChanged(current_);
        Q_EMIT stateChanged(state_);
    }
}

void RecordQuery::cancel()
{
    if (state_ == Insert || state_ == Edit)
        dropPending();
}

// The result is true only when a row was posted; an unmodified pending insert is dropped, which
// also removes its slot.
bool RecordQuery::settle()
{
    if (state_ != Insert && state_ != Edit)
        return false;
    if (modified()) {
        post();
        return true;
    }
    dropPending();
    return false;
}

void RecordQuery::remove()
{
    // In Insert, the new row never reached the database, so removing it only cancels it.
    requireRow();
    if (state_ == Insert) {
        cancel();
        return;
    }
    if (!hasRowid_)
        throw Error(tr("%1: Cannot modify a read-only dataset").arg(objectName()));
    // The delete runs first: if it throws, the snapshot and the state stay as they were.
    db_->exec(QStringLiteral("delete from %1 where rowid = ?").arg(quoted(table_)), {rowids_[current_]});
    pending_.clear();
    changed_.clear();
    const bool wasEditing = state_ != Browse;
    state_ = Browse;
    const int row = current_;
    Q_EMIT aboutToRemoveRow(row);
    eraseSlot(row);
    // Removing row 2 of 3 leaves 2 rows and makes row 1 current.
    current_ = std::min(row, fetchedCount() - 1);
    Q_EMIT rowRemoved(row);
    readUpTo(row); // the next row, if not read yet
    if (wasEditing)
        Q_EMIT stateChanged(state_);
    // -2 makes setCurrent emit even when the index is unchanged, because another row now sits
    // there.
    current_ = -2;
    setCurrent(std::min(row, fetchedCount() - 1));
    bof_ = readRowids().empty();
    eof_ = readRowids().empty();
}

void RecordQuery::removeRows(QList<int> rows)
{
    requireActive();
    settle();
    // Indices are sorted, duplicates dropped and out-of-range ones removed: {5, 2, 2, -1, 99} with
    // 10 rows read gives {2, 5}.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= fetchedCount(); }),
        rows.end());
    if (rows.isEmpty())
        return;
    if (!hasRowid_)
        throw Error(tr("%1: Cannot modify a read-only dataset").arg(objectName()));
    // All deletes share one transaction; on failure it is rolled back and nothing leaves the
    // snapshot.
    db_->exec(QStringLiteral("begin"));
    try {
        for (int r : rows)
            db_->exec(QStringLiteral("delete from %1 where rowid = ?").arg(quoted(table_)), {rowids_[r]});
        db_->exec(QStringLiteral("commit"));
    } catch (...) {
        db_->exec(QStringLiteral("rollback"));
        throw;
    }
    // Erasing from the highest index down keeps the lower indices valid: erasing 5 and then 2
    // leaves row 2 where it was.
    for (int i = rows.size() - 1; i >= 0; --i) {
        Q_EMIT aboutToRemoveRow(rows[i]);
        eraseSlot(rows[i]);
        current_ = std::min(current_, fetchedCount() - 1);
        Q_EMIT rowRemoved(rows[i]);
    }
    readUpTo(rows.first());
    current_ = -2;
    // The row now at the first removed position becomes current.
    setCurrent(std::min(rows.first(), fetchedCount() - 1));
    bof_ = eof_ = readRowids().empty();
}

// Adds rows already in the table, given by rowid, to the end of the snapshot and makes the last of
// them current.
void RecordQuery::appendStored(const QVector<qint64> &rowids)
{
    requireActive();
    settle();
    if (rowids.isEmpty())
        return;
    if (!hasRowid_)
        throw Error(tr("%1: Cannot modify a read-only dataset").arg(objectName()));
    recordCount(); // read to the end: the stored rows go after every row
    // That read (or an earlier one) may have taken in some of them already: add the others.
    const qint64 lowest = *std::min_element(rowids.begin(), rowids.end());
    QSet<qint64> shown;
    // With rowids_ ending 40, 41, 42 and lowest 41, a lazy list checks 42 and 41 and stops at 40;
    // other lists are scanned whole.
    for (auto it = rowids_.rbegin(); it != rowids_.rend() && !(lazy_ && *it < lowest); ++it)
        shown.insert(*it); // a lazy list is in rowid order: only its tail can hold them
    QVector<qint64> fresh;
    for (qint64 id : rowids) {
        // Raising lastRead_ to every stored rowid keeps a later lazy read from listing them again.
        lastRead_ = std::max(lastRead_, id);
        if (!shown.contains(id))
            fresh << id;
    }
    if (!fresh.isEmpty()) {
        const int first = fetchedCount();
        const int last = first + int(fresh.size()) - 1;
        Q_EMIT aboutToInsertRows(first, last);
        for (qint64 id : fresh) {
            insertSlot(fetchedCount());
            rowids_.back() = id;
            // A paged query gets the values through its page cache when they are asked for; others
            // read the row now.
            if (!paged_)
                rereadRow(fetchedCount() - 1);
        }
        Q_EMIT rowsInserted(first, last);
    }
    // The search runs from the end, where the new rows are; with 10 rows and the match last, rend
    // minus it is 10, giving index 9.
    const auto current = std::find(rowids_.rbegin(), rowids_.rend(), rowids.last());
    setCurrent(int(rowids_.rend() - current) - 1);
    bof_ = eof_ = false;
}

void RecordQuery::refresh()
{
    requireActive();
    settle();
    // The current record is remembered by rowid so it can be found again after the reload; a new,
    // unsaved slot gives 0.
    const qint64 rowid = current_ >= 0 && current_ < fetchedCount() ? rowids_[current_] : 0;
    const int old = current_;
    const int read = fetchedCount();
    Q_EMIT aboutToReset();
    try {
        load(std::max(read, old + 1)); // the rows shown stay read
    } catch (...) {
        // A failed reload leaves the query closed, with the watchers told.
        state_ = Inactive;
        current_ = -1;
        Q_EMIT reset();
        Q_EMIT stateChanged(state_);
        throw;
    }
    int row = -1;
    // The same record stays current even if its position moved; otherwise the old position is
    // clamped, so old 7 with 5 rows gives 4.
    if (hasRowid_ && rowid) {
        auto it = std::find(rowids_.begin(), rowids_.end(), rowid);
        if (it != rowids_.end())
            row = int(it - rowids_.begin());
    }
    if (row < 0)
        row = std::min(std::max(old, 0), fetchedCount() - 1);
    current_ = row;
    bof_ = eof_ = readRowids().empty();
    Q_EMIT reset();
    Q_EMIT currentChanged(current_);
}

QVariant RecordQuery::normalized(int col, const QVariant &v) const
{
    // Only non-null, non-bool values of Boolean columns are converted.
    if (kinds_.value(col) != ColumnKind::Boolean || v.isNull() || v.typeId() == QMetaType::Bool)
        return v;
    const QString s = v.toString().trimmed();
    // The text is trimmed and matched in any case: " Yes " gives true, "" gives false and "2"
    // throws.
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1")
        || s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0")
        || s.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0 || s.isEmpty())
        return false;
    throw Error(tr("'%1' is not a valid boolean value for field '%2'").arg(s, names_[col]));
}

void RecordQuery::setValueAt(int row, int col, const QVariant &v)
{
    requireActive();
    if (col < 0 || col >= names_.size())
        throw Error(tr("%1: No column %2").arg(objectName()).arg(col));
    moveTo(row);
    if (state_ == Browse)
        edit();
    const QVariant value = normalized(col, v);
    pending_[col] = value;
    // Both flags are set, so post writes the column and modified() becomes true.
    changed_[col] = kWrite | kChanged;
    Q_EMIT rowChanged(current_);
}

void RecordQuery::setDefault(const QString &name, const QVariant &v)
{
    requireActive();
    if (state_ != Insert && state_ != Edit)
        throw Error(tr("%1: Dataset not in edit or insert mode").arg(objectName()));
    const int col = column(name);
    pending_[col] = normalized(col, v);
    // The flag is ORed in, so a column already typed into stays kChanged; a default alone is
    // written by post but does not make the row modified.
    changed_[col] |= kWrite;
    Q_EMIT rowChanged(current_);
}

void RecordQuery::reopenKeepingPending()
{
    const State state = state_;
    if (state != Insert && state != Edit) {
        reopen();
        return;
    }
    // A pending insert's slot holds rowid 0.
    const qint64 rowid = rowids_[current_];
    const Values values = pending_;
    const QVector<quint8> flags = changed_;
    const QVector<QString> names = names_;
    // Watchers see one reset to the final rows, never the closed query or the row without
    // its values in between: a box being typed in keeps its text, caret and undo history.
    Q_EMIT aboutToReset();
    // Signals stay blocked through reopen, append and edit, so their own resets and inserts are
    // never seen; announce restores the earlier blocking and emits once.
    const bool wasBlocked = blockSignals(true);
    const auto announce = [&] {
        blockSignals(wasBlocked);
        Q_EMIT reset();
        Q_EMIT stateChanged(state_);
        Q_EMIT currentChanged(current_);
    };
    try {
        reopen();
        if (names_ == names) { // another text, other columns: nothing to carry over
            if (state == Insert) {
                append();
                pending_ = values;
                changed_ = flags;
            } else if (const int row = rowOf(rowid); row >= 0) {
                moveTo(row);
                edit();
                pending_ = values;
                changed_ = flags;
            } // else deleted meanwhile
        }
    } catch (...) {
        announce();
        throw;
    }
    announce();
}

void RecordQuery::setValue(const QString &name, const QVariant &v)
{
    requireActive();
    const int c = column(name);
    // With no current row, row 0 is targeted; on an empty dataset, edit then turns this into an
    // append.
    setValueAt(current_ < 0 ? 0 : current_, c, v);
}

// The stored form of a date or time text of a column: ISO texts stay, the empty text
// stays empty, a text in the locale's form becomes ISO, anything else is refused.
QString RecordQuery::storedDate(int col, const QString &text) const
{
    const QString t = text.trimmed();
    switch (kinds_.value(col)) {
    case ColumnKind::Date:
        // A Date already in ISO form stays as it is; a non-empty DateTime text is always parsed
        // and written again.
        return t.isEmpty() || DateTexts::isStoredDate(t) ? t : DateTexts::dateToText(DateTexts::toDate(t));
    case ColumnKind::Time:
        return t.isEmpty() || DateTexts::isStoredTime(t) ? t : DateTexts::timeToText(DateTexts::toTime(t));
    case ColumnKind::DateTime:
        return t.isEmpty() ? t : DateTexts::dateTimeToText(DateTexts::toDateTime(t));
    default:
        return text;
    }
}

void RecordQuery::setDisplayText(const QString &name, const QString &text)
{
    requireActive();
    const int c = column(name);
    // A Boolean text is passed on as it is, for normalized to turn into a bool; other texts are
    // first given their stored form.
    setValue(name, kinds_.value(c) == ColumnKind::Boolean ? text : storedDate(c, text));
}

} // namespace qm
