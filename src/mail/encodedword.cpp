#include "encodedword.h"

#include <glib.h>
#include <gmime/gmime.h>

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

// One encoded word found at a position: its extent and decoded text.
struct Word {
    int end = -1; // one past the closing "?="
    QString text;
};

Word encodedWordAt(const QString &s, int p)
{
    // p points at "=?". Charset, letter and text hold no "?" of their own.
    const int q1 = s.indexOf(QLatin1Char('?'), p + 2);
    if (q1 < 0 || q1 + 2 >= s.size() || s.at(q1 + 2) != QLatin1Char('?'))
        return {};
    const int close = s.indexOf(QLatin1String("?="), q1 + 3);
    if (close < 0)
        return {};
    QByteArray charset = s.mid(p + 2, q1 - p - 2).toLatin1();
    const int star = charset.indexOf('*'); // RFC 2231 language suffix
    if (star >= 0)
        charset.truncate(star);
    const QChar letter = s.at(q1 + 1);
    const QByteArray inner = s.mid(q1 + 3, close - q1 - 3).toLatin1();
    const QByteArray bytes
        = (letter == QLatin1Char('Q') || letter == QLatin1Char('q')) ? DecodeQText(inner) : DecodeBase64Text(inner);
    return {close + 2, textInCharset(bytes, charset)};
}

} // namespace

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
    QByteArray in = text;
    while (in.endsWith('='))
        in.chop(1);
    QByteArray out;
    out.reserve(in.size() * 3 / 4 + 1);
    quint32 bits = 0;
    int count = 0;
    for (char c : in) {
        const int v = base64Value(c);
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
    const QByteArray lower = charset.trimmed().toLower();
    if (lower.isEmpty() || lower == "utf-8" || lower == "utf8" || lower == "us-ascii")
        return QString::fromUtf8(bytes);
    // Mail labelled with the older Chinese sets often holds characters of their superset.
    const char *name = (lower == "gb2312" || lower == "gbk" || lower == "x-gbk")
        ? "GB18030"
        : g_mime_charset_iconv_name(lower.constData());
    gsize written = 0;
    gchar *converted = g_convert(bytes.constData(), bytes.size(), "UTF-8", name, nullptr, &written, nullptr);
    if (!converted)
        return QString::fromUtf8(bytes);
    QString result = QString::fromUtf8(converted, qsizetype(written));
    g_free(converted);
    return result;
}

QString textOfUnlabelledBytes(const QByteArray &bytes)
{
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return textInCharset(bytes, "gb18030");
}

QString DecodeEncodedWord(const QString &text)
{
    int p = text.indexOf(QLatin1String("=?"));
    if (p < 0)
        return text;
    QString out = text.left(p);
    int pos = p;
    bool lastWasWord = false;
    while (p >= 0) {
        const Word w = encodedWordAt(text, p);
        if (w.end < 0) {
            // Not a whole encoded word: keep its "=?" and look further on.
            p = text.indexOf(QLatin1String("=?"), p + 2);
            continue;
        }
        const QString between = text.mid(pos, p - pos);
        if (!(lastWasWord && between.trimmed().isEmpty()))
            out += between;
        out += w.text;
        pos = w.end;
        lastWasWord = true;
        p = text.indexOf(QLatin1String("=?"), pos);
    }
    out += text.mid(pos);
    return out;
}

} // namespace qm
