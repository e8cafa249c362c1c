#pragma once
// The query side of the search over everything, without widgets: what the user typed
// becomes quoted FTS5 terms (never FTS5 syntax of the user's), each kind is asked for its
// best rows, and each hit gets a line of context with the matched words marked.
#include "searchindex.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace qm {

struct SearchTerms {
    QStringList words; // matched as word prefixes, accents and case ignored
    QList<QStringList> phrases; // the words of each quoted phrase, in order
    QStringList cjk; // Chinese, Japanese or Korean runs, matched as substrings
    bool isEmpty() const { return words.isEmpty() && phrases.isEmpty() && cjk.isEmpty(); }
    QStringList needles() const; // everything to mark in the context
};

// Splits a typed text into terms; punctuation and operators are separators. Long input is
// cut to its first terms.
SearchTerms parseSearch(const QString &text);
// Whether a typed text is long enough to search: 2 characters, or 1 CJK character.
bool worthSearching(const QString &text);
// The FTS5 expression for the words and phrases (empty when there are none); with
// prefixes, the last word and longer words match the words they begin too.
QString wordsExpression(const SearchTerms &terms, bool prefixes = true);
// The FTS5 expression for the trigram table: the CJK runs of 3 characters or more.
QString trigramExpression(const SearchTerms &terms);
// The CJK runs too short for trigrams, matched with instr().
QStringList shortCjk(const SearchTerms &terms);

struct ContextLine {
    QString text;
    QList<QPair<int, int>> marks; // start and length within text
};
// A line of at most width characters around the first match of a needle in text (accents
// and case ignored; words at word starts, CJK anywhere), with every match in it marked.
ContextLine contextLine(const QString &text, const QStringList &needles, int width = 90);
// The line as rich text with the marks in bold, everything else escaped.
QString markedHtml(const ContextLine &line);

struct SearchHit {
    SearchKind kind;
    qint64 rowid = 0;
    QString title;
    QString date;
    ContextLine context;
};

struct SearchOutcome {
    QList<SearchHit> hits; // grouped by kind in searchKinds() order, best first in each
    bool interrupted = false; // a newer query took over
    bool damaged = false; // the index could not be read: it needs a build
};

// A read-only connection to search the database at path; nullptr (the cause logged) when
// it cannot be opened. Close it with sqlite3_close.
sqlite3 *openSearchConnection(const QString &path);

// Runs a query on a connection; cancelled() is asked while it runs and ends it early.
SearchOutcome runSearch(sqlite3 *db, const QString &text, int perKind = 8, const std::function<bool()> &cancelled = {});

// The name of a kind as the results show it ("Plans", "Mail").
QString searchKindName(SearchKind kind);

} // namespace qm

#include <QMetaType>
Q_DECLARE_METATYPE(qm::SearchOutcome)
