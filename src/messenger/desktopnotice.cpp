/*
 * Speaks to the freedesktop notification service on the session bus. available() probes the
 * service and caches the result: a service once found stays found, while a missing one is probed
 * again only after kReprobeMs. The probe also records whether the service reads body markup.
 * show() sends Notify asynchronously and passes lastId_ as the id to replace. The id in each valid
 * reply becomes lastId_, so each notice takes the place of the one before.
 */
#include "desktopnotice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDateTime>
#include <QVariantMap>

namespace qm::lan {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr qint64 kReprobeMs = 10000;
} // namespace

bool DesktopNotice::available()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Example: a probe at t fails; a call at t+4000 returns false with no bus traffic, and a call
    // at t+10000 probes again.
    if (probed_ && (available_ || now - probedAt_ < kReprobeMs))
        return available_;
    probed_ = true;
    probedAt_ = now;
    // Set false first, so every early return below leaves the service unavailable until the next
    // probe.
    available_ = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const bool running = bus.interface()->isServiceRegistered(kService).value();
    const QStringList activatable = bus.interface()->activatableServiceNames().value();
    // A service that is not running but can be activated still counts, since the bus starts it on
    // the first call.
    if (!running && !activatable.contains(kService))
        return false;
    QDBusInterface iface(kService, kPath, kService, bus);
    const QDBusReply<QStringList> caps = iface.call(QStringLiteral("GetCapabilities"));
    if (!caps.isValid())
        return false;
    // The capability decides whether bodyFor escapes the text.
    markup_ = caps.value().contains(QStringLiteral("body-markup"));
    available_ = true;
    return true;
}

QString DesktopNotice::bodyFor(const QString &plain, bool serviceReadsMarkup)
{
    // Escaping makes "<b>" in plain text show as written instead of as markup.
    return serviceReadsMarkup ? plain.toHtmlEscaped() : plain;
}

void DesktopNotice::show(const QString &summary, const QString &body)
{
    QDBusInterface iface(kService, kPath, kService, QDBusConnection::sessionBus());
    // Notify's arguments in order: application name, id to replace, icon, summary, body, actions,
    // hints, and timeout (-1 lets the server choose).
    const QDBusPendingCall call = iface.asyncCall(
        QStringLiteral("Notify"), QStringLiteral("Quillmate"), lastId_, QString(), summary,
        bodyFor(body, markup_), QStringList(), QVariantMap(), -1);
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        // A failed call keeps the previous id.
        if (reply.isValid())
            lastId_ = reply.value();
        w->deleteLater();
    });
}

} // namespace qm::lan
