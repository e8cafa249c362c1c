#pragma once
// How a received mail is shown when it is opened: a saved part of it or its HTML in the
// browser view, or else its text with encoded words decoded.
#include <QString>

namespace qm {

// The file name on the content's last line ("File "name" extracted", as receiving adds
// for a saved part): the characters from the 7th up to the next double quote or the end
// of the line; empty for a shorter line. A line break at the very end ends the last line.
QString savedPartName(const QString &content);

// The name of the page an HTML mail is written to, in a folder of its own (never the
// mailbox, where an attachment of that name may lie).
inline const QString kHtmlMailFile = QStringLiteral("MyEmail.htm");

// Whether text is an HTML page: after a byte order mark and blank space, "<!DOCTYPE html",
// "<html" or "<body" (any case) within its first kilobyte.
bool looksLikeHtml(const QByteArray &start);

struct ReadView {
    enum Kind { Text, Browser };
    Kind kind = Text;
    QString file; // Browser: the file to show
    QString text; // Text: the content to show (encoded words decoded)
};

// Chooses the view of a received mail. A saved part whose plain name holds ".tmp" and
// exists in mailbox is shown: an HTML one as a page (copied to viewDir/MyEmail.htm, so
// that the engine reads it as HTML), any other as itself. The part's type as recorded at
// receiving (partType) says whether it is HTML; without one, looksLikeHtml decides. Content that is HTML (a first
// line holding "<html>", or looksLikeHtml) is written to viewDir/MyEmail.htm and shown;
// anything else is shown as decoded text. A name with a folder part is never opened.
// Throws qm::Error when MyEmail.htm cannot be written.
ReadView receivedMailView(const QString &content, const QString &mailbox, const QString &viewDir,
    const QString &partType = QString());

} // namespace qm
