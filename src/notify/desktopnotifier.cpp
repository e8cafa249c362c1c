/*
 * Sends notices to the desktop notification service over the session bus without ever waiting on
 * it. While the service state is unknown, a notice is queued and triggers a GetCapabilities call.
 * Its answer decides whether text is escaped as markup, subscribes once to the service's
 * ActionInvoked signal and flushes the queue through send. A failed call resets the state so the
 * next notice asks again, and undelivered notices come back through notDelivered. The ids the
 * service returns are kept per kind, so a new notice replaces the last one of its kind and clicks
 * are matched to our own notices.
 */
#include "desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <utility>

namespace qm {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage method(const QString &name) { return QDBusMessage::createMethodCall(kService, kPath, kService, name); }
} // namespace

DesktopNotifier::DesktopNotifier(QObject *parent) : QObject(parent) { }

DesktopNotifier &DesktopNotifier::instance()
{
    static DesktopNotifier *one = new DesktopNotifier; // lives until the program ends
    return *one;
}

QString DesktopNotifier::forService(const QString &plain, bool serviceReadsMarkup)
{
    // Escaping turns &, < and > into entities, so a service that parses markup shows them as
    // written.
    return serviceReadsMarkup ? plain.toHtmlEscaped() : plain;
}

void DesktopNotifier::notify(const QString &kind, const QString &summary, const QString &body, Urgency urgency)
{
    const Notice n{kind, summary, body, urgency};
    if (service_ == Service::Present) {
        send(n);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus nothing could answer, so the notice is reported undelivered at once
    // instead of being queued.
    if (!bus.isConnected()) {
        Q_EMIT notDelivered(kind, summary, body);
        return;
    }
    waiting_ << n;
    // A notice that arrives while the question is out only joins the queue.
    if (service_ == Service::Asking)
        return;
    // The first notice asks what the service reads; the notices wait for its answer.
    service_ = Service::Asking;
    auto *w
        = new QDBusPendingCallWatcher(bus.asyncCall(method(QStringLiteral("GetCapabilities")), kCallTimeoutMs), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, &DesktopNotifier::capabilitiesArrived);
}

void DesktopNotifier::capabilitiesArrived(QDBusPendingCallWatcher *w)
{
    w->deleteLater();
    const QDBusPendingReply<QStringList> reply = *w;
    // The queue is taken out before the loops, so a notify called from a notDelivered handler
    // starts a new queue instead of changing the list being walked.
    const QList<Notice> waiting = std::exchange(waiting_, {});
    if (reply.isError()) {
        service_ = Service::Unknown; // asked again with the next notice
        for (const Notice &n : waiting)
            Q_EMIT notDelivered(n.kind, n.summary, n.body);
        return;
    }
    service_ = Service::Present;
    markup_ = reply.value().contains(QStringLiteral("body-markup"));
    // The subscription is made once for the notifier's lifetime, even if later calls fail.
    if (!listening_) {
        listening_ = QDBusConnection::sessionBus().connect(kService, kPath, kService, QStringLiteral("ActionInvoked"),
            this, SLOT(actionInvoked(uint, QString)));
    }
    for (const Notice &n : waiting)
        send(n);
}

void DesktopNotifier::send(const Notice &n)
{
    QVariantMap hints;
    // The service expects the urgency hint as a byte.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(n.urgency)));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quillmate"));
    // The replace id is the last id of this kind, or 0 for a kind not seen yet, which asks for a
    // new notice; the final -1 leaves the expiry to the service.
    QDBusMessage call = method(QStringLiteral("Notify"));
    // The summary carries a remote computer's name in the messenger: some services read
    // markup there as well, so it is escaped with the body.
    call << kAppName << lastIdByKind_.value(n.kind) << kIcon << forService(n.summary, markup_)
         << forService(n.body, markup_) << QStringList{QStringLiteral("default"), tr("Open Quillmate")} << hints
         << qint32(-1);
    auto *w = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kCallTimeoutMs), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [this, n](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            service_ = Service::Unknown;
            Q_EMIT notDelivered(n.kind, n.summary, n.body);
            return;
        }
        // The kind's previous id no longer names a notice of ours, so only the newest id of each
        // kind answers clicks.
        ours_.remove(lastIdByKind_.value(n.kind));
        lastIdByKind_.insert(n.kind, reply.value());
        ours_.insert(reply.value(), n.kind);
    });
}

void DesktopNotifier::actionInvoked(uint id, const QString &action)
{
    // Only the default action, a click on the notice itself, counts.
    if (ours_.contains(id) && action == QLatin1String("default"))
        Q_EMIT activated();
}

} // namespace qm
