/*
 * Builds outgoing datagrams as a name, a separator and the text in UTF-8 with CR LF breaks, and
 * turns arriving bytes back into text. Decoding tries strict UTF-8 first, then GBK and then
 * GB18030 through iconv, and keeps the UTF-8 result when neither fits. parseDatagram decodes once,
 * keeps the whole text as one conversation entry, and recognises the desktop form by the separator
 * following the first word.
 */
#include "wire.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QSysInfo>
#include <iconv.h>

namespace qm::lan {

QString localComputerName()
{
    QString name = QSysInfo::machineHostName();
    // A host name may carry its domain; the computer name is the first label.
    name = name.section(QLatin1Char('.'), 0, 0);
    if (name.isEmpty())
        name = QStringLiteral("localhost");
    // Cut to the name limit, e.g. "workstation-number-one" becomes "workstation-num".
    return name.left(kMaxNameLength);
}

QString wireLineBreaks(const QString &text)
{
    // CR LF is listed first so a pair becomes one break, not two; the Unicode line and paragraph
    // separators also become CR LF.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n|\\x{2028}|\\x{2029}"));
    QString out = text;
    out.replace(breaks, QStringLiteral("\r\n"));
    return out;
}

namespace {
QByteArray datagram(const QString &name, const QString &separator, const QString &text)
{
    // The name is cut again here, so a longer name from any caller is still held to 15 characters.
    return (name.left(kMaxNameLength) + separator + wireLineBreaks(text)).toUtf8();
}

QString tryIconv(const char *from, const QByteArray &bytes, bool *ok)
{
    *ok = false;
    // An unsupported encoding leaves ok false and gives an empty string.
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // One GBK byte may give three UTF-8 bytes ("€" is the single byte 0x80); no form gives more.
    QByteArray out(bytes.size() * 3 + 4, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char *outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // The call with no input flushes any pending shift state; it is skipped when the conversion
    // already failed.
    const size_t flushed = r == static_cast<size_t>(-1) ? r : iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    // A conversion error or input left unconsumed counts as not valid in this encoding.
    if (r == static_cast<size_t>(-1) || flushed == static_cast<size_t>(-1) || inLeft != 0)
        return {};
    // Keeps only the bytes actually written.
    out.truncate(out.size() - static_cast<int>(outLeft));
    *ok = true;
    return QString::fromUtf8(out);
}
} // namespace

QByteArray messageDatagram(const QString &computerName, const QString &text)
{
    return datagram(computerName, kSays, text);
}

QByteArray desktopDatagram(const QString &computerName, const QString &text)
{
    return datagram(computerName, kSaysToDesktop, text);
}

QString decodeGbk(const QByteArray &bytes, bool *ok)
{
    QString s = tryIconv("GBK", bytes, ok);
    // GB18030 is a superset of GBK, so bytes GBK rejects get a second chance.
    if (!*ok)
        s = tryIconv("GB18030", bytes, ok);
    return s;
}

QString decodeDatagram(const QByteArray &bytes)
{
    // hasError is read once, after the whole buffer has been decoded.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    bool ok = false;
    QString gbk = decodeGbk(bytes, &ok);
    return ok ? gbk : text;
}

QString entryText(const QString &text)
{
    // Unlike wireLineBreaks, U+2028 is the target here and is left alone, and NEL (U+0085) also
    // counts as a break.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n|\\x{2029}|\\x{0085}"));
    QString out = text;
    out.replace(breaks, QString(QChar::LineSeparator));
    return out;
}

Incoming parseDatagram(const QByteArray &bytes)
{
    Incoming in;
    const QString text = decodeDatagram(bytes);
    // The line is the whole text, sender prefix included, as one paragraph.
    in.line = entryText(text);
    // A computer name has no spaces: the separator must follow the first word.
    const int space = text.indexOf(QLatin1Char(' '));
    // The separator begins with a space, so it is matched from the space on. For example, "PC1
    // says to your desktop>> hi" gives space 3, sender "PC1" and body from 3 + 24, "hi"; the body
    // keeps the wire CR LF breaks.
    if (space >= 1 && space <= kMaxNameLength && text.mid(space).startsWith(kSaysToDesktop)) {
        in.toDesktop = true;
        in.sender = text.left(space);
        in.body = text.mid(space + kSaysToDesktop.size());
    }
    return in;
}

} // namespace qm::lan
