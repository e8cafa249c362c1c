#pragma once
// The search index over everything: one FTS5 table of words per kind (unicode61, accents
// removed) and one trigram table per kind holding only the columns with Chinese, Japanese
// or Korean text (of received mail only the CJK runs). The record kinds are indexed by plain SQL triggers on their
// tables (so the sqlite3 tool keeps the index current too); mail is indexed by the same triggers from its stored text,
// or, when received, from its decoded text only, after the receive run (indexWaitingMail).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qm {

class Database;
struct OwnSchemaObject;

enum class SearchKind { Plan, Memo, Diary, Contact, Alert, Appointment, WebsiteNote, Mail, Library };

struct SearchKindSpec {
    SearchKind kind;
    QString table; // where the text lives (mail: our own contentful index table)
    QString words; // FTS5 table of words
    QString cjk; // FTS5 trigram table of the rows holding CJK text
    QStringList columns; // indexed text columns of table, in FTS column order
    QString titleSql; // over the alias t
    QString dateSql; // over the alias t
};

// Every kind, in the order results are grouped.
const QList<SearchKindSpec> &searchKinds();
const SearchKindSpec &searchKind(SearchKind kind);

// The tables and triggers of the index, for the one list of our own objects.
QList<OwnSchemaObject> searchSchemaObjects();

// Whether the index was built completely by this version (a file made before the index
// existed, or one whose index was found damaged, is not).
bool searchIndexIsCurrent(Database &db);
// Marks the index as needing a build (done when a query finds it damaged).
void markSearchIndexStale(Database &db);
// Builds the whole index anew, one kind per transaction so that writers wait for one kind
// at most; progress(done, total) after each kind. Throws qm::Error.
void rebuildSearchIndex(Database &db, const std::function<void(int, int)> &progress = {});

// A damaged index must not cost the user a save: the index's triggers write to it on
// every save. After a write failed, work (the write again) runs once more without the
// index's triggers, in a savepoint; when it then succeeds, the triggers stay away, the
// index is marked stale and the handlers are told (to build it anew), and true comes
// back. False (nothing kept) when the index was not the cause. Only for failures a
// damaged index can cause (a damaged file, an error, a constraint).
bool writeWithoutSearchIndex(Database &db, int failure, const std::function<void()> &work);
// Takes the index's triggers away and marks it stale, telling the handlers. For a writer
// whose own index writes failed (the receiving batch).
void setSearchIndexAside(Database &db);
// Handlers told, on the writer's thread, the path of a database whose index was set
// aside. add returns an id for remove.
int addSearchIndexAsideHandler(const std::function<void(const QString &path)> &handler);
void removeSearchIndexAsideHandler(int id);
// A cheap look for damage (the engine's own integrity check reads the whole index): each
// table's structure record read, the first and last page of each of its segments there,
// a query answered, every trigger in place.
bool searchIndexLooksWhole(Database &db);

// Inside a writer's transaction: mail rows inserted meanwhile are left to the writer, who
// hands them to the index itself (leaveMailForIndex or indexMail), so their text is
// tokenized once, decoded, not once raw and once decoded. Turn it off again before the
// commit; a rollback turns it off too.
void setMailIndexedByWriter(Database &db, bool on);
// Received mail waits for the index in a list of rowids: a receive run stores its mails
// without tokenizing them (which cost it as much again as storing them), and
// indexWaitingMail indexes them after the run, off its path. Call add in the transaction
// that wrote the mail row.
class MailIndexWaitingList {
public:
    explicit MailIndexWaitingList(Database &db);
    ~MailIndexWaitingList();
    void add(qint64 rowid);

private:
    Database &db_;
    struct Prepared;
    Prepared *prepared_;
};
// Indexes the mail waiting for the index, a few hundred rows a transaction, until none is
// left or stop() says so; returns how many rows it took off the list. Nothing while the
// index is not in place (set aside): its build takes every row. Throws qm::Error.
int indexWaitingMail(Database &db, const std::function<bool()> &stop = {});
// How many mails wait for the index.
int mailWaitingForIndex(Database &db);

// Mails' decoded text (HTML reduced to text), gathered and written in one statement per
// index table. SQLite 3.40's FTS5 writes its pending terms out at every statement
// savepoint, which every insert into mail (a table with triggers) opens: mails indexed one
// by one leave a segment each, and merging those cost more than storing the mails.
class MailIndexBatch {
public:
    void add(qint64 rowid, const QString &from, const QString &subject, const QString &content);
    qsizetype size() const { return rows_.size(); }
    // Writes the gathered rows (their mail rows must exist) and forgets them. Throws qm::Error.
    void write(Database &db);

private:
    void writeRows(Database &db);
    struct Row {
        qint64 rowid;
        QString from, subject, body;
        QString cjkFrom, cjkSubject, cjkBody; // null without CJK text
    };
    QList<Row> rows_;
};

// Replaces a mail's indexed text with its decoded text (HTML reduced to text). Call it in
// the transaction that wrote the mail row.
void indexMail(Database &db, qint64 rowid, const QString &from, const QString &subject, const QString &content);

// The visible text of an HTML page: no tags, scripts or styles; entities decoded.
QString htmlToText(const QString &html);
// Whether text holds Chinese, Japanese or Korean characters.
bool hasCjk(const QString &text);
// Whether c belongs to a word where the search splits text: letters, digits, marks and
// the halves of characters beyond the first plane.
bool isSearchWordChar(QChar c);
// The runs of word characters holding CJK text, one a line, or a null string when there
// are none: all a trigram table needs of a text to find every CJK term in it, as a CJK
// term is itself such a run or part of one.
QString cjkRuns(const QString &text);

} // namespace qm
