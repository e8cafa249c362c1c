/*
 * Holds the library rules that need no window: the fixed kind list, statements with bound values
 * for listing, searching and removing rows, scan titles and full file names, the conversion of
 * file-name bytes to text, and the sorting of files by extension. isUtf8 and readableName both use
 * one sequence checker, utf8SequenceAt, so they agree on which bytes count as valid UTF-8.
 * classifyFile depends on fileExtension lowering the extension before the table lookup.
 */
#include "libraryrules.h"

#include <QHash>
#include <QStringDecoder>

namespace qm {

const QStringList &libraryKinds()
{
    // A function-local static is built once, on the first call, and shared by every caller, so the
    // returned reference stays valid.
    static const QStringList kinds{QStringLiteral("Music"), QStringLiteral("Movie"), QStringLiteral("Game"),
        QStringLiteral("Software"), QStringLiteral("Book"), QStringLiteral("Picture"), QStringLiteral("Other")};
    return kinds;
}

LibrarySql kindListSql(const QString &node)
{
    if (node == kAllKinds)
        return allRowsSql();
    // Node text outside the seven kinds, for example a misspelled kind, lists the rows of "Other"
    // rather than an empty list.
    const QString kind = libraryKinds().contains(node) ? node : QStringLiteral("Other");
    return {QStringLiteral("select * from doc where kind=?"), {kind}};
}

LibrarySql allRowsSql() { return {QStringLiteral("select * from doc"), {}}; }

LibrarySql titleSearchSql(const QString &text)
{
    QString t = text;
    // Backslash is doubled first so that the escapes added next for '%' and '_' are not escaped a
    // second time; for example "50%_off" becomes the pattern "%50\%\_off%".
    t.replace(u'\\', QStringLiteral("\\\\"));
    t.replace(u'%', QStringLiteral("\\%"));
    t.replace(u'_', QStringLiteral("\\_"));
    return {QStringLiteral("select * from doc where title like ? escape '\\'"), {u'%' + t + u'%'}};
}

LibrarySql removeKindSql(const QString &kind) { return {QStringLiteral("delete from doc where kind=?"), {kind}}; }

QString scanTitle(const QString &folder, const QString &fileName)
{
    // lastIndexOf gives -1 when there is no '/', so mid(0) keeps the whole folder;
    // "/home/u/Albums" with "a.mp3" gives "Albums-a.mp3".
    QString last = folder.mid(folder.lastIndexOf(u'/') + 1);
    // Characters, not UTF-16 units: a name is never cut inside a character.
    const QList<uint> chars = last.toUcs4();
    if (chars.size() > 30)
        last = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), 30);
    return last + u'-' + fileName;
}

QString fullFileName(const QString &path, const QString &fname) { return path + u'/' + fname; }

namespace {
// The length of the valid UTF-8 sequence at p (at most n bytes), 0 when there is none.
int utf8SequenceAt(const unsigned char *p, int n)
{
    const unsigned char c = p[0];
    int len;
    char32_t min, cp;
    // ASCII is one byte. Otherwise the lead byte sets the length, the smallest code point that
    // length may carry, and the lead's payload bits. Continuation bytes (10xxxxxx) and bytes 0xf8
    // and above cannot start a sequence.
    if (c < 0x80)
        return 1;
    if ((c & 0xe0) == 0xc0)
        len = 2, min = 0x80, cp = c & 0x1f;
    else if ((c & 0xf0) == 0xe0)
        len = 3, min = 0x800, cp = c & 0x0f;
    else if ((c & 0xf8) == 0xf0)
        len = 4, min = 0x10000, cp = c & 0x07;
    else
        return 0;
    // A sequence cut off by the end of the bytes is invalid.
    if (len > n)
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xc0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3f);
    }
    const bool surrogate = cp >= 0xd800 && cp <= 0xdfff;
    // Rejects overlong forms (C0 80 decodes to 0, which is below the two-byte minimum of 0x80),
    // code points past U+10FFFF and UTF-16 surrogates.
    return cp < min || cp > 0x10ffff || surrogate ? 0 : len;
}
} // namespace

bool isUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const int n = int(bytes.size());
    for (int i = 0; i < n;) {
        // ASCII bytes are stepped over without a call, and an empty array counts as UTF-8.
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = utf8SequenceAt(p + i, n - i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

QString readableName(const QByteArray &bytes)
{
    // The whole array is decoded at once, and the slower byte-by-byte walk runs only when this
    // reports an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString whole = utf8.decode(bytes);
    if (!utf8.hasError())
        return whole;
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const int n = int(bytes.size());
    for (int i = 0; i < n;) {
        const int len = utf8SequenceAt(p + i, n - i);
        if (len > 0) {
            out += QString::fromUtf8(bytes.constData() + i, len);
            i += len;
        } else {
            // For a byte that starts no valid sequence, 0x80-0x9f become U+FFFD and 0xa0 and above
            // become their Latin-1 character, so a lone E9 becomes 'é'.
            out += p[i] < 0xa0 ? QChar(QChar::ReplacementCharacter) : QChar(p[i]);
            ++i;
        }
    }
    return out;
}

bool isProgramKind(const QString &kind)
{
    // Case is ignored, so "game" also counts.
    return kind.compare(QLatin1String("Game"), Qt::CaseInsensitive) == 0
        || kind.compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0;
}

QString fileExtension(const QString &fname)
{
    const int dot = fname.lastIndexOf(u'.');
    // A name without a dot has no extension, so classifyFile gives it Other.
    if (dot < 0)
        return {};
    QString ext = fname.mid(dot);
    // Only ASCII A-Z is lowered, so "Song.MP3" gives ".mp3" and "a.tar.GZ" gives ".gz".
    for (QChar &c : ext)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return ext;
}

FileClass classifyFile(const QString &fname)
{
    // The first line is the classic set; the rest are today's common containers.
    static const QHash<QString, FileClass> classes{{".mp3", FileClass::Audio}, {".wma", FileClass::Audio},
        {".mpeg", FileClass::Video}, {".mpg", FileClass::Video}, {".dat", FileClass::Video}, {".asf", FileClass::Video},
        {".asx", FileClass::Video}, //
        {".ogg", FileClass::Audio}, {".oga", FileClass::Audio}, {".opus", FileClass::Audio},
        {".flac", FileClass::Audio}, {".wav", FileClass::Audio}, {".m4a", FileClass::Audio}, {".mp4", FileClass::Video},
        {".mkv", FileClass::Video}, {".webm", FileClass::Video}, {".avi", FileClass::Video}, //
        {".htm", FileClass::Page}, {".html", FileClass::Page}, {".txt", FileClass::Page}};
    // An unknown extension, or none at all, gives Other.
    return classes.value(fileExtension(fname), FileClass::Other);
}

} // namespace qm
