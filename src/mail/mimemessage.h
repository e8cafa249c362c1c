#pragma once
// Reading a received message: its identifying headers, its readable body and the further
// parts it carries, which are saved as files in the mailbox folder.
#include "seenmessages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "error.h"

namespace qm {

// Header values as they stand on their (unfolded) lines, undecoded.
struct MessageHeaders {
    QString from, subject, messageId;
};

// Reads From, Subject and Message-ID from a message or its header block alone.
MessageHeaders readHeaders(const QByteArray &message);

// What a received message becomes in the mail table.
struct ReceivedMail {
    QString msgid; // the id recorded in mailid
    QString from, subject; // decoded
    QString content; // lines, each followed by CR LF
    QString uidl; // the server's unique id for it, recorded with it ("" when none)
    MessageFingerprint fingerprint; // kept beside its id, to tell it from others sharing the id
};

// Parses a whole message: the first text part (text/plain preferred among alternatives)
// becomes the body as readable text; every other leaf part is saved into mailboxDir and
// named on a line `File "name" extracted` after an empty line. Throws qm::Error when a
// part cannot be saved (a missing mailbox folder among them): the message is then passed
// over. msgid is left to the caller.
ReceivedMail parseMessage(const QByteArray &message, const QString &mailboxDir);

// A part's own name reduced to a plain file name: no folder parts, no "..", no leading
// dot, no control characters; "text.tmp" when nothing is left.
QString safePartName(const QString &name);

// name in dir, or with "_1", "_2" ... before the extension when that file exists.
QString freeFileName(const QString &dir, const QString &name);

// Makes GMime ready; cheap after the first call.
void initMime();

} // namespace qm
