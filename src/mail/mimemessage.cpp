#include "mimemessage.h"
#include "encodedword.h"
#include "error.h"
#include "gref.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <gmime/gmime.h>
#include <mutex>

namespace qm {

namespace {

const QString kNoName = QStringLiteral("text.tmp");

int headerEnd(const QByteArray &m)
{
    const int crlf = m.indexOf("\r\n\r\n");
    const int lf = m.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf < lf))
        return crlf;
    return lf >= 0 ? lf : int(m.size());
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

QByteArray leafBytes(GMimeObject *o)
{
    if (GMIME_IS_PART(o))
        return partBytes(GMIME_PART(o));
    GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(o));
    if (!inner)
        return {};
    GRef<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, stream.p);
    GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.p));
    return QByteArray(reinterpret_cast<const char *>(array->data), int(array->len));
}

QString leafName(GMimeObject *o)
{
    if (GMIME_IS_PART(o)) {
        const char *name = g_mime_part_get_filename(GMIME_PART(o));
        if (name)
            return QString::fromUtf8(name);
    }
    return {};
}

QString savePart(const QString &dir, GMimeObject *leaf)
{
    if (!QFileInfo(dir).isDir())
        throw Error(QStringLiteral("The mailbox folder %1 is missing.").arg(dir));
    const QString name = freeFileName(dir, safePartName(leafName(leaf)));
    QSaveFile file(QDir(dir).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(leafBytes(leaf)) < 0 || !file.commit())
        throw Error(QStringLiteral("Cannot save %1: %2").arg(name, file.errorString()));
    return name;
}

QStringList linesOf(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

} // namespace

void initMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

MessageHeaders readHeaders(const QByteArray &message)
{
    MessageHeaders h;
    const QByteArray block = message.left(headerEnd(message));
    QByteArray current;
    auto take = [&h](const QByteArray &line) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return;
        const QByteArray name = line.left(colon).trimmed().toLower();
        QString *target = name == "from" ? &h.from
            : name == "subject"          ? &h.subject
            : name == "message-id"       ? &h.messageId
                                         : nullptr;
        if (target && target->isEmpty())
            *target = textOfUnlabelledBytes(line.mid(colon + 1).trimmed());
    };
    for (QByteArray line : block.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')) {
            current += ' ' + line.trimmed(); // a folded line continues the header
            continue;
        }
        take(current);
        current = line;
    }
    take(current);
    return h;
}

QString safePartName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    n = n.section(QLatin1Char('/'), -1);
    QString clean;
    for (QChar c : n)
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            clean += c;
    while (clean.startsWith(QLatin1Char('.')) || clean.startsWith(QLatin1Char(' ')))
        clean.remove(0, 1);
    clean = clean.trimmed();
    return clean.isEmpty() ? kNoName : clean;
}

QString freeFileName(const QString &dir, const QString &name)
{
    const QDir d(dir);
    if (!QFileInfo::exists(d.filePath(name)))
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    for (int i = 1;; ++i) {
        const QString candidate = QStringLiteral("%1_%2%3").arg(stem).arg(i).arg(ext);
        if (!QFileInfo::exists(d.filePath(candidate)))
            return candidate;
    }
}

ReceivedMail parseMessage(const QByteArray &message, const QString &mailboxDir)
{
    initMime();
    const MessageHeaders h = readHeaders(message);
    ReceivedMail mail;
    mail.from = DecodeEncodedWord(h.from);
    mail.subject = DecodeEncodedWord(h.subject);

    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(message.constData(), size_t(message.size())));
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
    GRef<GMimeMessage> parsed(g_mime_parser_construct_message(parser.p, nullptr));
    QStringList lines;
    if (parsed.p) {
        QList<GMimeObject *> leaves;
        if (GMimeObject *root = g_mime_message_get_mime_part(parsed.p))
            collectLeaves(root, leaves);
        GMimeObject *body = nullptr;
        for (GMimeObject *leaf : leaves)
            if (isBodyCandidate(leaf)) {
                body = leaf;
                break;
            }
        if (body)
            lines = linesOf(bodyText(GMIME_PART(body)));
        for (GMimeObject *leaf : leaves) {
            if (leaf == body)
                continue;
            const QString saved = savePart(mailboxDir, leaf);
            lines << QString() << QStringLiteral("File \"%1\" extracted").arg(saved);
        }
    }
    for (const QString &line : lines)
        mail.content += line + QLatin1String("\r\n");
    return mail;
}

} // namespace qm
