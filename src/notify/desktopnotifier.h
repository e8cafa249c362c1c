#pragma once
// Notices on the user's desktop through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus), so an alert reaches the user on
// another workspace too. Every call is asynchronous: a missing or hung service never
// holds up the window that sends. One notifier serves the whole program.
#include <QHash>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

namespace qm {

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    enum class Urgency : uchar { Low = 0, Normal = 1, Critical = 2 };

    static constexpr int kCallTimeoutMs = 5000;
    static inline const QString kAppName = QStringLiteral("Quillmate");
    static inline const QString kIcon = QStringLiteral("quillmate");

    explicit DesktopNotifier(QObject *parent = nullptr);
    static DesktopNotifier &instance();

    // Shows summary and body as plain text. A newer notice of the same kind replaces the
    // one before it, so a flood of them does not bury the desktop.
    void notify(const QString &kind, const QString &summary, const QString &body, Urgency urgency = Urgency::Normal);

    // Text as a service that reads markup needs it.
    static QString forService(const QString &plain, bool serviceReadsMarkup);

Q_SIGNALS:
    // The user clicked one of our notices.
    void activated();
    // No service took the notice (none on the bus, or it did not answer in time).
    void notDelivered(const QString &kind, const QString &summary, const QString &body);

private:
    struct Notice {
        QString kind, summary, body;
        Urgency urgency;
    };
    void send(const Notice &n);
    void capabilitiesArrived(QDBusPendingCallWatcher *w);

private Q_SLOTS:
    void actionInvoked(uint id, const QString &action);

private:
    enum class Service { Unknown, Asking, Present };
    Service service_ = Service::Unknown;
    bool markup_ = false;
    bool listening_ = false;
    QList<Notice> waiting_;
    QHash<QString, uint> lastIdByKind_;
    QHash<uint, QString> ours_;
};

} // namespace qm
