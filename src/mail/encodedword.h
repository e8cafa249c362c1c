#pragma once
// Decoding of MIME encoded words (RFC 2047) in header values and mail texts.
#include <QByteArray>
#include <QString>

namespace qm {

// Decodes every encoded word "=?charset?B|Q?text?=" in text. The bytes are read in the
// charset the word names, or as UTF-8 when it names none we know. Blanks between two
// adjacent encoded words are dropped; everything else is kept as it stands.
QString DecodeEncodedWord(const QString &text);

// The Q encoding: "_" is a blank, "=XY" a byte in hexadecimal; a "=" with fewer than two
// characters after it gives nothing.
QByteArray DecodeQText(const QByteArray &text);

// Base64: trailing "=" removed, characters outside the alphabet passed over, the bits
// that do not fill a last byte dropped.
QByteArray DecodeBase64Text(const QByteArray &text);

// Bytes in a named charset as text; UTF-8 when the charset is unknown or empty.
QString textInCharset(const QByteArray &bytes, const QByteArray &charset);

// Header and body bytes that name no charset: UTF-8 when valid, else GB18030, the code
// page older peers of this program write.
QString textOfUnlabelledBytes(const QByteArray &bytes);

} // namespace qm
