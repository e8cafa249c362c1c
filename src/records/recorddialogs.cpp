/*
 * Builds the add and edit dialog of each record kind from its traits. Each field gets an edit
 * bound through FieldBinder to its column of the shared query. Date fields also get a calendar
 * drop-down, and kind fields an editable combo box. Save checks the columns, posts, and may
 * refresh the query. Cancel, Escape and the close button cancel the pending row. makeRecordDialog
 * picks the subclass for each kind.
 */
#include "recorddialogs.h"
#include "datetexts.h"
#include "error.h"
#include "fieldbinder.h"
#include "namedbutton.h"
#include "recordquery.h"
#include "ui.h"
#include "windowplacement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace qm {

RecordDialog::RecordDialog(RecordKind kind, RecordQuery *query, QWidget *parent)
    : QDialog(parent), kind_(kind), query_(query), binder_(new FieldBinder(query, this))
{
    const RecordPanelTraits &traits = recordPanelTraits(kind);
    setObjectName(traits.dialog);
    setWindowTitle(traits.addCaption);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // The counters name the boxes in field order, with date boxes counted among edits. For
    // example, Line, Date, Line give DBEdit1, then DBEdit2 with dt1, then DBEdit3.
    int edits = 0, dates = 0;
    for (const DialogField &f : traits.fields) {
        const QString &caption = f.caption;
        const QString &column = f.column;
        switch (f.box) {
        case FieldBox::Line:
        case FieldBox::Date: {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("DBEdit%1").arg(++edits));
            binder_->bind(edit, column);
            if (f.box == FieldBox::Line) {
                form->addRow(caption, edit);
                break;
            }
            auto *row = new QHBoxLayout;
            row->addWidget(edit, 1);
            row->addWidget(dateDropDown(QStringLiteral("dt%1").arg(++dates), column));
            form->addRow(caption, row);
            break;
        }
        case FieldBox::Memo: {
            auto *memo = new QPlainTextEdit(this);
            memo->setObjectName(QStringLiteral("DBMemo1"));
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            binder_->bind(memo, column);
            form->addRow(caption, memo);
            break;
        }
        case FieldBox::Kind: {
            auto *kindBox = new QComboBox(this);
            kindBox->setObjectName(QStringLiteral("DBComboBox1"));
            kindBox->setEditable(true);
            QStringList shown;
            // Each item carries the value stored for it (FieldBinder stores that).
            for (const Choice &kind : linkmanKinds()) {
                kindBox->addItem(kind.shown, kind.stored);
                shown.append(kind.shown);
            }
            // Typed text is not added to the item list.
            kindBox->setInsertPolicy(QComboBox::NoInsert);
            // The list drops down as soon as the user starts typing.
            auto *completer = new QCompleter(shown, kindBox);
            // Every kind stays listed while typing, instead of only the matching ones.
            completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
            kindBox->setCompleter(completer);
            // A click outside the dropped-down list only closes it, by Qt's rule; the
            // dialog passes it on (eventFilter), so the first click on Save saves.
            completer->popup()->setAttribute(Qt::WA_NoMouseReplay);
            completer->popup()->installEventFilter(this);
            binder_->bind(kindBox, column);
            form->addRow(caption, kindBox);
            break;
        }
        }
    }
    layout->addLayout(form, 1);
    auto *buttons = new QHBoxLayout;
    saveButton_ = namedButton(tr("Save"), QStringLiteral("Button68"), this, this, &RecordDialog::save);
    cancelButton_ = namedButton(tr("Cancel"), QStringLiteral("Button69"), this, this, &RecordDialog::cancel);
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch();
    layout->addLayout(buttons);
    setFixedSize(traits.dialogSize);
}

QToolButton *RecordDialog::dateDropDown(const QString &name, const QString &column)
{
    // The calendar sits inside a menu through a QWidgetAction, and the menu drops down at the
    // first click on the arrow.
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setArrowType(Qt::DownArrow);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    auto *calendar = new QCalendarWidget(menu);
    calendar->setObjectName(name + QStringLiteral("Calendar"));
    // The calendar opens on today, whatever date the column holds.
    calendar->setSelectedDate(QDate::currentDate());
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    button->setMenu(menu);
    // Choosing a day writes it as short date text into the box's column.
    connect(calendar, &QCalendarWidget::clicked, this, [this, menu, column](const QDate &date) {
        menu->close();
        // The day is written into the query's column, not into the edit box.
        guarded([&] { query_->setText(column, DateTexts::dateToText(date)); });
    });
    return button;
}

bool RecordDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Filters the completer's popup. A press outside its geometry hides it and passes the click on
    // to the dialog's child under the pointer: an enabled button is clicked, and a widget that
    // takes click focus gets focus.
    auto *list = qobject_cast<QWidget *>(watched);
    if (list && list->isWindow() && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if (!list->geometry().contains(at)) {
            list->hide();
            // childAt gives null for a point outside the dialog; the press is then only swallowed.
            QWidget *target = childAt(mapFromGlobal(at));
            if (auto *button = qobject_cast<QAbstractButton *>(target); button && button->isEnabled())
                button->click();
            else if (target && target->focusPolicy() & Qt::ClickFocus)
                target->setFocus(Qt::MouseFocusReason);
            // Returning true stops Qt's own handling of that press.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RecordDialog::showEvent(QShowEvent *event)
{
    // Centred on each showing, not only the first.
    centreOnScreen(this);
    QDialog::showEvent(event);
}

void RecordDialog::save()
{
    // The result is empty when every check passes, else the message of the first check that
    // failed.
    const QString failed = firstFailedCheck(kind_, [this](const QString &column) { return query_->text(column); });
    if (!failed.isEmpty()) {
        showMessage(failed);
        return;
    }
    guarded([this] {
        // If post throws, refresh and accept are skipped, and the dialog stays open with the row
        // pending.
        query_->post();
        if (recordPanelTraits(kind_).rereadAfterSave)
            query_->refresh();
        accept();
    });
}

void RecordDialog::cancel() { reject(); }

void RecordDialog::reject()
{
    // Escape and the frame's close button are Cancel too: a row left pending would be
    // stored later by a move, without the checks of Save.
    guarded([this] { query_->cancel(); });
    QDialog::reject();
}

namespace {
// One factory per dialog class, so the table below can hold plain function pointers.
template <typename Dialog> RecordDialog *make(RecordQuery *query, QWidget *parent) { return new Dialog(query, parent); }
} // namespace

RecordDialog *makeRecordDialog(RecordKind kind, RecordQuery *query, QWidget *parent)
{
    // The dialog class of each kind that has one (the website notes are edited in place).
    const struct {
        RecordKind kind;
        RecordDialog *(*make)(RecordQuery *, QWidget *);
    } dialogs[] = {{RecordKind::Plan, &make<PlanDialog>}, {RecordKind::Memo, &make<MemoDialog>},
        {RecordKind::Diary, &make<DiaryDialog>}, {RecordKind::Linkman, &make<ContactDialog>}};
    // A linear search. Kinds without an entry, such as the website notes, give nullptr.
    for (const auto &d : dialogs)
        if (d.kind == kind)
            return d.make(query, parent);
    return nullptr;
}

} // namespace qm
