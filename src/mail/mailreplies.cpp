/*
 * Builds what answering or forwarding a read mail needs: the new subject, the original's text
 * quoted, and a whole draft. replySubject and forwardSubject add their prefix only when the
 * trimmed subject lacks it. quoted marks each line of the original's text. replyDraft and
 * forwardDraft put these together with the original's header fields, and forwardDraft also carries
 * the original's attachment paths. No state is kept between calls.
 */
#include "mailreplies.h"
#include "mailsender.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace qm {

namespace {

bool startsWithPrefix(const QString &subject, const QRegularExpression &prefix)
{
    // The match runs on the trimmed subject, so leading spaces do not hide a prefix: "  RE: x"
    // counts as already replied.
    return prefix.match(subject.trimmed()).hasMatch();
}

QString lf(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

// The other addresses of the mail, each once, without the sender's and our own.
QString otherRecipients(const ReadMail &mail, const QString &ownAddress)
{
    QStringList kept, seen{mailboxAddress(mail.from).toLower(), mailboxAddress(ownAddress).toLower()};
    for (const QString &r : splitRecipients(mail.to) + splitRecipients(mail.cc)) {
        const QString address = mailboxAddress(r).toLower();
        // Pieces with no bare address are dropped. Of two spellings of one address, the first is
        // kept as written.
        if (address.isEmpty() || seen.contains(address))
            continue;
        seen << address;
        kept << r;
    }
    return kept.join(QLatin1String(", "));
}

} // namespace

QString replySubject(const QString &subject)
{
    static const QRegularExpression re(QStringLiteral("^re\\s*:"), QRegularExpression::CaseInsensitiveOption);
    // Spaces before the colon still match, so "Re : x" stays as it is. "Reply: x" does not match
    // and becomes "Re: Reply: x".
    return startsWithPrefix(subject, re) ? subject.trimmed() : QStringLiteral("Re: ") + subject.trimmed();
}

QString forwardSubject(const QString &subject)
{
    // "fwd?" takes both "Fw:" and "Fwd:".
    static const QRegularExpression fwd(QStringLiteral("^fwd?\\s*:"), QRegularExpression::CaseInsensitiveOption);
    return startsWithPrefix(subject, fwd) ? subject.trimmed() : QStringLiteral("Fwd: ") + subject.trimmed();
}

QString quoted(const QString &text)
{
    QString body = lf(text);
    // Trailing line ends are dropped so the quote does not end in empty "> " lines: "a\n\n" gives
    // "> a\n". An empty text still gives "> \n", because split yields one empty piece.
    while (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    QString out;
    for (const QString &line : body.split(QLatin1Char('\n')))
        out += (line.startsWith(QLatin1Char('>')) ? QStringLiteral(">") : QStringLiteral("> ")) + line + u'\n';
    return out;
}

MailDraft replyDraft(const ReadMail &mail, const QString &body, bool all, const QString &ownAddress)
{
    MailDraft d;
    d.to = mail.from;
    if (all)
        d.cc = otherRecipients(mail, ownAddress);
    d.subject = replySubject(mail.subject);
    // The two empty lines at the top leave room for the answer above the attribution.
    d.content = QStringLiteral("\n\n")
        + QCoreApplication::translate("qm", "On %1, %2 wrote:").arg(shownMailDate(mail), mail.from) + QLatin1Char('\n')
        + quoted(body);
    return d;
}

MailDraft forwardDraft(const ReadMail &mail, const QString &body)
{
    MailDraft d;
    d.subject = forwardSubject(mail.subject);
    QString head = QStringLiteral("\n\n") + QCoreApplication::translate("qm", "-------- Forwarded message --------")
        + QLatin1Char('\n') + QCoreApplication::translate("qm", "From: %1").arg(mail.from) + QLatin1Char('\n')
        + QCoreApplication::translate("qm", "Date: %1").arg(shownMailDate(mail)) + QLatin1Char('\n')
        + QCoreApplication::translate("qm", "Subject: %1").arg(mail.subject) + QLatin1Char('\n')
        + QCoreApplication::translate("qm", "To: %1").arg(mail.to) + QLatin1Char('\n');
    if (!mail.cc.isEmpty())
        head += QCoreApplication::translate("qm", "CC: %1").arg(mail.cc) + QLatin1Char('\n');
    d.content = head + QLatin1Char('\n') + lf(body);
    // Only attachments whose size is zero or more go with the draft.
    for (const MailAttachment &a : mail.attachments)
        if (a.size >= 0)
            d.attachments << a.path;
    return d;
}

} // namespace qm
