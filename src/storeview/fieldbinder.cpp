/*
 * Keeps edit controls and the fields of a RecordQuery's current row in step in both directions.
 * Each bind records a Binding whose show function writes a text into its widget with signals
 * blocked. It also hooks the widget's user-edit signal to userTyped or userChecked, installs the
 * binder as an event filter, and refreshes. refresh runs when the query resets, moves, changes
 * state or changes its current row. writing_ keeps refresh out while the binder itself writes, so
 * the control being typed in is not overwritten. A query that has not loaded its rows is read only
 * once a bound widget is shown.
 */
#include "fieldbinder.h"
#include "queryerrors.h"
#include "recordquery.h"
#include "ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <algorithm>

namespace qm {

FieldBinder::FieldBinder(RecordQuery *query, QObject *parent) : QObject(parent), query_(query)
{
    showQueryErrors(query_);
    connect(query_, &RecordQuery::reset, this, &FieldBinder::refresh);
    connect(query_, &RecordQuery::currentChanged, this, &FieldBinder::refresh);
    connect(query_, &RecordQuery::stateChanged, this, &FieldBinder::refresh);
    // Changes to rows other than the current one leave the controls alone.
    connect(query_, &RecordQuery::rowChanged, this, [this](int row) {
        if (row == query_->recNo())
            refresh();
    });
}

void FieldBinder::bind(QLineEdit *edit, const QString &field)
{
    edit->installEventFilter(this);
    bindings_.append({edit, field, [edit](const QString &t) {
                          // Skipping an equal text avoids a setText that would move the cursor
                          // while the user types.
                          if (edit->text() != t) {
                              QSignalBlocker b(edit);
                              edit->setText(t);
                          }
                      }});
    // textEdited fires only for the user's edits, never for setText.
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &t) { userTyped(field, t); });
    refresh();
}

void FieldBinder::bind(QPlainTextEdit *edit, const QString &field)
{
    edit->installEventFilter(this);
    bindings_.append({edit, field, [edit](const QString &t) {
                          if (edit->toPlainText() != t) {
                              QSignalBlocker b(edit);
                              edit->setPlainText(t);
                          }
                      }});
    // Signals are blocked while the binder fills the box, so this is the user's typing.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field] { userTyped(field, edit->toPlainText()); });
    refresh();
}

void FieldBinder::bind(QCheckBox *box, const QString &field)
{
    box->installEventFilter(this);
    bindings_.append({box, field, [box](const QString &t) {
                          QSignalBlocker b(box);
                          // Any text other than "True" in any case, including an empty one,
                          // unchecks the box.
                          box->setChecked(t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
                      }});
    // clicked comes only from the user, never from setChecked.
    connect(box, &QCheckBox::clicked, this, [this, field](bool on) { userChecked(field, on); });
    refresh();
}

namespace {

// Items that carry data show their text for a stored value that equals their data.
QString shownInBox(const QComboBox *box, const QString &stored)
{
    const int i = box->findData(stored);
    // A stored value that matches no item's data is shown as it is.
    return i >= 0 ? box->itemText(i) : stored;
}

// A text that names an item with data is stored as that data; any other text as it is.
QString storedFromBox(const QComboBox *box, const QString &shown)
{
    const int i = box->findText(shown);
    // An exact text match whose item carries no data stores the text itself.
    return i >= 0 && box->itemData(i).isValid() ? box->itemData(i).toString() : shown;
}

} // namespace

void FieldBinder::bind(QComboBox *box, const QString &field)
{
    box->installEventFilter(this);
    // For example, with an item "Open" whose data is "O", a stored "O" shows "Open", and choosing
    // or typing "Open" stores "O".
    bindings_.append({box, field, [box](const QString &stored) {
                          const QString t = shownInBox(box, stored);
                          if (box->currentText() == t)
                              return;
                          QSignalBlocker b(box);
                          // In a box that is not editable, a text matching no item gives -1, which
                          // leaves no item selected.
                          const int i = box->findText(t);
                          if (box->isEditable())
                              box->setEditText(t);
                          else
                              box->setCurrentIndex(i);
                      }});
    // Typing reaches the field through the line edit; choosing from the list reaches it through
    // activated.
    if (box->isEditable() && box->lineEdit())
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
            [this, box, field](const QString &t) { userTyped(field, storedFromBox(box, t)); });
    connect(box, &QComboBox::activated, this,
        [this, box, field](int) { userTyped(field, storedFromBox(box, box->currentText())); });
    refresh();
}

bool FieldBinder::eventFilter(QObject *watched, QEvent *event)
{
    // The first show of any bound widget runs the refresh that was put off earlier.
    if (event->type() == QEvent::Show && pendingRefresh_)
        refresh();
    return QObject::eventFilter(watched, event);
}

void FieldBinder::refresh()
{
    // Signals the query emits during the binder's own write would otherwise push the text back
    // into the control being typed in.
    if (writing_)
        return;
    // A query opened at start-up reads its rows only when something shows them.
    if (!query_->isLoaded() && std::none_of(bindings_.begin(), bindings_.end(), [](const Binding &b) {
            return b.widget && b.widget->isVisible();
        })) {
        // Nothing is read yet; the event filter runs this later.
        pendingRefresh_ = true;
        return;
    }
    pendingRefresh_ = false;
    for (const Binding &b : std::as_const(bindings_)) {
        // The QPointer is null once its widget is destroyed.
        if (!b.widget)
            continue;
        QString t;
        // The control is emptied when the query is inactive, has no current row or lacks the
        // field.
        if (query_->isActive() && query_->recNo() >= 0 && query_->fieldIndex(b.field) >= 0)
            t = query_->displayText(b.field);
        b.show(t);
    }
}

void FieldBinder::userTyped(const QString &field, const QString &text)
{
    // Set around the write so that stateChanged and rowChanged do not trigger refresh.
    writing_ = true;
    guarded([&] {
        // A date half typed is no date yet: the post reads it, or refuses it.
        const RecordQuery::ColumnKind kind = query_->columnKind(query_->fieldIndex(field));
        if (kind == RecordQuery::ColumnKind::Date || kind == RecordQuery::ColumnKind::Time
            || kind == RecordQuery::ColumnKind::DateTime)
            query_->setText(field, text);
        else
            query_->setDisplayText(field, text);
    });
    writing_ = false;
}

void FieldBinder::userChecked(const QString &field, bool checked)
{
    writing_ = true;
    guarded([&] { query_->setBool(field, checked); });
    writing_ = false;
}

} // namespace qm
