#pragma once
// The four record panels (plans, memos, diary, address book) are one pattern; this is
// their table of differences, and the rules they run without widgets: the search each
// builds and the checks of its edit dialog.
#include "recordgridmodel.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace qm {

// Link: the website notes, edited in place on their panel rather than in a dialog.
enum class RecordKind { Plan, Memo, Diary, Linkman, Link };

struct RecordPanelTraits {
    RecordKind kind;
    QString table;
    QString panel; // objectName of the working panel
    QString heading; // shown at the top of the panel
    QString grid;
    QList<GridColumn> columns;
    // Prior, Next, Add, Edit, Delete, Print, Query, All
    QStringList buttons;
    QString addCaption, editCaption;
};

const RecordPanelTraits &recordPanelTraits(RecordKind kind);
const QList<RecordKind> &allRecordKinds();

// The kinds a contact may have (any other text may be typed).
QStringList linkmanKinds();

// What a search bar holds. Boxes in order (plan: name; memo: title; address book: name,
// address, company); date pickers with their tick boxes in order.
struct SearchInput {
    QStringList texts;
    QList<bool> ticked;
    QList<QDate> dates;
};

// A search: its SQL text and the values it binds, or a message when the search cannot
// run ("Please select date!").
struct SearchSql {
    QString sql;
    QVariantList params;
    QString message;
};

SearchSql buildSearch(RecordKind kind, const SearchInput &input);
QString listAllSql(RecordKind kind);
// A LIKE pattern that finds the text anywhere, taking % and _ in it literally (with
// "escape '\'").
QString containing(const QString &text);

// The checks of Save, in order: the message of the first that fails, or an empty text.
// field(name) reads a column of the row being saved.
QString firstFailedCheck(RecordKind kind, const std::function<QString(const QString &)> &field);

} // namespace qm
