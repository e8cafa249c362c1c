#include "endpoint.h"
#include "wire.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QPointer>
#include <QUdpSocket>
#include <QVariant>

namespace qm::lan {

namespace {
// A burst of small datagrams overflows the default socket buffer long before the
// event loop gets to them; the system caps this at its own maximum.
constexpr int kReceiveBuffer = 4 * 1024 * 1024;
// Reading stops after this long so the window keeps answering; the socket reports
// the rest right after.
constexpr qint64 kReadSliceMs = 8;

// An IPv4 sender as people write it, not in its IPv6-mapped form.
QString plainAddress(const QHostAddress &a)
{
    bool v4 = false;
    const quint32 ip = a.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : a.toString();
}
} // namespace

Endpoint::Endpoint(quint16 localPort, QObject *parent) : QObject(parent), localPort_(localPort), remotePort_(localPort)
{
    socket_ = new QUdpSocket(this);
    // Not shared: a second program on the port must not silently take half the messages.
    bool bound = socket_->bind(QHostAddress::Any, localPort, QAbstractSocket::DontShareAddress);
    if (!bound && socket_->error() != QAbstractSocket::AddressInUseError) {
        // No IPv6 on this machine: all IPv4 interfaces then.
        delete socket_;
        socket_ = new QUdpSocket(this);
        bound = socket_->bind(QHostAddress::AnyIPv4, localPort, QAbstractSocket::DontShareAddress);
    }
    if (bound) {
        receiving_ = true;
        socket_->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(kReceiveBuffer));
        connect(socket_, &QUdpSocket::readyRead, this, &Endpoint::readPending);
    } else {
        bindError_ = socket_->errorString();
    }
}

void Endpoint::readPending()
{
    QList<QByteArray> batch;
    QElapsedTimer slice;
    slice.start();
    while (socket_->hasPendingDatagrams()) {
        // One byte more than fits tells an over-long datagram without reading all of it.
        const QNetworkDatagram d = socket_->receiveDatagram(kMaxDatagram + 1);
        if (d.isValid() && d.data().size() > kMaxDatagram)
            Q_EMIT droppedTooLong(plainAddress(d.senderAddress()));
        else if (d.isValid())
            batch << d.data();
        if (slice.elapsed() >= kReadSliceMs)
            break;
    }
    if (!batch.isEmpty())
        Q_EMIT received(batch);
}

QUdpSocket *Endpoint::sender()
{
    if (receiving_)
        return socket_;
    if (!sendOnly_)
        sendOnly_ = new QUdpSocket(this);
    return sendOnly_;
}

void Endpoint::sendTo(const QHostAddress &address, const QByteArray &datagram, const Done &done)
{
    QUdpSocket *s = sender();
    if (s->writeDatagram(datagram, address, remotePort_) != datagram.size()) {
        done(tr("The message could not be sent to %1: %2").arg(address.toString(), s->errorString()));
        return;
    }
    done(QString());
}

void Endpoint::send(const QString &destination, const QByteArray &datagram, Done done)
{
    const QString host = destination.trimmed();
    if (host.isEmpty()) {
        done(tr("Please choose or type the friend to send to."));
        return;
    }
    if (datagram.size() > kMaxDatagram) {
        done(tr("The message is too long to send (%1 bytes; at most %2 bytes fit in one message). "
                "Please shorten it.")
                 .arg(datagram.size())
                 .arg(kMaxDatagram));
        return;
    }
    const QHostAddress address(host);
    if (!address.isNull()) {
        sendTo(address, datagram, done);
        return;
    }
    // A computer name: looked up on a worker thread, the answer comes back here.
    QHostInfo::lookupHost(host, this, [this, host, datagram, done](const QHostInfo &info) {
        QHostAddress found;
        for (const QHostAddress &a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                found = a;
                break;
            }
            if (found.isNull())
                found = a;
        }
        if (info.error() != QHostInfo::NoError || found.isNull()) {
            done(tr("The computer \"%1\" cannot be found on the network.").arg(host));
            return;
        }
        sendTo(found, datagram, done);
    });
}

} // namespace qm::lan
