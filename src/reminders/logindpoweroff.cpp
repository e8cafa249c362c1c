/*
 * Switches the computer off with a blocking D-Bus call to logind's PowerOff method on the system
 * bus. Any failure, whether an unreachable bus or an error reply, is thrown as an Error carrying
 * the bus's message.
 */
#include "logindpoweroff.h"
#include "error.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

namespace qm {

void LogindPowerOff::powerOff()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        throw Error(QCoreApplication::translate("qm", "The computer cannot be switched off: %1")
                        .arg(bus.lastError().message()));
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PowerOff"));
    call << false; // not interactive: no password prompt
    // The call blocks for at most 10000 ms. A reply that does not arrive in time comes back as an
    // error message and is thrown like any other.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw Error(
            QCoreApplication::translate("qm", "The computer cannot be switched off: %1").arg(reply.errorMessage()));
}

} // namespace qm
