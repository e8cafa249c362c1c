#pragma once
// Reading POP3 answers from a byte stream, in the order their commands were sent, so that
// several commands can be on their way at once. A command's answer is one status line,
// followed for a multi-line command with "+OK" by lines up to a line holding only "."
// (lines that start with "." come with one more "." in front, which is taken off).
#include <QByteArray>

namespace qm {

struct Pop3Answer {
    bool ok = false; // "+OK"
    QByteArray status; // the status line without its line end
    QByteArray body; // the lines after it, each with its own line end, dots unstuffed
};

class Pop3AnswerReader {
public:
    // Bytes as they came from the server.
    void feed(const char *data, qsizetype size);
    // The next answer, when all of it has come; false while more bytes are needed. multiLine
    // says whether the command answers in lines after "+OK" (a "-ERR" never does); expected
    // is the body's likely size, to grow it once.
    bool next(bool multiLine, Pop3Answer *answer, qsizetype expected = 0);
    // Forgets what was read (a new connection).
    void clear();
    // Bytes fed that no whole answer has taken yet.
    qsizetype pending() const { return buffer_.size() - pos_; }

private:
    bool takeBody(Pop3Answer *answer);
    // The line end before the next line that starts with "." after pos_; -1 when none came.
    qsizetype lineEndBeforeDot() const;
    // The last line end at or after pos_; -1 when none came.
    qsizetype lastLineEnd() const;
    void compact();

    QByteArray buffer_;
    qsizetype pos_ = 0; // buffer_ is read up to here
    bool inBody_ = false; // the status of the current answer has been read
    Pop3Answer current_;
};

} // namespace qm
