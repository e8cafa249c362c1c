#include "searchquery.h"
#include "logging.h"

#include <QCoreApplication>
#include <QVariant>
#include <QVector>
#include <sqlite3.h>

namespace qm {

namespace {

constexpr int kMaxTerms = 12;
constexpr int kMaxTermLength = 64;
constexpr int kRankedMatches = 2000;
constexpr int kPrefixLength = 4;

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c.isMark(); }

QString quoted(const QString &token) { return QLatin1Char('"') + QString(token).replace('"', "\"\"") + '"'; }

// The runs of word characters of a segment, each CJK run apart from the others.
void addRuns(const QString &segment, SearchTerms &terms, QStringList *phrase)
{
    qsizetype i = 0;
    while (i < segment.size()) {
        while (i < segment.size() && !isWordChar(segment.at(i)) && !segment.at(i).isSurrogate())
            ++i;
        qsizetype j = i;
        while (j < segment.size() && (isWordChar(segment.at(j)) || segment.at(j).isSurrogate()))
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

// Case folded, accents removed, each character remembering where it came from.
Folded fold(const QString &s)
{
    Folded f;
    f.text.reserve(s.size());
    f.origin.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.unicode() < 0x80) {
            f.text += c.toLower();
            f.origin << i;
            continue;
        }
        for (const QChar d : QString(c).normalized(QString::NormalizationForm_D)) {
            if (d.isMark())
                continue;
            for (const QChar e : QString(d).toCaseFolded()) {
                f.text += e;
                f.origin << i;
            }
        }
    }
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

QString oneLine(QString s)
{
    for (QChar &c : s)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    return s;
}

struct KindQuery {
    QString sql;
    QVariantList params;
};

KindQuery kindQuery(const SearchKindSpec &k, const SearchTerms &terms, int limit)
{
    KindQuery q;
    QStringList columns;
    for (const QString &c : k.columns)
        columns << QStringLiteral("t.") + c;
    const QString words = wordsExpression(terms);
    // A mail with CJK text is in the small trigram table too: short CJK is looked for there.
    const QString table = k.kind == SearchKind::Mail && !terms.cjk.isEmpty() ? k.cjk : k.table;
    QString from = QStringLiteral("%1 t").arg(table);
    if (!words.isEmpty()) {
        // Ranked among the newest matches: a word in every row costs no more than a rarer one.
        from = QStringLiteral("(select rowid as id, rank as r from %1 where %1 match ? order by rowid desc limit %3) w "
                              "cross join %2 t on t.rowid = w.id")
                   .arg(k.words, table)
                   .arg(kRankedMatches);
        q.params << words;
    }
    QStringList where{QStringLiteral("1")};
    const QString trigram = trigramExpression(terms);
    if (!trigram.isEmpty()) {
        where << QStringLiteral("t.rowid in (select rowid from %1 where %1 match ?)").arg(k.cjk);
        q.params << trigram;
    }
    for (const QString &s : shortCjk(terms)) {
        QStringList any;
        for (const QString &c : columns) {
            any << QStringLiteral("instr(%1, ?) > 0").arg(c);
            q.params << s;
        }
        where << QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    q.sql = QStringLiteral("select t.rowid, %1, %2, %3 from %4 where %5 order by %6t.rowid desc limit ?")
                .arg(k.titleSql, k.dateSql, columns.join(QStringLiteral(", ")), from,
                    where.join(QStringLiteral(" and ")), words.isEmpty() ? QString() : QStringLiteral("w.r, "));
    q.params << limit;
    return q;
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

// One kind's best rows; false when the query could not finish.
bool searchKind(sqlite3 *db, const SearchKindSpec &k, const SearchTerms &terms, int limit, SearchOutcome &out)
{
    const KindQuery q = kindQuery(k, terms, limit);
    sqlite3_stmt *s = nullptr;
    int rc = sqlite3_prepare_v2(db, q.sql.toUtf8().constData(), -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        bind(s, q.params);
        const QStringList needles = terms.needles();
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            out.hits << hitFromRow(k.kind, s, needles);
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

QString wordsExpression(const SearchTerms &terms)
{
    QStringList parts;
    // The word being typed is a prefix, and so is any longer one; an earlier short word
    // ("the", "for") is whole, as its prefix would draw in the doclists of many words.
    for (qsizetype i = 0; i < terms.words.size(); ++i) {
        const QString &w = terms.words.at(i);
        parts << quoted(w) + (i + 1 == terms.words.size() || w.size() >= kPrefixLength ? "*" : "");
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
    const QList<QPair<int, int>> matches = findMatches(text, needles);
    const int first = matches.isEmpty() ? 0 : matches.first().first;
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
    for (const auto &[at, length] : matches)
        if (at >= start && at + length <= start + width)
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

SearchOutcome runSearch(sqlite3 *db, const QString &text, int perKind, const std::function<bool()> &cancelled)
{
    SearchOutcome out;
    const SearchTerms terms = parseSearch(text);
    if (terms.isEmpty())
        return out;
    sqlite3_progress_handler(db, 2000, stopWhenCancelled, const_cast<std::function<bool()> *>(&cancelled));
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
