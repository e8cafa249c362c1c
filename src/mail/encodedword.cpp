#include "encodedword.h"

#include <cerrno>
#include <cstring>
#include <glib.h>
#include <gmime/gmime.h>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>

namespace qm {

namespace {

int hexValue(char c)
{
    // As the mail programs of old read it: digits, then letters from "A" on.
    const int code = static_cast<unsigned char>(c);
    return code <= '9' ? code - 48 : code - 55;
}

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool isValidUtf8(const QByteArray &bytes) { return g_utf8_validate(bytes.constData(), bytes.size(), nullptr); }

bool isUtf8Label(const QByteArray &lower)
{
    return lower.isEmpty() || lower == "utf-8" || lower == "utf8" || lower == "us-ascii";
}

// The iconv name of a charset label, already lower case.
QByteArray iconvName(const QByteArray &lower)
{
    if (lower == "gb2312" || lower == "gbk" || lower == "x-gbk" || lower == "cp936" || lower == "euc-cn")
        return "GBK";
    if (lower == "gb18030")
        return "GB18030";
    initMime();
    return g_mime_charset_iconv_name(lower.constData());
}

// One iconv conversion into UTF-8, opened once and used for many texts.
class Converter {
public:
    explicit Converter(const QByteArray &lower) : cd_(iconv_open("UTF-8", iconvName(lower).constData())) { }
    ~Converter()
    {
        if (ok())
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool ok() const { return cd_ != iconv_t(-1); }

    // The bytes as text; each byte that starts no readable sequence gives U+FFFD.
    QString convert(const QByteArray &bytes)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // the initial shift state
        QByteArray out(bytes.size() * 2 + 16, Qt::Uninitialized);
        char *in = const_cast<char *>(bytes.constData());
        size_t inLeft = size_t(bytes.size());
        size_t used = 0;
        while (inLeft > 0) {
            char *o = out.data() + used;
            size_t outLeft = size_t(out.size()) - used;
            const size_t rc = iconv(cd_, &in, &inLeft, &o, &outLeft);
            const int error = errno;
            used = size_t(o - out.data());
            if (rc != size_t(-1))
                break;
            if (error == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ, or EINVAL at the end: that byte is unreadable; reading goes on after it.
            if (size_t(out.size()) - used < 3)
                out.resize(out.size() * 2);
            memcpy(out.data() + used, "\xEF\xBF\xBD", 3);
            used += 3;
            ++in;
            --inLeft;
        }
        return QString::fromUtf8(out.constData(), qsizetype(used));
    }

private:
    iconv_t cd_;
};

// Text in the charsets one call meets, each opened once for the call.
class Charsets {
public:
    QString text(const QByteArray &bytes, const QByteArray &lower)
    {
        if (isUtf8Label(lower))
            return QString::fromUtf8(bytes);
        std::unique_ptr<Converter> &c = open_[lower];
        if (!c)
            c = std::make_unique<Converter>(lower);
        return c->ok() ? c->convert(bytes) : QString::fromUtf8(bytes);
    }

private:
    std::map<QByteArray, std::unique_ptr<Converter>> open_;
};

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool isBlank(QStringView s)
{
    for (QChar c : s)
        if (!isBlank(c))
            return false;
    return true;
}

// One encoded word found at a position: its extent, its charset (lower case) and bytes.
struct Word {
    qsizetype end = -1; // one past the closing "?="
    QByteArray charset;
    QByteArray bytes;
};

// Reads the words of one text from left to right. Each try looks no further than the
// third "?" after its "=?" or, for the closing "?=", from where the last search for it
// ended: every character is looked at a bounded number of times, however the text is made.
class WordScanner {
public:
    explicit WordScanner(QStringView s) : s_(s) { }

    // The encoded word at p ("=?"), or one with end -1.
    Word at(qsizetype p)
    {
        qsizetype q1 = p + 2; // the "?" after the charset, which holds no "?", "=" or blank
        while (q1 < s_.size() && s_[q1] != u'?' && s_[q1] != u'=' && !isBlank(s_[q1]))
            ++q1;
        if (q1 == p + 2 || q1 + 2 >= s_.size() || s_[q1] != u'?' || s_[q1 + 2] != u'?')
            return {};
        const QChar letter = s_[q1 + 1];
        const bool q = letter == u'Q' || letter == u'q';
        if (!q && letter != u'B' && letter != u'b')
            return {};
        const qsizetype close = closeFrom(q1 + 3);
        if (close < 0)
            return {};
        Word w;
        w.end = close + 2;
        w.charset = s_.mid(p + 2, q1 - p - 2).toLatin1().toLower();
        const qsizetype star = w.charset.indexOf('*'); // RFC 2231 language suffix
        if (star >= 0)
            w.charset.truncate(star);
        const QByteArray inner = s_.mid(q1 + 3, close - q1 - 3).toLatin1();
        w.bytes = q ? DecodeQText(inner) : DecodeBase64Text(inner);
        return w;
    }

private:
    // The first "?=" at or after from, or -1. from never shrinks from call to call, so each
    // search starts past the last "?=" found.
    qsizetype closeFrom(qsizetype from)
    {
        if (close_ == -2 || (close_ >= 0 && close_ < from))
            close_ = s_.indexOf(u"?=", from);
        return close_;
    }

    QStringView s_;
    qsizetype close_ = -2; // the last "?=" found; -1: none further on; -2: not looked for yet
};

} // namespace

void initMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

QByteArray DecodeQText(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    enum { Normal, First, Second } state = Normal;
    int high = 0;
    for (char c : text) {
        switch (state) {
        case Normal:
            if (c == '=')
                state = First;
            else
                out += c == '_' ? ' ' : c;
            break;
        case First:
            high = 16 * hexValue(c);
            state = Second;
            break;
        case Second:
            out += char((high + hexValue(c)) & 0xff);
            state = Normal;
            break;
        }
    }
    return out;
}

QByteArray DecodeBase64Text(const QByteArray &text)
{
    qsizetype size = text.size();
    while (size > 0 && text.at(size - 1) == '=')
        --size;
    QByteArray out;
    out.reserve(size * 3 / 4 + 1);
    quint32 bits = 0;
    int count = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const int v = base64Value(text.at(i));
        if (v < 0)
            continue;
        bits = (bits << 6) | quint32(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xff);
        }
    }
    return out;
}

QString textInCharset(const QByteArray &bytes, const QByteArray &charset)
{
    return Charsets().text(bytes, charset.trimmed().toLower());
}

QString textOfUnlabelledBytes(const QByteArray &bytes)
{
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return textInCharset(bytes, "gb18030");
}

QString textOfHeaderBytes(const QByteArray &bytes, const QByteArray &declared)
{
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    const QByteArray lower = declared.trimmed().toLower();
    if (!isUtf8Label(lower) && lower != "ascii") {
        Converter c(lower);
        if (c.ok())
            return c.convert(bytes);
    }
    return textOfUnlabelledBytes(bytes);
}

QString DecodeEncodedWord(const QString &text)
{
    qsizetype p = text.indexOf(u"=?");
    if (p < 0)
        return text;
    const QStringView s(text);
    WordScanner scanner(s);
    Charsets charsets;
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0; // the text before pos is in out or in run
    QByteArray run, runCharset; // the bytes of adjacent words in one charset, read together
    bool inRun = false;
    auto endRun = [&] {
        if (inRun)
            out += charsets.text(run, runCharset);
        run.clear();
        inRun = false;
    };
    while (p >= 0) {
        Word w = scanner.at(p);
        if (w.end < 0) {
            // Not a whole encoded word: keep its "=?" and look further on.
            p = text.indexOf(u"=?", p + 2);
            continue;
        }
        const QStringView between = s.mid(pos, p - pos);
        const bool adjacent = inRun && isBlank(between); // to the word before: the blanks go
        if (!adjacent || w.charset != runCharset)
            endRun();
        if (!adjacent)
            out += between;
        run += w.bytes;
        runCharset = w.charset;
        inRun = true;
        pos = w.end;
        p = text.indexOf(u"=?", pos);
    }
    endRun();
    out += s.mid(pos);
    return out;
}

} // namespace qm
