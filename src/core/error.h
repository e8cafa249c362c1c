#pragma once
// Errors that end a handler, for every layer. The rules libraries throw Error (or report
// through a signal or handler); the window side runs a handler through guarded() (ui.h),
// which shows the error's own text in an error box and lets the program go on.
#include <QByteArray>
#include <QString>
#include <exception>

namespace qm {

class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) { }
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

} // namespace qm
