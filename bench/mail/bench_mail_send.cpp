// Sends a mail with a 20 MB attachment through a private Postfix (STARTTLS, login through
// Dovecot, delivery into its maildir), three times, beside curl uploading the same message
// to the same server. Prints the times and the longest stall of the window's event loop
// while the progress window follows the send.
#include "benchutil.h"
#include "dovecotserver.h"
#include "mailsender.h"
#include "postfixserver.h"
#include "progresswindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace qm;

namespace {

constexpr int kRuns = 5;
// 20 << 20 is 20 × 1,048,576 = 20,971,520 bytes, which the summary line prints as 20 MB by
// dividing by 1 << 20.
constexpr qint64 kAttachment = 20 << 20;
const QString kUser = QStringLiteral("ann@quill.test");

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

double curlUpload(const qmtest::PostfixServer &server, const QString &messageFile)
{
    QProcess curl;
    QElapsedTimer t;
    t.start();
    curl.start(QStringLiteral("curl"),
        {QStringLiteral("-sS"), QStringLiteral("--ssl-reqd"), QStringLiteral("--cacert"), server.caFile(),
            QStringLiteral("--url"), QStringLiteral("smtp://%1/bench").arg(server.server()), QStringLiteral("--user"),
            QStringLiteral("ann:pw"), QStringLiteral("--mail-from"), kUser, QStringLiteral("--mail-rcpt"), kUser,
            QStringLiteral("--upload-file"), messageFile});
    // -1 waits with no timeout, and this thread processes no events meanwhile.
    curl.waitForFinished(-1);
    const double s = seconds(t);
    if (curl.exitCode() != 0)
        std::printf("  curl failed: %s\n", curl.readAllStandardError().constData());
    return s;
}

struct SendFigures {
    double seconds = 0, stallMs = 0;
    int progressReports = 0;
    QString failure;
};

// Each call makes a fresh sender and progress window, so no state carries from one run to the next
// and the figures cover one send only.
SendFigures sendOnce(const SmtpAccount &account, const OutgoingMail &mail)
{
    SendFigures f;
    MailSender sender;
    ProgressWindow progress; // as the mail window shows it
    progress.show();
    QCoreApplication::processEvents(); // painted once before sending, as the mail window does
    QObject::connect(&sender, &MailSender::transmitting, &progress,
        [&](qint64 total) { progress.setMaximum(int(total)); });
    QObject::connect(&sender, &MailSender::progress, &progress, [&](qint64 done) {
        progress.setPosition(int(done));
        ++f.progressReports;
    });
    QEventLoop loop;
    QObject::connect(&sender, &MailSender::succeeded, &loop, &QEventLoop::quit);
    QObject::connect(&sender, &MailSender::failed, &loop, [&](const QString &why) {
        f.failure = why;
        loop.quit();
    });
    QElapsedTimer gap;
    // With a 5 ms interval, the gap between ticks is at least about 5 ms even when nothing stalls;
    // anything longer is time the loop was kept busy.
    QTimer ticker; // the window's event loop: the longest wait between two turns
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        f.stallMs = qMax(f.stallMs, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    QElapsedTimer t;
    t.start();
    gap.start();
    ticker.start();
    sender.send(account, mail);
    // send() runs on this thread before the loop starts, so its own duration counts as a stall;
    // the restart makes the next tick measure from here.
    f.stallMs = qMax(f.stallMs, double(gap.nsecsElapsed()) / 1e6); // send() itself
    gap.restart();
    loop.exec();
    // The time covers send() and the whole event loop until succeeded or failed quits it.
    f.seconds = seconds(t);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir files;
    qmtest::DovecotServer dovecot;
    qmtest::PostfixServer postfix(dovecot);
    dovecot.addUser(kUser, QStringLiteral("pw"));
    // curlUpload logs in with this name and password.
    dovecot.addUser(QStringLiteral("ann"), QStringLiteral("pw")); // the login name up to "@"
    postfix.addMailbox(kUser);
    if (!dovecot.start() || !postfix.start()) {
        std::printf("The servers do not start: %s %s\n", qPrintable(dovecot.error()), qPrintable(postfix.error()));
        return 1;
    }
    // Points QUILLMATE_EXTRA_CA at the running server's CA file before any send.
    qputenv("QUILLMATE_EXTRA_CA", QFile::encodeName(postfix.caFile()));

    const QString attached = files.filePath(QStringLiteral("report.bin"));
    {
        QByteArray blob(kAttachment, Qt::Uninitialized);
        QRandomGenerator r(20261213);
        // size()/4 = 5,242,880 random 32-bit words fill the 20 MB exactly, and the fixed seed
        // gives the same bytes on every run.
        r.fillRange(reinterpret_cast<quint32 *>(blob.data()), blob.size() / 4);
        QFile f(attached);
        f.open(QIODevice::WriteOnly);
        f.write(blob);
    }
    const OutgoingMail mail{kUser, kUser, QString(), QStringLiteral("Quarterly report"),
        QStringLiteral("The report is attached.\n"), attached};
    // This whole message in memory is written to a file only for curl; MailSender gets the mail
    // itself, and this message's size gives the on-the-wire megabytes printed below.
    const QByteArray message = buildMessage(mail); // the same message, whole, for curl
    const QString messageFile = files.filePath(QStringLiteral("message.eml"));
    {
        QFile f(messageFile);
        f.open(QIODevice::WriteOnly);
        f.write(message);
    }
    std::printf("A mail with a %.0f MB attachment: %.1f MB on the wire, STARTTLS, login, one recipient\n",
        double(kAttachment) / (1 << 20), double(message.size()) / 1e6);

    const SmtpAccount account{postfix.server(), kUser, QStringLiteral("pw")};
    // Its time is discarded.
    curlUpload(postfix, messageFile); // the first delivery warms the server's processes up
    std::vector<double> curlTimes, ourTimes;
    SendFigures worst;
    // Each run times curl first and then MailSender, against the same server.
    for (int i = 0; i < kRuns; ++i) {
        curlTimes.push_back(curlUpload(postfix, messageFile));
        const SendFigures f = sendOnce(account, mail);
        // Any failed send ends the benchmark with status 1 and prints no summary.
        if (!f.failure.isEmpty()) {
            std::printf("  MailSender failed: %s\n", qPrintable(f.failure));
            return 1;
        }
        ourTimes.push_back(f.seconds);
        std::printf("  run %d: curl %.2f s, MailSender %.2f s (message made as it goes), longest stall %.1f ms, "
                    "%d progress reports\n",
            i + 1, curlTimes.back(), f.seconds, f.stallMs, f.progressReports);
        // Only the stall of the worst run reaches the summary.
        if (f.stallMs > worst.stallMs)
            worst = f;
    }
    const double curlMedian = qmbench::median(curlTimes), ourMedian = qmbench::median(ourTimes);
    std::printf("Median of %d: curl --upload-file %.2f s, MailSender %.2f s = %.2fx curl (goal: within 1.5x)\n", kRuns,
        curlMedian, ourMedian, ourMedian / qMax(curlMedian, 1e-9));
    std::printf("Longest stall of the window's event loop while sending: %.1f ms (goal: under 100 ms)\n",
        worst.stallMs);
    return 0;
}
