// Receives 5,000 messages, a mix of plain and multipart from 2 KB to 200 KB, from a private
// Dovecot: once plain, once over STLS, and a second run with all of them known. Beside it,
// curl fetching the same messages with RETR over one connection, and a bare client asking
// for every message's headers at once. Prints the times, the resident memory along the run
// and the longest stall of the window's event loop.
#include "accountsecurity.h"
#include "benchutil.h"
#include "datamodule.h"
#include "dovecotserver.h"
#include "mailpanel.h"
#include "mailreceiver.h"
#include "mailstore.h"
#include "secretstore.h"
#include "testsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace qm;

namespace {

constexpr int kMessages = 5000;

QByteArray text(QRandomGenerator &r, int bytes)
{
    static const char words[][8] = {"mail", "quill", "office", "plan", "note", "report", "today", "meeting"};
    QByteArray out;
    out.reserve(bytes + 80);
    int column = 0;
    while (out.size() < bytes) {
        const char *w = words[r.bounded(8)];
        out += w;
        column += int(qstrlen(w)) + 1;
        if (column > 70) {
            out += '\n';
            column = 0;
        } else {
            out += ' ';
        }
    }
    return out;
}

QByteArray message(QRandomGenerator &r, int i, qint64 *total)
{
    QByteArray head = "From: Sender " + QByteArray::number(i % 40)
        + " <s@example.org>\nTo: ann@example.org\nSubject: " + "Message " + QByteArray::number(i)
        + "\nMessage-ID: <bench" + QByteArray::number(i) + "@example.org>\nMIME-Version: 1.0\n";
    QByteArray m;
    if (r.bounded(5) != 0) { // four in five: plain text, 2 to 30 KB
        m = head + "Content-Type: text/plain; charset=utf-8\n\n" + text(r, 2000 + r.bounded(28000));
    } else { // a text and an attachment of 10 to 130 KB (base64 up to about 200 KB in all)
        QByteArray blob(10000 + r.bounded(120000), Qt::Uninitialized);
        for (char &c : blob)
            c = char(r.bounded(256));
        QByteArray b64 = blob.toBase64();
        QByteArray wrapped;
        for (int p = 0; p < b64.size(); p += 76)
            wrapped += b64.mid(p, 76) + '\n';
        m = head + "Content-Type: multipart/mixed; boundary=bb\n\n--bb\nContent-Type: text/plain\n\n" + text(r, 1500)
            + "\n--bb\nContent-Type: application/octet-stream; name=\"att" + QByteArray::number(i)
            + ".bin\"\nContent-Transfer-Encoding: base64\n\n" + wrapped + "--bb--\n";
    }
    *total += m.size();
    return m;
}

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// curl RETR of every message over one connection (curl's own URL sequence).
double curlLoop(const qmtest::DovecotServer &server, bool stls)
{
    QStringList args{QStringLiteral("-s"), QStringLiteral("-u"), QStringLiteral("ann:pw"), QStringLiteral("-o"),
        QStringLiteral("/dev/null"), QStringLiteral("pop3://%1/[1-%2]").arg(server.server()).arg(kMessages)};
    if (stls)
        args << QStringLiteral("--ssl-reqd") << QStringLiteral("--cacert") << server.caFile();
    QProcess curl;
    QElapsedTimer t;
    t.start();
    curl.start(QStringLiteral("curl"), args);
    curl.waitForFinished(-1);
    const double s = seconds(t);
    if (curl.exitCode() != 0)
        std::printf("  curl failed: %s\n", curl.readAllStandardError().constData());
    return s;
}

// The server's own share of a run where every message is known: a bare client logs in and
// sends TOP n 0 for every message at once, then reads the answers. No client that asks for
// every message's headers can be faster than this.
double topFloor(const qmtest::DovecotServer &server)
{
    QTcpSocket s;
    QElapsedTimer t;
    t.start();
    s.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), server.port());
    auto line = [&s] {
        while (!s.canReadLine())
            if (!s.waitForReadyRead(30000))
                return QByteArray();
        return s.readLine();
    };
    line(); // the greeting
    s.write("USER ann\r\nPASS pw\r\n");
    line();
    line();
    QByteArray commands;
    for (int n = 1; n <= kMessages; ++n)
        commands += "TOP " + QByteArray::number(n) + " 0\r\n";
    s.write(commands);
    for (int n = 1; n <= kMessages; ++n) {
        if (!line().startsWith("+OK"))
            std::printf("  TOP %d failed\n", n);
        for (QByteArray l = line(); !l.isEmpty() && l != ".\r\n"; l = line()) { }
    }
    const double sec = seconds(t);
    s.write("QUIT\r\n");
    s.waitForBytesWritten(1000);
    return sec;
}

struct RunFigures {
    double seconds = 0, stallMs = 0, rssAt1000 = 0, rssEnd = 0;
    int stored = 0;
};

RunFigures receive(MailPanel &panel, DataModule &data)
{
    RunFigures f;
    QElapsedTimer gap;
    gap.start();
    QTimer ticker; // the window's event loop: the longest wait between two turns
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        f.stallMs = qMax(f.stallMs, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    auto c = QObject::connect(panel.receiver(), &MailReceiver::advanced, [&](int p) {
        if (p >= 1000 && f.rssAt1000 == 0)
            f.rssAt1000 = qmbench::memoryMb(QCoreApplication::applicationPid());
    });
    const int before = data.ADOConnection1.scalar(QStringLiteral("select count(*) from mail")).toInt();
    QSignalSpy done(panel.receiver(), &MailReceiver::finished);
    QElapsedTimer t;
    t.start();
    ticker.start();
    gap.restart();
    panel.receive();
    done.wait(3600 * 1000);
    f.seconds = seconds(t);
    ticker.stop();
    QObject::disconnect(c);
    f.rssEnd = qmbench::memoryMb(QCoreApplication::applicationPid());
    f.stored = data.ADOConnection1.scalar(QStringLiteral("select count(*) from mail")).toInt() - before;
    return f;
}

void print(const char *what, const RunFigures &f, double reference)
{
    std::printf("  %-34s %6.2f s  (%.2fx the curl loop)  stored %d  longest stall %.0f ms  RSS %.0f MB at 1000, "
                "%.0f MB at end\n",
        what, f.seconds, reference > 0 ? f.seconds / reference : 0, f.stored, f.stallMs, f.rssAt1000, f.rssEnd);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qmtest::TempProgramFolder folder;
    qmtest::ScopedUi ui;
    MemorySecretStore secrets(true);
    SecretStore::install(&secrets);

    std::printf("Generating %d messages...\n", kMessages);
    QRandomGenerator r(20261213);
    qint64 total = 0;
    qmtest::DovecotServer plain(false), tls(true);
    plain.addUser(QStringLiteral("ann"), QStringLiteral("pw"));
    tls.addUser(QStringLiteral("ann"), QStringLiteral("pw"));
    for (int i = 0; i < kMessages; ++i) {
        const QByteArray m = message(r, i, &total);
        plain.deliver(QStringLiteral("ann"), m);
        tls.deliver(QStringLiteral("ann"), m);
    }
    std::printf("  %.1f MB in all\n", double(total) / 1e6);
    if (!plain.start() || !tls.start()) {
        std::printf("Dovecot does not start: %s %s\n", qPrintable(plain.error()), qPrintable(tls.error()));
        return 1;
    }
    qputenv("QUILLMATE_EXTRA_CA", tls.caFile().toLocal8Bit());
    curlLoop(plain, false); // Dovecot builds its indexes on first access: not part of any figure
    curlLoop(tls, false);
    const double curlPlain = curlLoop(plain, false);
    const double curlStls = curlLoop(tls, true);
    std::printf("curl RETR loop, one connection:\n  plain %.2f s, STLS %.2f s\n", curlPlain, curlStls);
    const double floor = topFloor(plain);
    std::printf("Login and every TOP n 0 sent at once by a bare client: %.2f s\n", floor);

    DataModule data(folder.databasePath());
    MailPanel panel(&data);
    panel.show();
    auto run = [&](const QString &server) {
        data.ADOConnection1.exec(QStringLiteral("delete from account"));
        data.ADOConnection1.exec(
            QStringLiteral("insert into account (\"user\", pop, smtp) values ('ann', ?, '127.0.0.1')"), {server});
        // The plain server offers no STLS: only None reaches it.
        setAccountSecurity(data.ADOConnection1, data.ADOConnection1.lastInsertRowid(),
            server == plain.server() ? MailSecurity::None : MailSecurity::StartTls);
        secrets.write(accountSecretKey(QStringLiteral("ann"), server), QStringLiteral("pw"));
        data.accountQuery->reopen();
        return receive(panel, data);
    };
    std::printf("Quillmate receive run:\n");
    const RunFigures first = run(plain.server());
    print("first run, plain", first, curlPlain);
    const RunFigures second = run(plain.server());
    print("second run, all known, plain", second, curlPlain);
    std::printf("  second run is %.1f %% of the first (the bare TOP client: %.1f %%)\n",
        100.0 * second.seconds / qMax(first.seconds, 1e-9), 100.0 * floor / qMax(first.seconds, 1e-9));
    // Without the remembered unique ids every message's headers are asked for again.
    data.ADOConnection1.exec(QStringLiteral("delete from mailuidl"));
    const RunFigures forgotten = run(plain.server());
    print("all known, unique ids forgotten", forgotten, curlPlain);
    std::printf("  that is %.1f %% of the first\n", 100.0 * forgotten.seconds / qMax(first.seconds, 1e-9));
    data.ADOConnection1.exec(QStringLiteral("delete from mailid"));
    const RunFigures stls = run(tls.server());
    print("first run, STLS", stls, curlStls);
    const RunFigures stlsKnown = run(tls.server());
    print("second run, all known, STLS", stlsKnown, curlStls);
    std::printf("  second run is %.1f %% of the first\n", 100.0 * stlsKnown.seconds / qMax(stls.seconds, 1e-9));
    if (!ui.ui.messages.isEmpty() || !ui.ui.errors.isEmpty())
        std::printf("Messages: %s %s\n", qPrintable(ui.ui.messages.join(QLatin1Char('|'))),
            qPrintable(ui.ui.errors.join(QLatin1Char('|'))));
    SecretStore::install(nullptr);
    return 0;
}
