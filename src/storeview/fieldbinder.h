#pragma once
// Binds edit controls to columns of a query's current row. The controls show the current
// row (refreshed on every move, re-read and change, without raising their own change
// signals); what the user types goes into the query at once, which puts the row into
// editing (or starts a new row on an empty query). The query's failures are shown in the
// error box unless its owner handles them already (showQueryErrors).
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace qm {

class RecordQuery;

class FieldBinder : public QObject {
    Q_OBJECT
public:
    explicit FieldBinder(RecordQuery *query, QObject *parent = nullptr);

    void bind(QLineEdit *edit, const QString &field);
    void bind(QPlainTextEdit *edit, const QString &field);
    void bind(QCheckBox *box, const QString &field);
    void bind(QComboBox *box, const QString &field); // editable or not: its text
    // Loads every bound control from the current row.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding {
        QPointer<QWidget> widget;
        QString field;
        std::function<void(const QString &)> show;
    };
    void userTyped(const QString &field, const QString &text);
    void userChecked(const QString &field, bool checked);

    RecordQuery *query_;
    QList<Binding> bindings_;
    bool writing_ = false;
    bool pendingRefresh_ = false;
};

} // namespace qm
