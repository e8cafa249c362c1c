#pragma once
// How a received mail is shown when it is opened: a saved part of it or its HTML in the
// browser view, or else its text with encoded words decoded.
#include <QString>

namespace qm {

// The file name on the content's last line ("File "name" extracted", as receiving adds
// for a saved part): the characters from the 7th up to the next double quote or the end
// of the line; empty for a shorter line. A line break at the very end ends the last line.
QString savedPartName(const QString &content);

// The name of the page an HTML mail is written to in the mailbox folder.
inline const QString kHtmlMailFile = QStringLiteral("MyEmail.htm");

struct ReadView {
    enum Kind { Text, Browser };
    Kind kind = Text;
    QString file; // Browser: the file to show
    QString text; // Text: the content to show (encoded words decoded)
};

// Chooses the view of a received mail. A saved part whose name holds ".tmp" and exists in
// mailbox is shown itself; a first line holding "<html>" (any case) writes the content to
// mailbox/MyEmail.htm, which is shown; anything else is shown as decoded text.
// Throws qm::Error when MyEmail.htm cannot be written.
ReadView receivedMailView(const QString &content, const QString &mailbox);

} // namespace qm
