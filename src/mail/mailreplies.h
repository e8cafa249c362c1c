#pragma once
// The mails that answer or pass on a read mail, as mail programs write them: "Re:" or
// "Fwd:" once before the subject, the original's text quoted, and on Forward its
// attachments.
#include "readmail.h"

#include <QString>
#include <QStringList>

namespace qm {

struct MailDraft {
    QString to, cc, subject, content;
    QStringList attachments; // files to send
};

// "Re: subject", unless it starts with "Re:" already (any case).
QString replySubject(const QString &subject);
// "Fwd: subject", unless it starts with "Fwd:" or "Fw:" already (any case).
QString forwardSubject(const QString &subject);

// text with "> " before each line (CR LF or LF line ends), as lines ending in LF.
QString quoted(const QString &text);

// A reply to the sender (all: also to its other recipients, but never to ownAddress).
// body is the original's text as read.
MailDraft replyDraft(const ReadMail &mail, const QString &body, bool all, const QString &ownAddress);
// The original passed on, with its header fields and text and its attachments.
MailDraft forwardDraft(const ReadMail &mail, const QString &body);

} // namespace qm
