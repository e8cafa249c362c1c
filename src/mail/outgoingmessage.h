#pragma once
// The message a mail becomes, read in pieces as SMTP sends it: GMime writes its form (the
// headers, the text, each attachment's headers), and each attachment's base64 lines are
// made from its file as they are read, so a large attachment is never held whole in memory.
#include "mailsender.h"

#include <QByteArray>
#include <QFile>
#include <memory>
#include <vector>

namespace qm {

class OutgoingMessage {
public:
    // Throws qm::Error when an attachment names no file or cannot be read, or GMime fails.
    explicit OutgoingMessage(const OutgoingMail &mail);
    // The whole message's size in bytes.
    qint64 size() const { return size_; }
    // Up to max bytes from where the last read ended; 0 at the end. Throws qm::Error when
    // the attachment can no longer be read as it was.
    qint64 read(char *to, qint64 max);

private:
    struct File {
        std::unique_ptr<QFile> file;
        qint64 left = 0; // bytes still to read
    };
    bool refill();
    QList<QByteArray> texts_; // the form: before each attachment's lines, and after the last
    std::vector<File> files_;
    qsizetype part_ = 0; // the text being read; then the lines of the file of that index
    qint64 size_ = 0, textAt_ = 0, linesAt_ = 0;
    QByteArray raw_, lines_; // the current file's current chunk, and it as base64 lines
};

} // namespace qm
