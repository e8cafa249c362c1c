// The mail window's fields made into a message: recipients, login name and the MIME form.
#include "error.h"
#include "gref.h"
#include "mailsender.h"
#include "mimemessage.h"
#include "outgoingmessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUuid>
#include <cstring>
#include <gmime/gmime.h>

namespace qm {

namespace {

// Header texts are one line: a line break typed or stored there would start a header of its own.
QString oneLine(const QString &text)
{
    // Each CR LF pair becomes one space, so a typed line break shows as a single space; for
    // example "a\r\nb" gives "a b".
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return s.trimmed();
}

// GMime parses the text after it is made one line. The caller owns the list it gets back, and a
// null result means GMime could not parse the text.
InternetAddressList *parseAddresses(const QString &text)
{
    const QByteArray utf8 = oneLine(text).toUtf8();
    return internet_address_list_parse(nullptr, utf8.constData());
}

void addAddresses(GMimeMessage *message, GMimeAddressType type, const QString &text)
{
    // The message owns this list, so it is not released here. The parsed addresses are appended to
    // it, and then the caller's reference to the parsed list is dropped.
    InternetAddressList *list = g_mime_message_get_addresses(message, type);
    if (InternetAddressList *parsed = parseAddresses(text)) {
        internet_address_list_append(list, parsed);
        g_object_unref(parsed);
    } else if (!oneLine(text).isEmpty()) {
        // Not an address GMime can read: it goes as written, the server will say what it thinks.
        const QByteArray utf8 = oneLine(text).toUtf8();
        // The GRef releases this function's reference once the mailbox is in the list.
        GRef<InternetAddress> mailbox(internet_address_mailbox_new(nullptr, utf8.constData()));
        internet_address_list_add(list, mailbox.p);
    }
}

// The caller owns the returned part. Line ends are made LF first, because GMime writes the message
// with CRLF later.
GMimePart *bodyPart(const QString &content)
{
    // Lines end in LF here; the message is written with CRLF.
    QString text = content;
    // CR LF is replaced before a lone CR is. In the other order, "a\r\nb" would become "a\n\nb",
    // with an extra empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QByteArray utf8 = text.toUtf8();
    GMimeTextPart *part = g_mime_text_part_new_with_subtype("plain");
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "utf-8");
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(utf8.constData(), size_t(utf8.size())));
    GRef<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.p, GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part), wrapper.p);
    // 7-bit safe: quoted-printable for non-ASCII text, so any server takes it.
    g_mime_object_encode(GMIME_OBJECT(part), GMIME_ENCODING_CONSTRAINT_7BIT);
    return GMIME_PART(part);
}

// The attachment's part with a stand-in for its content: GMime writes the headers, and
// the file's base64 lines take the stand-in's place afterwards, so megabytes never pass
// through GMime's stream filters (several times slower).
GMimePart *attachmentPart(const QString &path, const QByteArray &standIn)
{
    // The type comes from the file's extension only. A name without a slash falls back to
    // application/octet-stream.
    const QByteArray type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
    const int slash = type.indexOf('/');
    GMimePart *part = g_mime_part_new_with_type(slash > 0 ? type.left(slash).constData() : "application",
        slash > 0 ? type.mid(slash + 1).constData() : "octet-stream");
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(standIn.constData(), size_t(standIn.size())));
    GRef<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.p, GMIME_CONTENT_ENCODING_BASE64));
    g_mime_part_set_content(part, wrapper.p);
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    // Only the file name goes into the part, without its folder.
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    g_mime_part_set_filename(part, name.constData());
    return part;
}

// Every 57 bytes make one 76-character line. So 57 × 1024 = 58368 bytes give exactly 1024 full
// lines, and the lines of one chunk join those of the next without a short line between them.
constexpr qint64 kChunk = 57 * 1024; // bytes of the file that make whole base64 lines of 76

// Base64 of data in lines of 76 characters, each ending in CRLF, into out.
void appendBase64Lines(const QByteArray &data, QByteArray &out)
{
    // Only the last line may be shorter than 76 characters. Empty data adds nothing.
    const QByteArray b64 = data.toBase64();
    for (qsizetype at = 0; at < b64.size(); at += 76)
        out.append(b64.constData() + at, qMin<qsizetype>(76, b64.size() - at)).append("\r\n");
}

qint64 base64LinesSize(qint64 bytes)
{
    // Four characters for every started group of three bytes, plus CR LF for every started line.
    // For example, 100 bytes give 136 characters on 2 lines, so 140 in all. Because the chunks
    // split at whole lines, this equals what refill() produces for the whole file.
    const qint64 chars = (bytes + 2) / 3 * 4;
    return chars + (chars + 75) / 76 * 2;
}

} // namespace

QStringList splitRecipients(const QString &to)
{
    QStringList out;
    QString piece;
    bool quoted = false;
    // Commas and semicolons inside quotes, angle brackets or comments do not split. An unmatched
    // '>' or ')' leaves the depth at zero.
    int angle = 0, comment = 0; // depth inside <...> and (...)
    auto take = [&] {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out << t;
        piece.clear();
    };
    for (int i = 0; i < to.size(); ++i) {
        const QChar c = to.at(i);
        // The backslash stays with the escaped character, so an escaped quote does not end the
        // quoted text.
        if (c == QLatin1Char('\\') && (quoted || comment) && i + 1 < to.size()) {
            piece += c;
            piece += to.at(++i); // an escaped character inside quotes, a quote among them
            continue;
        }
        // A quote inside a comment does not open quoted text.
        if (c == QLatin1Char('"') && !comment)
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('<'))
            ++angle;
        else if (!quoted && c == QLatin1Char('>') && angle > 0)
            --angle;
        else if (!quoted && c == QLatin1Char('('))
            ++comment;
        else if (!quoted && c == QLatin1Char(')') && comment > 0)
            --comment;
        // Commas and semicolons both part addresses, as people type lists.
        if ((c == QLatin1Char(',') || c == QLatin1Char(';')) && !quoted && !angle && !comment)
            take();
        else
            piece += c;
    }
    // Pieces that are empty after trimming are dropped: "a,,b; " gives "a" and "b". For example,
    // "\"Doe, J\" <j@x>; k@y" gives two recipients.
    take();
    return out;
}

QString missingAttachmentText(const QString &path)
{
    return QCoreApplication::translate("qm::MailSender", "The attachment %1 cannot be found, so the mail was not sent.")
        .arg(QDir::toNativeSeparators(path));
}

QString smtpLoginName(const QString &user)
{
    // The login is the part before the first '@': "ann@host" gives "ann", and a name without '@'
    // stays whole.
    const int at = user.indexOf(QLatin1Char('@'));
    return at < 0 ? user : user.left(at);
}

QString mailboxAddress(const QString &text)
{
    // GMime is initialised before the parser runs.
    initMime();
    QString address;
    if (InternetAddressList *list = parseAddresses(text)) {
        if (internet_address_list_length(list) > 0) {
            InternetAddress *a = internet_address_list_get_address(list, 0);
            // Only a single mailbox counts, not a group.
            if (INTERNET_ADDRESS_IS_MAILBOX(a))
                address = QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
        }
        g_object_unref(list);
    }
    if (address.isEmpty()) {
        // The fallback takes the last bracketed text at the end of the line: "Ann <a@b> " gives
        // "a@b". Without brackets, the whole one-line text is used.
        static const QRegularExpression angled(QStringLiteral("<([^<>]*)>\\s*$"));
        const QRegularExpressionMatch m = angled.match(oneLine(text));
        address = m.hasMatch() ? m.captured(1).trimmed() : oneLine(text);
    }
    return address.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
}

OutgoingMessage::OutgoingMessage(const OutgoingMail &mail)
{
    initMime();
    GRef<GMimeMessage> message(g_mime_message_new(TRUE));
    addAddresses(message.p, GMIME_ADDRESS_TYPE_FROM, mail.from);
    // Each recipient is parsed on its own, so an entry GMime cannot read still goes out as written
    // and does not drop the others.
    for (const QString &recipient : splitRecipients(mail.to))
        addAddresses(message.p, GMIME_ADDRESS_TYPE_TO, recipient);
    for (const QString &copy : splitRecipients(mail.cc))
        addAddresses(message.p, GMIME_ADDRESS_TYPE_CC, copy);
    const QByteArray subject = oneLine(mail.subject).toUtf8();
    g_mime_message_set_subject(message.p, subject.constData(), "utf-8");
    GDateTime *now = g_date_time_new_now_local();
    g_mime_message_set_date(message.p, now);
    g_date_time_unref(now);
    // The sender's own domain names the message; no name of this machine is looked up.
    const QString from = mailboxAddress(mail.from);
    // Everything after the first '@' becomes the domain of the message id.
    QByteArray domain = from.section(QLatin1Char('@'), 1).toUtf8();
    if (domain.isEmpty())
        domain = "localhost";
    char *id = g_mime_utils_generate_message_id(domain.constData());
    g_mime_message_set_message_id(message.p, id);
    g_free(id);

    GRef<GMimePart> body(bodyPart(mail.content));
    const QStringList attachments = mail.attachments();
    QList<QByteArray> standIns;
    if (!attachments.isEmpty()) {
        GRef<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.p, GMIME_OBJECT(body.p));
        for (const QString &attachment : attachments) {
            // A missing or unreadable attachment throws before any byte is produced.
            if (!QFileInfo(attachment).isFile())
                throw Error(missingAttachmentText(attachment));
            File f{std::make_unique<QFile>(attachment)};
            if (!f.file->open(QIODevice::ReadOnly))
                throw Error(QCoreApplication::translate("qm", "The attachment %1 cannot be read: %2")
                                .arg(attachment, f.file->errorString()));
            // The size is taken when the file is opened. refill() throws if the file later yields
            // fewer bytes than this.
            f.left = f.file->size();
            size_ += base64LinesSize(f.left);
            files_.push_back(std::move(f));
            // Each attachment gets its own random marker. The markers are in the same order as
            // files_, and that order is how the form is cut later.
            standIns << QUuid::createUuid().toByteArray(QUuid::Id128);
            GRef<GMimePart> file(attachmentPart(attachment, standIns.last()));
            g_mime_multipart_add(mixed.p, GMIME_OBJECT(file.p));
        }
        g_mime_message_set_mime_part(message.p, GMIME_OBJECT(mixed.p));
    } else {
        g_mime_message_set_mime_part(message.p, GMIME_OBJECT(body.p));
    }

    GMimeFormatOptions *options = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GRef<GMimeStream> out(g_mime_stream_mem_new());
    const bool written = g_mime_object_write_to_stream(GMIME_OBJECT(message.p), options, out.p) >= 0;
    g_mime_format_options_free(options);
    if (!written)
        throw Error(QCoreApplication::translate("qm", "The message could not be written."));
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.p));
    QByteArray form(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    // The form cut where each stand-in stands: the file's lines go there.
    for (const QByteArray &standIn : std::as_const(standIns)) {
        const QByteArray placeholder = standIn + "\r\n";
        // The search runs in what is left after the previous cut. In the end texts_ holds one more
        // entry than files_: entry i is the text before file i, and the last entry is the text
        // after every file.
        const qsizetype at = form.indexOf(placeholder);
        if (at < 0)
            throw Error(QCoreApplication::translate("qm", "The message could not be written."));
        texts_ << form.left(at);
        form.remove(0, at + placeholder.size());
    }
    texts_ << form;
    // size_ is the total that read() will give: the base64 lines of every file plus all the texts.
    for (const QByteArray &t : std::as_const(texts_))
        size_ += t.size();
}

bool OutgoingMessage::refill()
{
    // File part_ follows texts_[part_]. The last text has no file after it, so this returns false
    // there, and also once a file's bytes are all used.
    if (part_ >= qsizetype(files_.size()) || files_[part_].left == 0)
        return false;
    File &f = files_[part_];
    raw_.resize(qMin(kChunk, f.left));
    if (f.file->read(raw_.data(), raw_.size()) != raw_.size())
        throw Error(
            QCoreApplication::translate("qm", "The attachment %1 changed while it was sent.").arg(f.file->fileName()));
    f.left -= raw_.size();
    // Resizing to zero keeps the buffer's memory for the next chunk.
    lines_.resize(0); // the buffer stays: no fresh memory for every chunk
    appendBase64Lines(raw_, lines_);
    linesAt_ = 0;
    return true;
}

qint64 OutgoingMessage::read(char *to, qint64 max)
{
    qint64 n = 0;
    // Copies as much as fits and moves both the source position and n forward.
    auto take = [&](const QByteArray &from, qint64 &at) {
        const qint64 k = qMin(max - n, qint64(from.size()) - at);
        std::memcpy(to + n, from.constData() + at, size_t(k));
        at += k;
        n += k;
    };
    // Goes through text part_, then file part_'s lines chunk by chunk, then the next text. Because
    // part_, textAt_ and linesAt_ are kept between calls, each call resumes where the last one
    // stopped, and it returns 0 once everything has been read.
    while (n < max && part_ < texts_.size()) {
        if (textAt_ < texts_[part_].size())
            take(texts_[part_], textAt_);
        else if (linesAt_ < lines_.size())
            take(lines_, linesAt_);
        else if (refill())
            continue;
        else if (part_ + 1 < texts_.size()) {
            ++part_; // the text after this file's lines
            textAt_ = 0;
        } else
            break;
    }
    return n;
}

QStringList OutgoingMail::attachments() const
{
    QStringList all;
    // The row's first attachment comes first, then the others. Paths are trimmed, and blank ones
    // are skipped.
    for (const QString &path : QStringList{attachment} + more)
        if (!path.trimmed().isEmpty())
            all << path.trimmed();
    return all;
}

QByteArray buildMessage(const OutgoingMail &mail)
{
    OutgoingMessage message(mail);
    // The buffer is sized to size(), and then cut to the number of bytes read() actually wrote.
    QByteArray whole(message.size(), Qt::Uninitialized);
    whole.truncate(message.read(whole.data(), whole.size()));
    return whole;
}

} // namespace qm
