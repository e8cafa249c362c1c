#include "pop3answers.h"

#include <cstring>

namespace qm {

void Pop3AnswerReader::feed(const char *data, qsizetype size) { buffer_.append(data, size); }

void Pop3AnswerReader::clear()
{
    buffer_.clear();
    pos_ = 0;
    inBody_ = false;
    current_ = Pop3Answer();
}

void Pop3AnswerReader::compact()
{
    // What was read goes once it is most of the buffer, so that a long body is not moved
    // line by line.
    if (pos_ == buffer_.size()) {
        buffer_.clear();
        pos_ = 0;
    } else if (pos_ > (1 << 16) && pos_ > buffer_.size() / 2) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
}

bool Pop3AnswerReader::next(bool multiLine, Pop3Answer *answer, qsizetype expected)
{
    if (!inBody_) {
        const qsizetype end = buffer_.indexOf('\n', pos_);
        if (end < 0)
            return false;
        current_ = Pop3Answer();
        qsizetype len = end - pos_;
        if (len > 0 && buffer_.at(end - 1) == '\r')
            --len;
        current_.status = buffer_.mid(pos_, len);
        current_.ok = current_.status.startsWith("+OK");
        pos_ = end + 1;
        if (!current_.ok || !multiLine) {
            *answer = std::move(current_);
            current_ = Pop3Answer();
            compact();
            return true;
        }
        inBody_ = true;
        // An announced size is a hint: it grows the buffer at most a few megabytes at once.
        if (expected > 0)
            current_.body.reserve(qMin<qsizetype>(expected, 4 << 20) + 2);
    }
    const bool whole = takeBody(answer);
    compact();
    return whole;
}

bool Pop3AnswerReader::takeBody(Pop3Answer *answer)
{
    for (;;) {
        // pos_ stands at the start of a line.
        if (pos_ >= buffer_.size())
            return false;
        if (buffer_.at(pos_) == '.') {
            const qsizetype end = buffer_.indexOf('\n', pos_);
            if (end < 0)
                return false;
            const qsizetype len = end - pos_;
            if (len == 1 || (len == 2 && buffer_.at(pos_ + 1) == '\r')) { // the closing "."
                pos_ = end + 1;
                inBody_ = false;
                *answer = std::move(current_);
                current_ = Pop3Answer();
                return true;
            }
            current_.body.append(buffer_.constData() + pos_ + 1, len); // the stuffed dot goes
            pos_ = end + 1;
            continue;
        }
        // Whole lines up to the next one that starts with a dot are taken at once.
        const qsizetype dot = lineEndBeforeDot();
        const qsizetype end = dot >= 0 ? dot : lastLineEnd();
        if (end < pos_)
            return false;
        current_.body.append(buffer_.constData() + pos_, end + 1 - pos_);
        pos_ = end + 1;
    }
}

// memchr for the dot, the rarer byte: this search is most of what the network thread does.
qsizetype Pop3AnswerReader::lineEndBeforeDot() const
{
    const char *data = buffer_.constData();
    const char *const end = data + buffer_.size();
    // pos_ is no dot (the caller took that line): a dot after it may start a line.
    for (const char *p = data + pos_ + 1; p < end; ++p) {
        p = static_cast<const char *>(std::memchr(p, '.', size_t(end - p)));
        if (!p)
            return -1;
        if (p[-1] == '\n')
            return p - 1 - data;
    }
    return -1;
}

qsizetype Pop3AnswerReader::lastLineEnd() const
{
    const char *data = buffer_.constData();
    const void *p = memrchr(data + pos_, '\n', size_t(buffer_.size() - pos_));
    return p ? static_cast<const char *>(p) - data : -1;
}

} // namespace qm
