#pragma once
// The message a mail becomes, read in pieces as SMTP sends it: GMime writes its form (the
// headers, the text, the attachment's headers), and the attachment's base64 lines are made
// from the file as they are read, so a large attachment is never held whole in memory.
#include "mailsender.h"

#include <QByteArray>
#include <QFile>
#include <memory>

namespace qm {

class OutgoingMessage {
public:
    // Throws qm::Error when the attachment exists but cannot be read, or GMime fails.
    explicit OutgoingMessage(const OutgoingMail &mail);
    // The whole message's size in bytes.
    qint64 size() const { return size_; }
    // Up to max bytes from where the last read ended; 0 at the end. Throws qm::Error when
    // the attachment can no longer be read as it was.
    qint64 read(char *to, qint64 max);

private:
    bool refill();
    QByteArray head_, tail_; // the form before and after the attachment's lines
    std::unique_ptr<QFile> file_;
    qint64 fileLeft_ = 0, size_ = 0;
    qint64 headAt_ = 0, tailAt_ = 0, linesAt_ = 0;
    QByteArray raw_, lines_; // the file's current chunk, and it as base64 lines
};

} // namespace qm
