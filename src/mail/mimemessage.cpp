#include "mimemessage.h"
#include "encodedword.h"
#include "error.h"
#include "gref.h"
#include "logging.h"

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gmime/gmime.h>
#include <unistd.h>

namespace qm {

namespace {

// Where the header block ends: where the line end before its empty line starts, or the end
// of the message.
qsizetype headerEnd(const QByteArray &m)
{
    for (qsizetype nl = m.indexOf('\n'); nl >= 0; nl = m.indexOf('\n', nl + 1)) {
        qsizetype empty = nl; // where the empty line this '\n' ends starts
        if (empty > 0 && m.at(empty - 1) == '\r')
            --empty;
        if (empty == 0)
            return 0;
        if (m.at(empty - 1) == '\n')
            return empty >= 2 && m.at(empty - 2) == '\r' ? empty - 2 : empty - 1;
    }
    return m.size();
}

bool startsWithName(QByteArrayView line, QByteArrayView name)
{
    return line.size() >= name.size() && line.first(name.size()).compare(name, Qt::CaseInsensitive) == 0;
}

// The message as GMime is given it: of the top header block only the fields that shape the
// body. The others are read here, each cut to its cap; GMime would decode every one whole.
QByteArray structureOf(const QByteArray &message)
{
    const qsizetype end = headerEnd(message);
    QByteArray out;
    out.reserve(message.size() - end + 512);
    bool keep = false;
    qsizetype at = 0;
    while (at < end) {
        const qsizetype nl = message.indexOf('\n', at);
        const qsizetype next = nl < 0 ? message.size() : nl + 1; // the line with its line end
        const QByteArrayView line(message.constData() + at, next - at);
        if (line.front() != ' ' && line.front() != '\t') // else a folded line of the field before
            keep = startsWithName(line, "content-") || startsWithName(line, "mime-version:");
        if (keep)
            out += line;
        at = next;
    }
    out.append(message.constData() + at, message.size() - at); // the empty line and the body
    return out;
}

// A header value's bytes, enough for chars characters in any charset.
constexpr qsizetype valueBytes(int chars) { return qsizetype(chars) * 4 + 4; }

// The first chars characters of a value's bytes; cut says the bytes were cut, perhaps
// inside a character. Bytes that are no UTF-8 are read in the charset the message
// declares, if any.
QString headerValue(const QByteArray &bytes, bool cut, const QByteArray &declared, int chars)
{
    const char *end = nullptr;
    QString text;
    if (g_utf8_validate(bytes.constData(), bytes.size(), &end) || (cut && bytes.constData() + bytes.size() - end < 4))
        text = QString::fromUtf8(bytes.constData(), end - bytes.constData());
    else
        text = textOfHeaderBytes(bytes, declared);
    if (text.size() > chars)
        text.truncate(text.at(chars - 1).isHighSurrogate() ? chars - 1 : chars);
    return text;
}

// The decoded content of a leaf part.
QByteArray partBytes(GMimePart *part)
{
    GMimeDataWrapper *wrapper = g_mime_part_get_content(part);
    if (!wrapper)
        return {};
    GRef<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(wrapper, stream.p);
    GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.p));
    return QByteArray(reinterpret_cast<const char *>(array->data), int(array->len));
}

bool isTextPlain(GMimeObject *o)
{
    GMimeContentType *t = g_mime_object_get_content_type(o);
    return t && g_mime_content_type_is_type(t, "text", "plain");
}

bool isAttachment(GMimeObject *o)
{
    GMimeContentDisposition *d = g_mime_object_get_content_disposition(o);
    return d && g_mime_content_disposition_is_attachment(d);
}

// Leaves in document order; among alternatives the plain text comes first.
void collectLeaves(GMimeObject *o, QList<GMimeObject *> &out)
{
    if (GMIME_IS_MULTIPART(o)) {
        GMimeMultipart *mp = GMIME_MULTIPART(o);
        const int n = g_mime_multipart_get_count(mp);
        QList<GMimeObject *> children;
        for (int i = 0; i < n; ++i)
            children << g_mime_multipart_get_part(mp, i);
        GMimeContentType *t = g_mime_object_get_content_type(o);
        if (t && g_mime_content_type_is_type(t, "multipart", "alternative"))
            std::stable_partition(children.begin(), children.end(), isTextPlain);
        for (GMimeObject *c : children)
            collectLeaves(c, out);
    } else if (GMIME_IS_MESSAGE_PART(o)) {
        out << o; // a forwarded message is saved whole
    } else if (GMIME_IS_PART(o)) {
        out << o;
    }
}

bool isBodyCandidate(GMimeObject *o)
{
    if (!GMIME_IS_PART(o) || isAttachment(o))
        return false;
    GMimeContentType *t = g_mime_object_get_content_type(o);
    return t && g_mime_content_type_is_type(t, "text", "*");
}

QString bodyText(GMimePart *part)
{
    const QByteArray bytes = partBytes(part);
    GMimeContentType *t = g_mime_object_get_content_type(GMIME_OBJECT(part));
    const char *charset = t ? g_mime_content_type_get_parameter(t, "charset") : nullptr;
    if (charset && *charset)
        return textInCharset(bytes, QByteArray(charset));
    return textOfUnlabelledBytes(bytes);
}

QString leafName(GMimeObject *o)
{
    const char *name = nullptr;
    if (GMIME_IS_PART(o)) {
        name = g_mime_part_get_filename(GMIME_PART(o));
    } else {
        name = g_mime_object_get_content_disposition_parameter(o, "filename");
        if (!name)
            name = g_mime_object_get_content_type_parameter(o, "name");
    }
    return name ? QString::fromUtf8(name) : QString();
}

// A leaf's content type as "type/subtype" ("application/octet-stream" when it names none).
QString leafType(GMimeObject *o)
{
    GMimeContentType *t = g_mime_object_get_content_type(o);
    gchar *type = t ? g_mime_content_type_get_mime_type(t) : nullptr;
    const QString kind = type ? QString::fromUtf8(type).toLower() : QStringLiteral("application/octet-stream");
    g_free(type);
    return kind;
}

// The name an attached message is saved under when it has none: its subject.
QString attachedMessageName(GMimeObject *o)
{
    GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(o));
    const char *subject = inner ? g_mime_message_get_subject(inner) : nullptr;
    QString stem = subject ? QString::fromUtf8(subject).simplified() : QString();
    // A subject is no path: its slashes become dashes, so its words stay in the name.
    stem.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    return safePartName((stem.isEmpty() ? QStringLiteral("message") : stem) + QLatin1String(".eml"));
}

// The name a part is saved under: its own; an attached message's subject; for a part of
// another kind than text, "part" with the extension of its type; else "text.tmp".
QString savedName(GMimeObject *leaf)
{
    const QString own = leafName(leaf);
    if (!own.isEmpty())
        return safePartName(own);
    if (GMIME_IS_MESSAGE_PART(leaf))
        return attachedMessageName(leaf);
    const QString type = leafType(leaf);
    if (type.startsWith(QLatin1String("text/")) || type == QLatin1String("application/octet-stream"))
        return kUnnamedPart;
    static const QMimeDatabase types;
    const QString suffix = types.mimeTypeForName(type).preferredSuffix();
    return suffix.isEmpty() ? kUnnamedPart : QStringLiteral("part.") + suffix;
}

bool writeAll(int fd, const guint8 *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Writes a leaf's decoded content (a forwarded message as it stands) to an open file, in
// one write: decoding straight into the file would seek and write for every few kilobytes.
bool writeLeaf(GMimeObject *o, int fd)
{
    GRef<GMimeStream> content(g_mime_stream_mem_new());
    gint64 written = 0;
    if (GMIME_IS_PART(o)) {
        if (GMimeDataWrapper *wrapper = g_mime_part_get_content(GMIME_PART(o)))
            written = g_mime_data_wrapper_write_to_stream(wrapper, content.p);
    } else if (GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(o))) {
        written = g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, content.p);
    }
    const GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(content.p));
    return written >= 0 && writeAll(fd, bytes->data, bytes->len);
}

QString savePart(PartFiles &files, GMimeObject *leaf, QStringList *types)
{
    const QString name = files.save(savedName(leaf), [leaf](int fd) { return writeLeaf(leaf, fd); });
    *types << leafType(leaf);
    return name;
}

// A part left unsaved, as the mail's text names it.
QString unsavedPart(GMimeObject *leaf)
{
    const QString kind = leafType(leaf);
    const QString name = leafName(leaf);
    return name.isEmpty() ? QCoreApplication::translate("qm", "  a part without a name (%1)").arg(kind)
                          : QCoreApplication::translate("qm", "  \"%1\" (%2)").arg(safePartName(name), kind);
}

// Text as lines, each followed by CR LF, in one pass that copies whole lines at once.
QString crlfLines(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 32 + 2);
    const QChar *c = text.constData();
    const QChar *const end = c + text.size();
    while (c < end) {
        const QChar *stop = c;
        while (stop < end && *stop != u'\r' && *stop != u'\n')
            ++stop;
        out.append(c, stop - c);
        if (stop == end)
            break;
        out += QLatin1String("\r\n");
        c = stop + (*stop == u'\r' && stop + 1 < end && stop[1] == u'\n' ? 2 : 1);
    }
    if (out == QLatin1String("\r\n")) // one empty line is no line
        return QString();
    if (!out.isEmpty() && !out.endsWith(QLatin1String("\r\n")))
        out += QLatin1String("\r\n");
    return out;
}

// The body, then the parts not saved, then a line for each part saved: the last such line
// is the one the reading of the mail looks for.
QString mailContent(GMimeObject *body, const QList<GMimeObject *> &leaves, PartFiles &files, QStringList *types)
{
    QString content = body ? crlfLines(bodyText(GMIME_PART(body))) : QString();
    QString saved, unsaved;
    int count = 0, left = 0;
    for (GMimeObject *leaf : leaves) {
        if (leaf == body)
            continue;
        if (count < kMaxSavedParts) {
            ++count;
            saved += QLatin1String("\r\nFile \"") + savePart(files, leaf, types) + QLatin1String("\" extracted\r\n");
        } else {
            ++left;
            unsaved += unsavedPart(leaf) + QLatin1String("\r\n");
        }
    }
    if (left > 0)
        content += QLatin1String("\r\n")
            + QCoreApplication::translate("qm",
                "Not saved: %1 of this message's parts (at most %2 are saved from one "
                "message):")
                  .arg(left)
                  .arg(kMaxSavedParts)
            + QLatin1String("\r\n") + unsaved;
    return content + saved;
}

// Whether the message opens with a header field ("Name: value") or with the empty line
// that ends an empty header block, as a message must.
bool hasHeaderBlock(const QByteArray &message)
{
    if (message.startsWith('\n') || message.startsWith("\r\n"))
        return true;
    static const QRegularExpression field(QStringLiteral("^[!-9;-~]+:"));
    return field.match(QString::fromLatin1(message.left(256))).hasMatch();
}

// The message's text after its header block, as it came (the whole message when it has
// no header block).
QByteArray rawBody(const QByteArray &message)
{
    if (!hasHeaderBlock(message))
        return message;
    const qsizetype end = headerEnd(message);
    const qsizetype nl = message.indexOf('\n', end + 1);
    return nl < 0 ? QByteArray() : message.mid(nl + 1);
}

// A message whose structure could not be followed: a line that says so, its text as it
// came, and the whole message saved as a file.
QString unreadableMessage(const QByteArray &message, const QByteArray &body, PartFiles &files, QStringList *types)
{
    const QString name = files.save(QStringLiteral("message.eml"), [&message](int fd) {
        return writeAll(fd, reinterpret_cast<const guint8 *>(message.constData()), size_t(message.size()));
    });
    *types << QStringLiteral("message/rfc822");
    return QCoreApplication::translate("qm",
               "The structure of this message could not be read: its text is shown as it came, and the whole "
               "message is saved as a file.")
        + QLatin1String("\r\n\r\n") + crlfLines(textOfUnlabelledBytes(body)) + QLatin1String("\r\nFile \"") + name
        + QLatin1String("\" extracted\r\n");
}

bool isBlankText(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

// The charset the first text part that names one declares; "" when none does.
QByteArray declaredCharset(const QList<GMimeObject *> &leaves)
{
    for (GMimeObject *leaf : leaves) {
        GMimeContentType *t = g_mime_object_get_content_type(leaf);
        const char *charset = t && GMIME_IS_PART(leaf) && g_mime_content_type_is_type(t, "text", "*")
            ? g_mime_content_type_get_parameter(t, "charset")
            : nullptr;
        if (charset && *charset)
            return QByteArray(charset);
    }
    return {};
}

} // namespace

MessageHeaders readHeaders(const QByteArray &message, const QByteArray &declaredCharset)
{
    MessageHeaders h;
    const qsizetype blockEnd = headerEnd(message);
    QString *target = nullptr; // the value the current header line fills, if any
    int chars = kHeaderValueChars; // its cap
    QByteArray value;
    bool cut = false;
    auto take = [&] {
        if (target)
            *target = headerValue(value.trimmed(), cut, declaredCharset, chars);
        target = nullptr;
    };
    auto add = [&](const char *from, qsizetype size) {
        const qsizetype room = valueBytes(chars) - value.size();
        cut = cut || size > room;
        value.append(from, qMin(size, qMax<qsizetype>(room, 0)));
    };
    for (qsizetype at = 0; at < blockEnd;) {
        qsizetype nl = message.indexOf('\n', at);
        if (nl < 0 || nl > blockEnd)
            nl = blockEnd;
        QByteArrayView line(message.constData() + at, nl - at);
        at = nl + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t')) {
            if (target) { // a folded line continues the header
                line = line.trimmed();
                add(" ", 1);
                add(line.data(), line.size());
            }
            continue;
        }
        take();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
        target = name == "from"    ? &h.from
            : name == "subject"    ? &h.subject
            : name == "message-id" ? &h.messageId
            : name == "to"         ? &h.to
            : name == "cc"         ? &h.cc
            : name == "date"       ? &h.date
                                   : nullptr;
        chars = target == &h.to || target == &h.cc ? kAddressListChars : kHeaderValueChars;
        if (target && !target->isEmpty())
            target = nullptr; // the first one counts
        value.clear();
        cut = false;
        if (target) {
            const QByteArrayView rest = line.sliced(colon + 1).trimmed();
            add(rest.data(), rest.size());
        }
    }
    take();
    return h;
}

QDateTime headerDate(const QString &value)
{
    // A trailing comment ("(CET)") is no part of the date.
    QString text = value.simplified();
    static const QRegularExpression comment(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    text.remove(comment);
    // The obsolete zone names of RFC 5322, as offsets.
    static const std::pair<const char *, const char *> zones[] = {{" UT", " +0000"}, {" GMT", " +0000"},
        {" Z", " +0000"}, {" EST", " -0500"}, {" EDT", " -0400"}, {" CST", " -0600"}, {" CDT", " -0500"},
        {" MST", " -0700"}, {" MDT", " -0600"}, {" PST", " -0800"}, {" PDT", " -0700"}};
    for (const auto &[name, offset] : zones) {
        if (text.endsWith(QLatin1String(name), Qt::CaseInsensitive)) {
            text.chop(qsizetype(std::strlen(name)));
            text += QLatin1String(offset);
            break;
        }
    }
    QDateTime at = QDateTime::fromString(text, Qt::RFC2822Date);
    return at.isValid() ? at.toUTC() : QDateTime();
}

QString safePartName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    n = n.section(QLatin1Char('/'), -1);
    QString clean;
    clean.reserve(n.size());
    // By code point: invisible format characters beyond the first plane go too.
    for (qsizetype i = 0; i < n.size(); ++i) {
        char32_t c = n.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < n.size() && n.at(i + 1).isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(n.at(i), n.at(i + 1));
        const QChar::Category category = QChar::category(c);
        if (category != QChar::Other_Control && category != QChar::Other_Format)
            clean += pair ? n.mid(i, 2) : QString(n.at(i));
        if (pair)
            ++i;
    }
    qsizetype lead = 0;
    while (lead < clean.size() && (clean.at(lead) == QLatin1Char('.') || clean.at(lead).isSpace()))
        ++lead;
    clean = cappedFileName(clean.mid(lead).trimmed());
    return clean.isEmpty() ? kUnnamedPart : clean;
}

ReceivedMail parseMessage(const QByteArray &message, const QString &mailboxDir)
{
    initMime();
    const QByteArray structure = structureOf(message);
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(structure.constData(), size_t(structure.size())));
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
    // Without a header block its first lines would be read as fields and lost.
    GRef<GMimeMessage> parsed(hasHeaderBlock(message) ? g_mime_parser_construct_message(parser.p, nullptr) : nullptr);
    QList<GMimeObject *> leaves;
    if (GMimeObject *root = parsed.p ? g_mime_message_get_mime_part(parsed.p) : nullptr)
        collectLeaves(root, leaves);

    const MessageHeaders h = readHeaders(message, declaredCharset(leaves));
    ReceivedMail mail;
    mail.from = DecodeEncodedWord(h.from);
    mail.subject = DecodeEncodedWord(h.subject);
    mail.to = DecodeEncodedWord(h.to);
    mail.cc = DecodeEncodedWord(h.cc);
    mail.sent = headerDate(h.date);
    const auto body = std::find_if(leaves.cbegin(), leaves.cend(), isBodyCandidate);
    PartFiles files(mailboxDir, PartFiles::Folder::OwnPerMessage); // gone again if anything below fails
    if (parsed.p)
        mail.content = mailContent(body == leaves.cend() ? nullptr : *body, leaves, files, &mail.partTypes);
    // Never stored emptier than it came: a structure that yields nothing keeps the message.
    const QByteArray raw = mail.content.isEmpty() ? rawBody(message) : QByteArray();
    if (!isBlankText(raw)) {
        qCWarning(lcMail, "A message's structure could not be read; it is kept whole as message.eml");
        mail.content = unreadableMessage(message, raw, files, &mail.partTypes);
    }
    mail.partFiles = files.keep();
    return mail;
}

} // namespace qm
