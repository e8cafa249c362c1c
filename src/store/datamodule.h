#pragma once
// The data module: the one database connection, one query per table and the scratch
// query. It holds no logic of its own: each screen issues its own SQL texts through
// these queries.
#include "database.h"
#include "programfolder.h"
#include "recordquery.h"

#include <QList>
#include <QObject>

namespace qm {

class DataModule : public QObject {
    Q_OBJECT
public:
    // Opens the database at path (by default the one of the folder layout in force) and
    // then every query with its initial text, in order. Throws qm::Error naming the file
    // and the engine's error.
    explicit DataModule(const QString &path = databasePath(), QObject *parent = nullptr,
        Database::DateRewrite rewrite = Database::DateRewrite::AtOpen);
    ~DataModule() override;

    Database database;

    RecordQuery *planQuery, *appointQuery, *memoQuery, *diaryQuery, *awakeQuery, *mailQuery, *linksQuery, *linkmanQuery,
        *ExecQuery, *docQuery, *msgIDQuery, *accountQuery;

    // Every query, in the order they are opened.
    QList<RecordQuery *> queries() const { return queries_; }
    // The queries whose unsaved changes are written when the main window closes, in order.
    QList<RecordQuery *> closingOrder() const;
    // Posts each query of the closing order that holds unsaved changes; a query in insert
    // or edit state with nothing changed writes nothing. Stops at the first refusal and
    // throws its error.
    void postPendingEdits();

    // After the database's content was replaced (a restore) on the open connection:
    // reopens every query with the text and values it held, in the order of start-up,
    // except the scratch query, which the reminder tick runs anew each second. Opens all
    // it can and then throws the first error.
    // upToDate: whoever replaced it has brought it up to date already (our own tables,
    // the date texts), as opening the file does; otherwise that is done here first.
    void databaseReplaced(bool upToDate = false);

    // While a restore puts another content in place through a connection of its own,
    // nothing may use this one (the reminder tick waits a turn).
    bool isBeingReplaced() const { return beingReplaced_; }
    void setBeingReplaced(bool on) { beingReplaced_ = on; }

Q_SIGNALS:
    // The database's content was replaced and the queries reopened.
    void replaced();
    // A receive run stored mail, which waits for the search index.
    void mailReceived();

private:
    RecordQuery *makeQuery(const QString &name, const QString &sql);
    QList<RecordQuery *> queries_;
    bool beingReplaced_ = false;
};

} // namespace qm
