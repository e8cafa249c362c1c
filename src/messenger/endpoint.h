#pragma once
// The messenger's UDP endpoint: bound to its port on all interfaces for the program's
// life, it hands arriving datagrams on in batches and sends one datagram to a friend,
// looking a computer name up without blocking the event loop.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QHostAddress;
class QUdpSocket;

namespace qm::lan {

class Endpoint : public QObject {
    Q_OBJECT
public:
    explicit Endpoint(quint16 localPort, QObject *parent = nullptr);

    bool isReceiving() const { return receiving_; }
    // Why binding failed (empty while receiving).
    QString bindError() const { return bindError_; }
    quint16 localPort() const { return localPort_; }
    quint16 remotePort() const { return remotePort_; }
    void setRemotePort(quint16 port) { remotePort_ = port; }

    // Sends the datagram to port remotePort() of the host named by destination (an IP
    // address or a computer name). done gets an empty text on success or the reason;
    // it may be called before send() returns.
    using Done = std::function<void(const QString &error)>;
    void send(const QString &destination, const QByteArray &datagram, Done done);

Q_SIGNALS:
    // Datagrams in the order they arrived.
    void received(const QList<QByteArray> &datagrams);
    // A datagram longer than kMaxDatagram arrived from this address and was dropped.
    void droppedTooLong(const QString &sender);

private:
    void readPending();
    void sendTo(const QHostAddress &address, const QByteArray &datagram, const Done &done);
    QUdpSocket *sender();

    QUdpSocket *socket_ = nullptr;
    QUdpSocket *sendOnly_ = nullptr;
    bool receiving_ = false;
    QString bindError_;
    quint16 localPort_;
    quint16 remotePort_;
};

} // namespace qm::lan
