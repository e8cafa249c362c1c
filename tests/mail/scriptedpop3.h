#pragma once
// A scripted POP3 server on 127.0.0.1 for the receive run's tests, served by the event
// loop of the thread that made it (the run under test works on another thread).
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <memory>

namespace qmtest {

// A POP3 server that follows a script: it serves messages by number and, while
// dropFirstRetr is set, closes the connection halfway through the first RETR of message 1.
// With pipelining it announces PIPELINING and answers no TOP on a connection before it has
// been asked for the last message's: a client that waited for each answer would wait in vain.
class ScriptedPop3 : public QTcpServer {
public:
    QList<QByteArray> messages;
    bool dropFirstRetr = true;
    bool pipelining = false;
    int heldTops = 0; // TOP answers held until the last one was asked for
    int refuseTop = 0; // the message whose TOP is answered with -ERR
    int lastTop = 0; // the message whose TOP releases the held ones (0: the last message)
    bool uidl = false; // unique ids are given
    QByteArray listAnswer; // LIST's lines as given, when set (a server that lies)
    int trickleRetr = 0; // the message whose RETR comes one byte at a time, slowly
    int garbageRetr = 0; // the message whose RETR is "+OK" and then bytes without a line end
    int refuseRetr = 0; // the message whose RETR is answered "-ERR"
    bool refusePass = false; // PASS is answered "-ERR" (a wrong password)
    bool splitAnswers = false; // each answer goes in two writes, cut at an awkward byte
    QList<int> retrieved, topped; // RETR and TOP asked for, in order

    ScriptedPop3()
    {
        listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                s->write("+OK ready\r\n");
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

private:
    static QByteArray stuffed(const QByteArray &m)
    {
        QByteArray out;
        const QByteArray text = m.endsWith('\n') ? m.chopped(1) : m;
        for (QByteArray line : text.split('\n')) {
            if (line.startsWith('.'))
                line.prepend('.');
            out += line + "\r\n";
        }
        return out + ".\r\n";
    }

    // Writes an answer; split, the second part follows once the first has gone.
    void send(QTcpSocket *s, const QByteArray &answer)
    {
        if (!splitAnswers || answer.size() < 8) {
            s->write(answer);
            return;
        }
        // Between CR and LF of the line before the end, or inside the closing ".\r\n".
        const qsizetype cut = answer.endsWith(".\r\n") ? answer.size() - 2 : answer.size() / 2 + 1;
        s->write(answer.left(cut));
        s->flush();
        QThread::msleep(20); // the client reads the first part on its own before the rest comes
        s->write(answer.mid(cut));
    }

    // Writes bytes a few at a time until the client goes.
    static void dribble(QTcpSocket *s, const QByteArray &bytes, int chunk, int everyMillis)
    {
        QPointer<QTcpSocket> socket(s);
        auto *timer = new QTimer(s);
        auto at = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, s, [socket, timer, bytes, chunk, at] {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState || *at >= bytes.size()) {
                timer->stop();
                return;
            }
            socket->write(bytes.mid(*at, chunk));
            *at += chunk;
        });
        timer->start(everyMillis);
    }

    void serve(QTcpSocket *s)
    {
        while (s->canReadLine()) {
            const QByteArray line = s->readLine().trimmed();
            const QList<QByteArray> w = line.split(' ');
            const QByteArray cmd = w[0].toUpper();
            const int n = w.value(1).toInt();
            if (cmd == "PASS" && refusePass) {
                s->write("-ERR [AUTH] Authentication failed.\r\n");
            } else if (cmd == "USER" || cmd == "PASS" || cmd == "NOOP") {
                s->write("+OK\r\n");
            } else if (cmd == "QUIT") {
                s->write("+OK bye\r\n");
                s->disconnectFromHost();
            } else if (cmd == "LIST" && !listAnswer.isEmpty()) {
                s->write("+OK\r\n" + listAnswer + ".\r\n");
            } else if (cmd == "LIST" || (cmd == "UIDL" && uidl)) {
                QByteArray out = "+OK\r\n";
                for (int i = 0; i < messages.size(); ++i)
                    out += QByteArray::number(i + 1) + ' '
                        + (cmd == "LIST" ? QByteArray::number(messages[i].size()) : "u" + QByteArray::number(i + 1))
                        + "\r\n";
                s->write(out + ".\r\n");
            } else if (cmd == "CAPA" && pipelining) {
                s->write(uidl ? "+OK\r\nUSER\r\nTOP\r\nUIDL\r\nPIPELINING\r\n.\r\n"
                              : "+OK\r\nUSER\r\nTOP\r\nPIPELINING\r\n.\r\n");
            } else if ((cmd == "TOP" || cmd == "RETR") && n >= 1 && n <= messages.size()) {
                const QByteArray m = messages[n - 1];
                if (cmd == "TOP") {
                    topped << n;
                    const QByteArray answer = n == refuseTop ? QByteArray("-ERR no headers\r\n")
                                                             : "+OK\r\n" + stuffed(m.left(m.indexOf("\n\n") + 2));
                    const QByteArray held = s->property("held").toByteArray() + answer;
                    const int count = s->property("heldCount").toInt();
                    if (pipelining && n < (lastTop ? lastTop : messages.size())) {
                        s->setProperty("held", held);
                        s->setProperty("heldCount", count + 1);
                        continue;
                    }
                    heldTops += count;
                    s->setProperty("held", QByteArray());
                    s->setProperty("heldCount", 0);
                    s->write(held);
                    continue;
                }
                retrieved << n;
                if (n == refuseRetr) {
                    s->write("-ERR this message is locked\r\n");
                    continue;
                }
                if (n == trickleRetr) {
                    dribble(s, "+OK\r\n" + stuffed(m), 1, 100);
                    return;
                }
                if (n == garbageRetr) {
                    dribble(s, "+OK\r\n" + QByteArray(4 << 20, 'x'), 64 * 1024, 10);
                    return;
                }
                if (n == 1 && dropFirstRetr) {
                    dropFirstRetr = false;
                    const QByteArray all = "+OK\r\n" + stuffed(m);
                    s->write(all.left(all.size() / 2));
                    s->flush();
                    s->abort();
                    return;
                } else {
                    send(s, "+OK\r\n" + stuffed(m));
                }
            } else {
                s->write("-ERR unknown\r\n");
            }
        }
    }
};

} // namespace qmtest
