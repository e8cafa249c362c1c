#pragma once
// A notice on the user's desktop through the freedesktop notification service on the
// session bus, the Linux stand-in for the other desktop's message pop-up.
#include <QObject>
#include <QString>

namespace qm::lan {

class DesktopNotice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether a notification service answers on the session bus.
    bool available();
    // Shows summary and body (as plain text) on the desktop; a newer notice replaces
    // the previous one, so a flood of them does not bury the desktop.
    void show(const QString &summary, const QString &body);

    // The text as the service needs it: escaped where the service reads markup.
    static QString bodyFor(const QString &plain, bool serviceReadsMarkup);

private:
    bool probed_ = false;
    bool available_ = false;
    bool markup_ = false;
    qint64 probedAt_ = 0;
    uint lastId_ = 0;
};

} // namespace qm::lan
