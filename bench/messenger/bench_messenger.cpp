// Usage: bench_messenger [--count N] [--size BYTES] [--port P]
//   (defaults: 10000 datagrams of about 25 bytes, port 8000; a chat flood: --count 40000 --size 2000)
// Sends N datagrams on loopback as fast as one sender thread can to the panel's endpoint
// and reports how many the conversation shows, how many the panel dropped and counted, the
// time until the last one is shown, the longest stall of the event loop and how many
// stalls passed 100 ms, the peak memory, and what the kernel dropped before the socket got it.
#include "messengerpanel.h"
#include "programfolder.h"
#include "ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
double peakMemoryMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Datagrams the kernel dropped on the socket bound to port (the "drops" column).
long long kernelDrops(quint16 port)
{
    long long total = 0;
    const QString hexPort = QStringLiteral(":%1 ").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const char *file : {"/proc/net/udp", "/proc/net/udp6"}) {
        QFile f(QString::fromLatin1(file));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &raw : f.readAll().split('\n')) {
            const QString line = QString::fromLatin1(raw).simplified();
            const QStringList cols = line.split(QLatin1Char(' '));
            if (cols.size() > 12 && (cols[1] + QLatin1Char(' ')).endsWith(hexPort))
                total += cols.last().toLongLong();
        }
    }
    return total;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int count = 10000;
    int size = 0;
    quint16 port = qm::lan::kPort;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--count"))
            count = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--size"))
            size = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--port"))
            port = static_cast<quint16>(args[i + 1].toUInt());
    }
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("data"));
    qm::setProgramDir(folder.path());
    qm::RecordingUi ui;
    qm::Ui::install(&ui);

    qm::MessengerPanel panel(nullptr, port);
    if (!panel.endpoint()->isReceiving()) {
        std::fprintf(stderr, "port %u is taken: %s\n", port, qPrintable(panel.endpoint()->bindError()));
        return 2;
    }
    panel.resize(900, 600);
    panel.show();
    const long long dropsBefore = kernelDrops(port);

    QElapsedTimer clock;
    qint64 lastShownAt = -1, lastTick = -1, longestStall = 0;
    int shown = 0, stallsOver100 = 0;
    std::atomic<int> sent{0};
    std::atomic<bool> senderDone{false};
    qint64 sendMs = 0;

    QObject::connect(&panel, &qm::MessengerPanel::entriesAdded, [&](int n) {
        shown += n;
        lastShownAt = clock.elapsed();
    });
    // The event loop's heartbeat: the longest gap between two 1 ms ticks is the longest stall.
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (lastTick >= 0) {
            longestStall = std::max(longestStall, now - lastTick);
            if (now - lastTick > 100)
                ++stallsOver100;
        }
        lastTick = now;
    });

    std::thread sender;
    QTimer::singleShot(100, [&] {
        clock.start();
        heartbeat.start();
        sender = std::thread([&] {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            std::vector<char> buf(std::max(size, 64) + 1, 'x');
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < count; ++i) {
                int len = std::snprintf(buf.data(), 64, "BENCH says>> message %05d ", i);
                if (size > len) {
                    buf[len] = 'x'; // the padding after the number
                    len = size;
                }
                if (::sendto(fd, buf.data(), static_cast<size_t>(len), 0, reinterpret_cast<sockaddr *>(&to), sizeof to)
                    == len)
                    ++sent;
            }
            sendMs = t.elapsed();
            ::close(fd);
            senderDone = true;
        });
    });
    // Done when every datagram the socket took is shown, or after a quiet second.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!senderDone)
            return;
        const long long dropped = kernelDrops(port) - dropsBefore;
        const bool quiet = clock.elapsed() - std::max<qint64>(lastShownAt, sendMs) > 1000;
        if (shown + dropped >= sent || quiet)
            app.quit();
    });
    watch.start();
    app.exec();
    sender.join();

    const long long dropped = kernelDrops(port) - dropsBefore;
    const int blocks = panel.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->document()->blockCount();
    // The panel's own count of what it dropped, from its one line.
    long long counted = 0;
    const QString said = QStringLiteral("arrived faster than they can be shown and were dropped.");
    for (QTextBlock b = panel.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->document()->begin(); b.isValid();
         b = b.next())
        if (b.text().endsWith(said)) {
            counted += b.text().section(QLatin1Char(' '), 0, 0).toLongLong();
            --shown;
        }
    const long long lost = static_cast<long long>(sent) - dropped - shown - counted;
    std::printf("datagrams sent:                 %d (in %lld ms)\n", sent.load(), static_cast<long long>(sendMs));
    std::printf("dropped by the kernel (buffer): %lld\n", dropped);
    std::printf("taken by the socket:            %lld\n", sent - dropped);
    std::printf("shown in the conversation:      %d (%d paragraphs)\n", shown, blocks);
    std::printf("dropped by the panel, counted:  %lld\n", counted);
    std::printf("lost without a count:           %lld\n", lost);
    std::printf("time until the last was shown:  %lld ms\n", static_cast<long long>(lastShownAt));
    std::printf("longest event-loop stall:       %lld ms (goal: at most 100)\n", static_cast<long long>(longestStall));
    std::printf("stalls over 100 ms:             %d (before: 10 of 1.6-2.8 s in a 20 s flood of 2,000 bytes)\n",
        stallsOver100);
    std::printf("peak memory:                    %.0f MB (before: 234 MB)\n", peakMemoryMb());
    return lost == 0 && longestStall <= 100 ? 0 : 1;
}
