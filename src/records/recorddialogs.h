#pragma once
// The modal edit dialogs of the record panels. A dialog has no data of its own: its
// boxes are bound to the current row of the panel's query, which the panel has put into
// insert or edit state. "Save" checks and posts; "Cancel", Escape and closing by the frame
// drop the row's change.
#include "recordkinds.h"

#include <QDialog>

class QPushButton;
class QToolButton;

namespace qm {

class FieldBinder;
class RecordQuery;

class RecordDialog : public QDialog {
    Q_OBJECT
public:
    RecordDialog(RecordKind kind, RecordQuery *query, QWidget *parent = nullptr);

    void save();
    void cancel();

    // Cancel, Escape and the frame's close button: the row's change is dropped.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *dateDropDown(const QString &name, const QString &column);

    RecordKind kind_;
    RecordQuery *query_;
    FieldBinder *binder_;
    QPushButton *saveButton_ = nullptr; // "Button68"
    QPushButton *cancelButton_ = nullptr; // "Button69"
};

class PlanDialog : public RecordDialog {
    Q_OBJECT
public:
    explicit PlanDialog(RecordQuery *query, QWidget *parent = nullptr) : RecordDialog(RecordKind::Plan, query, parent)
    {
    }
};

class MemoDialog : public RecordDialog {
    Q_OBJECT
public:
    explicit MemoDialog(RecordQuery *query, QWidget *parent = nullptr) : RecordDialog(RecordKind::Memo, query, parent)
    {
    }
};

class DiaryDialog : public RecordDialog {
    Q_OBJECT
public:
    explicit DiaryDialog(RecordQuery *query, QWidget *parent = nullptr) : RecordDialog(RecordKind::Diary, query, parent)
    {
    }
};

class ContactDialog : public RecordDialog {
    Q_OBJECT
public:
    explicit ContactDialog(RecordQuery *query, QWidget *parent = nullptr)
        : RecordDialog(RecordKind::Linkman, query, parent)
    {
    }
};

RecordDialog *makeRecordDialog(RecordKind kind, RecordQuery *query, QWidget *parent);

} // namespace qm
