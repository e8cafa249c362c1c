#pragma once
// Reading a received message: its identifying headers, its readable body and the further
// parts it carries, which are saved as files in a folder of their own per message inside
// the mailbox folder.
#include "seenmessages.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "encodedword.h"
#include "error.h"
#include "partfiles.h"

namespace qm {

// The most characters of a From, Subject, Date or Message-ID value read, undecoded.
constexpr int kHeaderValueChars = 256;
// The most characters of a To or Cc value read: a list of many addresses.
constexpr int kAddressListChars = 8192;
// The most parts saved as files from one message; the others are named in its text.
constexpr int kMaxSavedParts = 1000;

// Header values as they stand on their (unfolded) lines, undecoded, each cut to
// kHeaderValueChars characters (To and Cc to kAddressListChars).
struct MessageHeaders {
    QString from, subject, messageId, to, cc, date;
};

// A Date: header's moment (RFC 5322, with the obsolete zone names and a trailing comment
// allowed), in UTC; invalid when it cannot be read.
QDateTime headerDate(const QString &value);

// Reads From, To, Cc, Date, Subject and Message-ID from a message or its header block alone. Raw bytes
// that are no UTF-8 are read in declaredCharset (the charset of the message's first text
// part) when it is one we can read, else as textOfUnlabelledBytes reads them.
MessageHeaders readHeaders(const QByteArray &message, const QByteArray &declaredCharset = QByteArray());

// What a received message becomes in the mail table.
struct ReceivedMail {
    QString msgid; // the id recorded in mailid
    QString from, subject; // decoded
    QString to, cc; // decoded
    QDateTime sent; // the Date: header's moment in UTC (invalid when it has none)
    QString content; // lines, each followed by CR LF
    QString uidl; // the server's unique id for it, recorded with it ("" when none)
    MessageFingerprint fingerprint; // kept beside its id, to tell it from others sharing the id
    QStringList partFiles; // the files saved for it (in a folder of its own); removed again when it is not stored
    QStringList partTypes; // the content type of each of them, in the same order
};

// Parses a whole message: the first text part (text/plain preferred among alternatives)
// becomes the body as readable text; every other leaf part, up to kMaxSavedParts, is
// saved into a new folder of its own inside mailboxDir (made only when there is a part)
// and named on a line `File "name" extracted` after an empty line;
// the parts beyond those are named in the text before those lines. A part without a name
// is saved as "<subject>.eml" (an attached message), "part.<extension of its type>" (any
// other kind than text, where the type has one) or "text.tmp". A message of which neither
// text nor part can be read (no header block, a boundary its parts never match) is never
// stored emptier than it came: a line saying so, its text after the header block as it
// came, and the whole message saved as "message.eml". Throws qm::Error when
// a part cannot be saved (a missing mailbox folder among them): the message is then
// passed over, and the files saved for it are gone again. msgid is left to the caller.
ReceivedMail parseMessage(const QByteArray &message, const QString &mailboxDir);

// A part's own name reduced to a plain file name: no folder parts, no "..", no leading
// dot, no control or invisible format characters, at most kPartNameBytes of UTF-8 with
// its extension kept; "text.tmp" when nothing is left.
QString safePartName(const QString &name);

} // namespace qm
