#pragma once
// Decoding of MIME encoded words (RFC 2047) in header values and mail texts.
#include <QByteArray>
#include <QString>

namespace qm {

// Makes GMime ready (its charset tables among it); cheap after the first call. Every
// function here that reaches GMime calls it first.
void initMime();

// Decodes every encoded word "=?charset?B|Q?text?=" in text, in one pass (the charset
// holds no "?", "=" or blank; the letter is B or Q in either case). The bytes are
// read in the charset the word names, or as UTF-8 when it names none we know; adjacent
// words in one charset are read together, so a character split between them survives.
// Blanks between two adjacent encoded words are dropped; everything else is kept as it
// stands.
QString DecodeEncodedWord(const QString &text);

// The Q encoding: "_" is a blank, "=XY" a byte in hexadecimal; a "=" with fewer than two
// characters after it gives nothing.
QByteArray DecodeQText(const QByteArray &text);

// Base64: trailing "=" removed, characters outside the alphabet passed over, the bits
// that do not fill a last byte dropped.
QByteArray DecodeBase64Text(const QByteArray &text);

// Bytes in a named charset as text; UTF-8 when the charset is unknown or empty. A byte
// the charset cannot read becomes U+FFFD and reading goes on after it. GB2312 is read as
// GBK, its two-byte superset that mail labelled GB2312 often holds, never as GB18030,
// whose four-byte sequences such a label does not allow.
QString textInCharset(const QByteArray &bytes, const QByteArray &charset);

// Header and body bytes that name no charset: UTF-8 when valid, else GB18030, the code
// page older peers of this program write.
QString textOfUnlabelledBytes(const QByteArray &bytes);
// Raw header bytes: UTF-8 when valid, else the charset the message declares for its text
// (when it is one we can read and not ASCII), else as textOfUnlabelledBytes reads them.
QString textOfHeaderBytes(const QByteArray &bytes, const QByteArray &declared);

} // namespace qm
