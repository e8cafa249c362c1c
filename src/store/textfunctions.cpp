#include "textfunctions.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace qm {

namespace {

// The case-folded code points of a UTF-8 text; ASCII without building a QString.
std::u32string folded(const char *text, int size)
{
    std::u32string out;
    out.reserve(size_t(size));
    int i = 0;
    for (; i < size && static_cast<unsigned char>(text[i]) < 0x80; ++i) {
        const char c = text[i];
        out += char32_t(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    if (i < size) {
        const QList<uint> rest = QString::fromUtf8(text + i, size - i).toCaseFolded().toUcs4();
        for (uint c : rest)
            out += char32_t(c);
    }
    return out;
}

int collateNoCase(void *, int n1, const void *s1, int n2, const void *s2)
{
    const auto *a = static_cast<const unsigned char *>(s1);
    const auto *b = static_cast<const unsigned char *>(s2);
    // Equal ASCII prefixes need no folding of their own.
    int i = 0;
    for (; i < n1 && i < n2 && a[i] < 0x80 && b[i] < 0x80; ++i) {
        const int ca = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i];
        const int cb = b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i];
        if (ca != cb)
            return ca - cb;
    }
    if (i == n1 || i == n2)
        return (n1 - i) - (n2 - i) < 0 ? -1 : ((n1 - i) - (n2 - i) > 0 ? 1 : 0);
    const std::u32string fa = folded(reinterpret_cast<const char *>(a + i), n1 - i);
    const std::u32string fb = folded(reinterpret_cast<const char *>(b + i), n2 - i);
    return fa.compare(fb);
}

// A pattern split at its % signs into pieces of literal characters and _ wildcards.
struct Piece {
    std::u32string chars;
    std::vector<bool> any; // per character: a _ wildcard
    bool plain = true; // no wildcard at all
};

struct Pattern {
    std::vector<Piece> pieces; // one more than the % signs
};

Pattern compile(const std::u32string &p, char32_t escape, bool hasEscape)
{
    Pattern out;
    out.pieces.emplace_back();
    for (size_t i = 0; i < p.size(); ++i) {
        char32_t c = p[i];
        bool wild = false;
        if (hasEscape && c == escape && i + 1 < p.size()) {
            c = p[++i];
        } else if (c == U'%') {
            out.pieces.emplace_back();
            continue;
        } else if (c == U'_') {
            wild = true;
        }
        Piece &piece = out.pieces.back();
        piece.chars += c;
        piece.any.push_back(wild);
        piece.plain = piece.plain && !wild;
    }
    return out;
}

bool matchesAt(const Piece &piece, const std::u32string &t, size_t at)
{
    if (at + piece.chars.size() > t.size())
        return false;
    for (size_t k = 0; k < piece.chars.size(); ++k)
        if (!piece.any[k] && piece.chars[k] != t[at + k])
            return false;
    return true;
}

// The first place in [from, end) where the whole piece fits and matches, or npos.
size_t find(const Piece &piece, const std::u32string &t, size_t from, size_t end)
{
    const size_t n = piece.chars.size();
    if (n > end || from > end - n)
        return std::u32string::npos;
    if (piece.plain) {
        const size_t at = t.find(piece.chars, from);
        return at != std::u32string::npos && at <= end - n ? at : std::u32string::npos;
    }
    for (size_t at = from; at <= end - n; ++at)
        if (matchesAt(piece, t, at))
            return at;
    return std::u32string::npos;
}

// The first piece at the start, the last at the end, and each one between at its
// leftmost place after the one before: all pieces have a fixed length, so the leftmost
// choice never loses a match and nothing is tried twice.
bool matches(const Pattern &p, const std::u32string &t)
{
    const Piece &head = p.pieces.front();
    if (p.pieces.size() == 1)
        return head.chars.size() == t.size() && matchesAt(head, t, 0);
    const Piece &tail = p.pieces.back();
    if (head.chars.size() + tail.chars.size() > t.size() || !matchesAt(head, t, 0)
        || !matchesAt(tail, t, t.size() - tail.chars.size()))
        return false;
    size_t from = head.chars.size();
    const size_t end = t.size() - tail.chars.size();
    for (size_t i = 1; i + 1 < p.pieces.size(); ++i) {
        const Piece &piece = p.pieces[i];
        if (piece.chars.empty())
            continue;
        const size_t at = find(piece, t, from, end);
        if (at == std::u32string::npos)
            return false;
        from = at + piece.chars.size();
    }
    return true;
}

struct CompiledPattern {
    char32_t escape;
    bool hasEscape;
    Pattern pattern;
};

void likeFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    const auto text = [](sqlite3_value *v) {
        const char *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return folded(t, sqlite3_value_bytes(v));
    };
    char32_t escape = 0;
    if (argc == 3) {
        const std::u32string e = text(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    // The pattern is compiled once per statement (a bound value stays), not once per row.
    if (auto *cached = static_cast<CompiledPattern *>(sqlite3_get_auxdata(ctx, 0));
        cached && cached->escape == escape && cached->hasEscape == (argc == 3)) {
        sqlite3_result_int(ctx, matches(cached->pattern, text(argv[1])) ? 1 : 0);
        return;
    }
    auto *fresh = new CompiledPattern{escape, argc == 3, compile(text(argv[0]), escape, argc == 3)};
    sqlite3_result_int(ctx, matches(fresh->pattern, text(argv[1])) ? 1 : 0);
    // Last: SQLite may free it at once.
    sqlite3_set_auxdata(ctx, 0, fresh, [](void *p) { delete static_cast<CompiledPattern *>(p); });
}

} // namespace

QString likeLiteral(const QString &text)
{
    QString t = text;
    t.replace(u'\\', QStringLiteral("\\\\"));
    t.replace(u'%', QStringLiteral("\\%"));
    t.replace(u'_', QStringLiteral("\\_"));
    return t;
}

void registerTextFunctions(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, collateNoCase, nullptr);
    for (int args : {2, 3})
        sqlite3_create_function(db, "like", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFn, nullptr,
            nullptr);
}

} // namespace qm
