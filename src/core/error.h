#pragma once
// Errors that end a handler. A handler runs its work through guarded(), which shows
// the error's own text in an error box and lets the program go on.
//
// Error itself is for every layer. showError() and guarded() are the window side's: they
// are defined with the Ui in qm_widgets, and the rules libraries throw Error (or report
// through a signal or handler) instead of calling them.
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

void showError(const QString &text);

// Runs f; an Error or std::exception it throws is shown in an error box.
// Returns false when f threw.
template <typename F> bool guarded(F &&f)
{
    try {
        f();
        return true;
    } catch (const Error &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace qm
