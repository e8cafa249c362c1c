#pragma once
// The website notes panel "Panel8": the read-only grid of links, a search by kind, and
// the boxes of the current note, edited in place with "Add", "Edit", "Delete", "Save".
// A double-click asks for the note's address to be opened in the browser.
#include <QUrl>
#include <QWidget>

class QLineEdit;

namespace qm {

class DBGrid;
class FieldBinder;
class RecordQuery;

class WebsiteNotesPanel : public QWidget {
    Q_OBJECT
public:
    explicit WebsiteNotesPanel(RecordQuery *query, QWidget *parent = nullptr);

    RecordQuery *query() const { return query_; }

    void search(); // "Query"
    void listAll(); // "All"
    void prior();
    void next();
    void add();
    void edit();
    void remove(); // "Delete"
    void save();
    void openCurrent(); // the double-click

Q_SIGNALS:
    // The address of the note to show in the browser's active tab; empty when the note
    // has none (the browser is shown without loading anything).
    void openRequested(const QUrl &url);

private:
    RecordQuery *query_;
    DBGrid *grid_;
    QLineEdit *keyword_;
    FieldBinder *binder_;
};

} // namespace qm
