#include "recorddialogs.h"
#include "datetexts.h"
#include "error.h"
#include "fieldbinder.h"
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

namespace {

enum class Box { Line, Date, Memo, Kind };

struct Field {
    const char *caption;
    const char *column;
    Box box;
};

QList<Field> fieldsOf(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Plan:
        return {{"Plan name", "NAME", Box::Line}, {"Make date", "FROMDATE", Box::Date},
            {"Realize date", "TODATE", Box::Date}, {"Author", "AUTHOR", Box::Line}, {"Content", "CONTENT", Box::Memo}};
    case RecordKind::Memo:
        return {{"Title", "TITLE", Box::Line}, {"Content", "CONTENT", Box::Memo}};
    case RecordKind::Diary:
        return {{"Feel", "HEART", Box::Line}, {"Content", "CONTENT", Box::Memo}};
    case RecordKind::Linkman:
        return {{"Name", "NAME", Box::Line}, {"Telephone", "TEL", Box::Line}, {"Fax", "FAX", Box::Line},
            {"eMail\uFF1A", "EMAIL", Box::Line}, {"Address", "ADDR", Box::Line}, {"Company", "COMPANY", Box::Line},
            {"ICQ\uFF1A", "QQ", Box::Line}, {"Kind", "KIND", Box::Kind}};
    case RecordKind::Link: // edited in place on its panel
        break;
    }
    return {};
}

QSize sizeOf(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Plan:
        return {495, 463};
    case RecordKind::Memo:
        return {505, 453};
    case RecordKind::Diary:
        return {502, 463};
    case RecordKind::Linkman:
        return {390, 362};
    case RecordKind::Link:
        break;
    }
    return {};
}

} // namespace

RecordDialog::RecordDialog(RecordKind kind, RecordQuery *query, QWidget *parent)
    : QDialog(parent), kind_(kind), query_(query), binder_(new FieldBinder(query, this))
{
    const RecordPanelTraits &traits = recordPanelTraits(kind);
    setObjectName(
        QStringLiteral("%1Frm").arg(traits.table == QLatin1String("workMemo") ? QStringLiteral("memo") : traits.table));
    setWindowTitle(traits.addCaption);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    int edits = 0, dates = 0;
    for (const Field &f : fieldsOf(kind)) {
        const QString caption = QString::fromUtf8(f.caption);
        const QString column = QString::fromLatin1(f.column);
        switch (f.box) {
        case Box::Line:
        case Box::Date: {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("DBEdit%1").arg(++edits));
            binder_->bind(edit, column);
            if (f.box == Box::Line) {
                form->addRow(caption, edit);
                break;
            }
            auto *row = new QHBoxLayout;
            row->addWidget(edit, 1);
            row->addWidget(dateDropDown(QStringLiteral("dt%1").arg(++dates), column));
            form->addRow(caption, row);
            break;
        }
        case Box::Memo: {
            auto *memo = new QPlainTextEdit(this);
            memo->setObjectName(QStringLiteral("DBMemo1"));
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            binder_->bind(memo, column);
            form->addRow(caption, memo);
            break;
        }
        case Box::Kind: {
            auto *kindBox = new QComboBox(this);
            kindBox->setObjectName(QStringLiteral("DBComboBox1"));
            kindBox->setEditable(true);
            kindBox->addItems(linkmanKinds());
            kindBox->setInsertPolicy(QComboBox::NoInsert);
            // The list drops down as soon as the user starts typing.
            auto *completer = new QCompleter(linkmanKinds(), kindBox);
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
    Button68 = new QPushButton(QStringLiteral("Save"), this);
    Button68->setObjectName(QStringLiteral("Button68"));
    Button69 = new QPushButton(QStringLiteral("Cancel"), this);
    Button69->setObjectName(QStringLiteral("Button69"));
    Button68->setAutoDefault(false);
    Button69->setAutoDefault(false);
    connect(Button68, &QPushButton::clicked, this, &RecordDialog::save);
    connect(Button69, &QPushButton::clicked, this, &RecordDialog::cancel);
    buttons->addStretch();
    buttons->addWidget(Button68);
    buttons->addWidget(Button69);
    buttons->addStretch();
    layout->addLayout(buttons);
    setFixedSize(sizeOf(kind));
}

QToolButton *RecordDialog::dateDropDown(const QString &name, const QString &column)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setArrowType(Qt::DownArrow);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    auto *calendar = new QCalendarWidget(menu);
    calendar->setObjectName(name + QStringLiteral("Calendar"));
    calendar->setSelectedDate(QDate::currentDate());
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    button->setMenu(menu);
    // Choosing a day writes it as short date text into the box's column.
    connect(calendar, &QCalendarWidget::clicked, this, [this, menu, column](const QDate &date) {
        menu->close();
        guarded([&] { query_->setText(column, DateTexts::dateToText(date)); });
    });
    return button;
}

bool RecordDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *list = qobject_cast<QWidget *>(watched);
    if (list && list->isWindow() && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if (!list->geometry().contains(at)) {
            list->hide();
            QWidget *target = childAt(mapFromGlobal(at));
            if (auto *button = qobject_cast<QAbstractButton *>(target); button && button->isEnabled())
                button->click();
            else if (target && target->focusPolicy() & Qt::ClickFocus)
                target->setFocus(Qt::MouseFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RecordDialog::showEvent(QShowEvent *event)
{
    centreOnScreen(this);
    QDialog::showEvent(event);
}

void RecordDialog::save()
{
    const QString failed = firstFailedCheck(kind_, [this](const QString &column) { return query_->text(column); });
    if (!failed.isEmpty()) {
        showMessage(failed);
        return;
    }
    guarded([this] {
        query_->post();
        // The diary shows the date the database gave the new entry at once.
        if (kind_ == RecordKind::Diary)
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

RecordDialog *makeRecordDialog(RecordKind kind, RecordQuery *query, QWidget *parent)
{
    switch (kind) {
    case RecordKind::Plan:
        return new PlanDialog(query, parent);
    case RecordKind::Memo:
        return new MemoDialog(query, parent);
    case RecordKind::Diary:
        return new DiaryDialog(query, parent);
    case RecordKind::Linkman:
        return new ContactDialog(query, parent);
    case RecordKind::Link:
        break;
    }
    return nullptr;
}

} // namespace qm
