#include "searchquery.h"
#include "logging.h"
#include "searchrank.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QVariant>
#include <QVector>
#include <sqlite3.h>

namespace qm {

namespace {

constexpr int kMaxTerms = 12;
constexpr int kMaxTermLength = 64;
constexpr int kRankedMatches = 200;
constexpr int kPrefixLength = 4;

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c.isMark(); }

QString quoted(const QString &token) { return QLatin1Char('"') + QString(token).replace('"', "\"\"") + '"'; }

// The runs of word characters of a segment, each CJK run apart from the others.
void addRuns(const QString &segment, SearchTerms &terms, QStringList *phrase)
{
    qsizetype i = 0;
    while (i < segment.size()) {
        // The same runs as the trigram tables keep of a text (cjkRuns).
        while (i < segment.size() && !isSearchWordChar(segment.at(i)))
            ++i;
        qsizetype j = i;
        while (j < segment.size() && isSearchWordChar(segment.at(j)))
            ++j;
        const QString run = segment.mid(i, j - i).left(kMaxTermLength);
        i = j;
        if (run.isEmpty())
            continue;
        if (hasCjk(run))
            terms.cjk << run;
        else if (phrase)
            *phrase << run;
        else
            terms.words << run;
    }
}

int termCount(const SearchTerms &t)
{
    int n = int(t.words.size() + t.cjk.size());
    for (const QStringList &p : t.phrases)
        n += int(p.size());
    return n;
}

struct Folded {
    QString text;
    QVector<int> origin; // the source index of each folded character
};

// Case folded, accents removed, each character remembering where it came from. ASCII,
// most of a long mail, takes the short way.
Folded fold(const QString &s)
{
    Folded f;
    f.text.resize(s.size());
    f.origin.resize(s.size());
    qsizetype n = 0;
    const auto put = [&](QChar c, int from) {
        if (n == f.text.size()) {
            f.text.resize(n * 2 + 8);
            f.origin.resize(n * 2 + 8);
        }
        f.text[n] = c;
        f.origin[n++] = from;
    };
    for (int i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < 0x80) {
            put(QChar(c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c), i);
            continue;
        }
        for (const QChar d : QString(QChar(c)).normalized(QString::NormalizationForm_D)) {
            if (d.isMark())
                continue;
            for (const QChar e : QString(d).toCaseFolded())
                put(e, i);
        }
    }
    f.text.truncate(n);
    f.origin.resize(n);
    return f;
}

// Matches in source positions: needles at word starts, CJK anywhere.
QList<QPair<int, int>> findMatches(const QString &text, const QStringList &needles)
{
    const Folded f = fold(text);
    QList<QPair<int, int>> out;
    for (const QString &needle : needles) {
        const QString n = fold(needle).text;
        if (n.isEmpty())
            continue;
        const bool anywhere = hasCjk(needle);
        for (qsizetype p = f.text.indexOf(n); p >= 0 && out.size() < 200; p = f.text.indexOf(n, p + 1)) {
            if (!anywhere && p > 0 && isWordChar(f.text.at(p - 1)))
                continue;
            const int start = f.origin.at(p), end = f.origin.at(p + n.size() - 1) + 1;
            out << qMakePair(start, end - start);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The matches in text.mid(from, length), as positions in text; the character before from
// tells whether a match at from begins a word.
QList<QPair<int, int>> matchesWithin(const QString &text, int from, int length, const QStringList &needles)
{
    const int lead = from > 0 ? 1 : 0;
    QList<QPair<int, int>> out;
    for (const auto &[at, n] : findMatches(text.mid(from - lead, length + lead), needles))
        if (at >= lead)
            out << qMakePair(at + from - lead, n);
    return out;
}

// The first match, or -1; looked for a piece at a time, so that a long mail is folded
// only as far as its first match.
int firstMatch(const QString &text, const QStringList &needles)
{
    constexpr int piece = 4096, overlap = 4 * kMaxTermLength;
    for (int at = 0; at < text.size(); at += piece) {
        const QList<QPair<int, int>> found = matchesWithin(text, at, piece + overlap, needles);
        if (!found.isEmpty() && found.first().first < at + piece)
            return found.first().first;
    }
    return -1;
}

QString oneLine(QString s)
{
    for (QChar &c : s)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    return s;
}

QString joined(const QStringList &columns, const QString &prefix)
{
    QStringList out;
    for (const QString &c : columns)
        out << prefix + c;
    return out.join(QStringLiteral(", "));
}

struct KindQuery {
    QString sql;
    QVariantList params;
};

// The rows of a kind matching the words and long CJK terms, from the index alone: ranked
// among the newest matches, so a word in every row costs no more than a rarer one.
QString indexCandidates(const SearchKindSpec &k, const SearchTerms &terms, bool prefixes, QVariantList &params)
{
    const QString words = wordsExpression(terms, prefixes);
    const QString trigram = trigramExpression(terms);
    QString sql;
    if (!words.isEmpty()) {
        sql = QStringLiteral("select rowid as id, qm_rank(%1) as r from %1 where %1 match ?").arg(k.words);
        params << words;
        if (!trigram.isEmpty())
            sql += QStringLiteral(" and rowid in (select rowid from %1 where %1 match ?)").arg(k.cjk);
    } else {
        sql = QStringLiteral("select rowid as id, 0 as r from %1 where %1 match ?").arg(k.cjk);
    }
    if (!trigram.isEmpty())
        params << trigram;
    return sql + QStringLiteral(" order by rowid desc limit %1").arg(kRankedMatches);
}

// Without short CJK terms the index alone picks the rows; only those few are read.
KindQuery rankedQuery(const SearchKindSpec &k, const SearchTerms &terms, bool prefixes, int limit)
{
    KindQuery q;
    const QString candidates = indexCandidates(k, terms, prefixes, q.params);
    q.sql = QStringLiteral("select t.rowid, %1, %2, %3 from (select id, r from (%4) order by r, id desc limit ?) w "
                           "cross join %5 t on t.rowid = w.id order by w.r, w.id desc")
                .arg(k.titleSql, k.dateSql, joined(k.columns, QStringLiteral("t.")), candidates, k.table);
    q.params << limit;
    return q;
}

// Short CJK terms are looked for in the text itself, newest rows first, stopping at the
// limit: a substring has no rank worth the cost of reading every row that has it. Mail's
// CJK text is in its trigram table, the only mails that can hold it.
KindQuery substringQuery(const SearchKindSpec &k, const SearchTerms &terms, bool prefixes, int limit)
{
    KindQuery q;
    const bool mail = k.kind == SearchKind::Mail;
    const QString f = mail ? QStringLiteral("f.") : QStringLiteral("t.");
    QString from = mail ? QStringLiteral("%1 f cross join %2 t on t.rowid = f.rowid").arg(k.cjk, k.table)
                        : QStringLiteral("%1 t").arg(k.table);
    QStringList where;
    const QString words = wordsExpression(terms, prefixes);
    if (!words.isEmpty()) {
        from = QStringLiteral("(select rowid as id from %1 where %1 match ? order by rowid desc) w cross join ")
                   .arg(k.words)
            + from;
        where << f + QStringLiteral("rowid = w.id");
        q.params << words;
    }
    const QString trigram = trigramExpression(terms);
    if (!trigram.isEmpty()) {
        where << f + QStringLiteral("rowid in (select rowid from %1 where %1 match ?)").arg(k.cjk);
        q.params << trigram;
    }
    for (const QString &s : shortCjk(terms)) {
        QStringList any;
        for (const QString &c : k.columns) {
            any << QStringLiteral("instr(%1, ?) > 0").arg(f + c);
            q.params << s;
        }
        where << QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    q.sql = QStringLiteral("select t.rowid, %1, %2, %3 from %4 where %5 order by %6 desc limit ?")
                .arg(k.titleSql, k.dateSql, joined(k.columns, QStringLiteral("t.")), from,
                    where.join(QStringLiteral(" and ")), words.isEmpty() ? f + QStringLiteral("rowid") : "w.id");
    q.params << limit;
    return q;
}

KindQuery kindQuery(const SearchKindSpec &k, const SearchTerms &terms, bool prefixes, int limit)
{
    return shortCjk(terms).isEmpty() ? rankedQuery(k, terms, prefixes, limit)
                                     : substringQuery(k, terms, prefixes, limit);
}

QString text(sqlite3_stmt *s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
        sqlite3_column_bytes(s, column));
}

SearchHit hitFromRow(SearchKind kind, sqlite3_stmt *s, const QStringList &needles)
{
    SearchHit hit{kind, sqlite3_column_int64(s, 0), oneLine(text(s, 1)).simplified(), text(s, 2), {}};
    const int n = sqlite3_column_count(s);
    // The first column with a match gives the context; the title only when nothing else has one.
    for (int c = 3; c < n && hit.context.marks.isEmpty(); ++c) {
        const QString value = text(s, c);
        const ContextLine line = contextLine(value, needles);
        if (!line.marks.isEmpty() && (line.text.simplified() != hit.title || hit.context.text.isEmpty()))
            hit.context = line;
        else if (hit.context.text.isEmpty() && !value.trimmed().isEmpty() && value.simplified() != hit.title)
            hit.context = line;
    }
    if (hit.title.isEmpty())
        hit.title = hit.context.text.left(60).simplified();
    return hit;
}

void bind(sqlite3_stmt *s, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        if (params.at(i).typeId() == QMetaType::Int) {
            sqlite3_bind_int(s, i + 1, params.at(i).toInt());
            continue;
        }
        const QByteArray t = params.at(i).toString().toUtf8();
        sqlite3_bind_text(s, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
}

int stopWhenCancelled(void *cancelled)
{
    const auto *f = static_cast<const std::function<bool()> *>(cancelled);
    return (*f && (*f)()) ? 1 : 0;
}

// Appends the rows of one query not already among the kind's hits; false when it could
// not finish.
bool runKindQuery(sqlite3 *db, const SearchKindSpec &k, const SearchTerms &terms, bool prefixes, int limit,
    SearchOutcome &out)
{
    QSet<qint64> seen;
    for (const SearchHit &h : std::as_const(out.hits))
        if (h.kind == k.kind)
            seen << h.rowid;
    const KindQuery q = kindQuery(k, terms, prefixes, limit);
    sqlite3_stmt *s = nullptr;
    int rc = sqlite3_prepare_v2(db, q.sql.toUtf8().constData(), -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        bind(s, q.params);
        const QStringList needles = terms.needles();
        while (seen.size() < limit && (rc = sqlite3_step(s)) == SQLITE_ROW)
            if (!seen.contains(sqlite3_column_int64(s, 0))) {
                out.hits << hitFromRow(k.kind, s, needles);
                seen << out.hits.last().rowid;
            }
        if (rc == SQLITE_ROW)
            rc = SQLITE_DONE;
    }
    const int code = rc & 0xff;
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(s);
    if (code == SQLITE_DONE)
        return true;
    if (code == SQLITE_INTERRUPT) {
        out.interrupted = true;
        return false;
    }
    // Anything else means the index is missing or damaged: the words typed never reach FTS5 syntax.
    qCWarning(lcSearch) << "The search index of" << k.table << "cannot be read:" << message;
    out.damaged = true;
    return true;
}

// One kind's best rows: those with the words as typed first; when they are fewer than the
// limit, those where a word is the beginning of a longer one. A word as a prefix makes
// FTS5 gather the rows of every word it begins, all of them, before the first is ranked.
bool searchKind(sqlite3 *db, const SearchKindSpec &k, const SearchTerms &terms, int limit, SearchOutcome &out)
{
    const qsizetype before = out.hits.size();
    const bool damagedBefore = out.damaged;
    if (!runKindQuery(db, k, terms, false, limit, out))
        return false;
    const bool full = out.hits.size() - before >= limit;
    if (full || (out.damaged && !damagedBefore) || wordsExpression(terms, true) == wordsExpression(terms, false))
        return true;
    return runKindQuery(db, k, terms, true, limit, out);
}

} // namespace

QStringList SearchTerms::needles() const
{
    QStringList out = words + cjk;
    for (const QStringList &p : phrases)
        out << p;
    return out;
}

SearchTerms parseSearch(const QString &text)
{
    SearchTerms terms;
    const QStringList segments = text.left(kMaxTerms * (kMaxTermLength + 2) * 4).split(QLatin1Char('"'));
    for (int i = 0; i < segments.size(); ++i) {
        // Odd segments lie between quotes; an unclosed quote's text counts as a phrase too.
        if (i % 2 == 1) {
            QStringList phrase;
            addRuns(segments.at(i), terms, &phrase);
            if (phrase.size() == 1)
                terms.phrases << phrase; // one quoted word: that word whole, not as a prefix
            else if (!phrase.isEmpty())
                terms.phrases << phrase;
        } else {
            addRuns(segments.at(i), terms, nullptr);
        }
    }
    while (termCount(terms) > kMaxTerms) {
        if (!terms.words.isEmpty())
            terms.words.removeLast();
        else if (!terms.cjk.isEmpty())
            terms.cjk.removeLast();
        else
            terms.phrases.removeLast();
    }
    return terms;
}

bool worthSearching(const QString &text)
{
    const SearchTerms t = parseSearch(text);
    int letters = 0;
    for (const QString &n : t.needles())
        letters += int(n.size());
    return !t.cjk.isEmpty() || letters >= 2;
}

QString wordsExpression(const SearchTerms &terms, bool prefixes)
{
    QStringList parts;
    // The word being typed is a prefix, and so is any longer one; an earlier short word
    // ("the", "for") is whole, as its prefix would draw in the doclists of many words.
    for (qsizetype i = 0; i < terms.words.size(); ++i) {
        const QString &w = terms.words.at(i);
        const bool prefix = prefixes && (i + 1 == terms.words.size() || w.size() >= kPrefixLength);
        parts << quoted(w) + (prefix ? "*" : "");
    }
    for (const QStringList &p : terms.phrases)
        parts << quoted(p.join(QLatin1Char(' ')));
    return parts.join(QLatin1Char(' '));
}

QString trigramExpression(const SearchTerms &terms)
{
    QStringList parts;
    for (const QString &c : terms.cjk)
        if (c.toUcs4().size() >= 3)
            parts << quoted(c);
    return parts.join(QLatin1Char(' '));
}

QStringList shortCjk(const SearchTerms &terms)
{
    QStringList out;
    for (const QString &c : terms.cjk)
        if (c.toUcs4().size() < 3)
            out << c;
    return out;
}

ContextLine contextLine(const QString &text, const QStringList &needles, int width)
{
    const int first = qMax(0, firstMatch(text, needles));
    int start = qMax(0, first - width / 3);
    // Start at a word's beginning when one is near.
    for (int i = start; i > 0 && i > start - 12; --i)
        if (text.at(i - 1).isSpace()) {
            start = i;
            break;
        }
    ContextLine line;
    const QString prefix = start > 0 ? QStringLiteral("…") : QString();
    line.text = prefix + oneLine(text.mid(start, width));
    if (start + width < text.size())
        line.text += QStringLiteral("…");
    for (const auto &[at, length] : matchesWithin(text, start, width, needles))
        line.marks << qMakePair(int(at - start + prefix.size()), length);
    return line;
}

QString markedHtml(const ContextLine &line)
{
    QString out;
    int at = 0;
    for (const auto &[start, length] : line.marks) {
        if (start < at)
            continue; // overlaps the previous mark
        out += line.text.mid(at, start - at).toHtmlEscaped();
        out += QStringLiteral("<b>") + line.text.mid(start, length).toHtmlEscaped() + QStringLiteral("</b>");
        at = start + length;
    }
    return out + line.text.mid(at).toHtmlEscaped();
}

sqlite3 *openSearchConnection(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        qCWarning(lcSearch) << "Cannot open the database to search:" << sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

SearchOutcome runSearch(sqlite3 *db, const QString &text, int perKind, const std::function<bool()> &cancelled)
{
    SearchOutcome out;
    const SearchTerms terms = parseSearch(text);
    if (terms.isEmpty())
        return out;
    if (!registerSearchRank(db)) {
        qCWarning(lcSearch) << "FTS5 is not available to search";
        out.damaged = true;
        return out;
    }
    sqlite3_progress_handler(db, 1000, stopWhenCancelled, const_cast<std::function<bool()> *>(&cancelled));
    for (const SearchKindSpec &k : searchKinds())
        if (!searchKind(db, k, terms, perKind, out))
            break;
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    return out;
}

QString searchKindName(SearchKind kind)
{
    switch (kind) {
    case SearchKind::Plan:
        return QCoreApplication::translate("qm", "Plans");
    case SearchKind::Memo:
        return QCoreApplication::translate("qm", "Memos");
    case SearchKind::Diary:
        return QCoreApplication::translate("qm", "Diary");
    case SearchKind::Contact:
        return QCoreApplication::translate("qm", "Contacts");
    case SearchKind::Alert:
        return QCoreApplication::translate("qm", "Alerts");
    case SearchKind::Appointment:
        return QCoreApplication::translate("qm", "Appointments");
    case SearchKind::WebsiteNote:
        return QCoreApplication::translate("qm", "Website notes");
    case SearchKind::Mail:
        return QCoreApplication::translate("qm", "Mail");
    case SearchKind::Library:
        return QCoreApplication::translate("qm", "Library");
    }
    return {};
}

} // namespace qm
