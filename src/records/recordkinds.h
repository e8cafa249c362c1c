#pragma once
// The four record panels (plans, memos, diary, address book) are one pattern; this is
// their table of differences, and the rules they run without widgets: the search each
// builds and the checks of its edit dialog. Everything that differs between the kinds is
// a row of this table; the panel, the dialog and the rules read it and never ask which
// kind they are.
#include "recordgridmodel.h"

#include <QDate>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace qm {

// Link: the website notes, edited in place on their panel rather than in a dialog.
enum class RecordKind { Plan, Memo, Diary, Linkman, Link };

// The object names of a panel's buttons (an empty name: the panel has no such button).
struct RecordButtons {
    QString prior, next, add, edit, remove, print, query, all;
};

// A text box of the search bar: what it finds with LIKE.
struct SearchBox {
    QString name, caption; // object name, label
    QString column;
};

// A date picker of the search bar with its tick box: only a ticked date takes part.
struct SearchDate {
    QString name, caption; // object name of the picker (its box: name + "Check"), caption
    bool ticked; // at start
    QString column; // a ticked date finds that day in this column
};

// A box of the edit dialog.
enum class FieldBox { Line, Date, Memo, Kind };
struct DialogField {
    QString caption, column;
    FieldBox box;
};

// A column Save requires, with the message when it is empty.
struct RequiredField {
    QString column, message;
};

struct RecordPanelTraits {
    RecordKind kind;
    QString table;
    QString panel; // objectName of the working panel
    QString heading; // shown at the top of the panel
    QString grid;
    QList<GridColumn> columns;
    RecordButtons buttons;

    // The search bar: its text boxes, then its date pickers. With a date range, the two
    // pickers are From and To over rangeColumn, both required; otherwise each condition
    // is joined with "and", and an empty box adds none when emptyBoxesMatchAll.
    QList<SearchBox> searchBoxes;
    QList<SearchDate> searchDates;
    QString rangeColumn;
    bool emptyBoxesMatchAll = false;

    // The edit dialog (none for the website notes).
    QString dialog; // its objectName
    QString addCaption, editCaption;
    QSize dialogSize;
    QList<DialogField> fields;
    QStringList startsToday; // date columns a new row proposes today for
    bool rereadAfterSave = false; // shows what the database filled in (the diary's date)

    // The checks of Save, in order: the required columns, then an e-mail column that,
    // when filled, must hold an "@".
    QList<RequiredField> required;
    QString emailColumn;
};

const RecordPanelTraits &recordPanelTraits(RecordKind kind);
const QList<RecordKind> &allRecordKinds();

// The kinds a contact may have, stored as the address book always stored them and shown
// in the interface's language (any other text may be typed).
QList<Choice> linkmanKinds();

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
