// Receives 5,000 messages (about 150 MB) of today's kinds from a private Dovecot: once
// plain, once over STLS, and a second run with all of them known. A quarter are
// multipart/alternative with HTML, a third multipart/mixed with one or two base64
// attachments (some with non-ASCII or hostile names, some without a name), the rest plain
// text; bodies in UTF-8 quoted-printable, base64, GBK and GB2312; RFC 2047 subjects and
// senders; 3 % without a Message-ID and a few ids used twice. Beside it, curl fetching the
// same messages with RETR over one connection (the anchor), a bare client asking for every
// message's headers at once, and the same messages read and saved without a server.
// Prints the times, the resident memory along the run and the longest stall of the
// window's event loop. With --first-run it stops after the first run, with --parse-only
// after reading the messages without a server (to profile either).
#include "accountsecurity.h"
#include "benchutil.h"
#include "datamodule.h"
#include "dovecotserver.h"
#include "mailpanel.h"
#include "mailreceiver.h"
#include "mailstore.h"
#include "mimemessage.h"
#include "programfolder.h"
#include "searchindex.h"
#include "secretstore.h"
#include "testsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <iconv.h>
#include <memory>
#include <sys/resource.h>

using namespace qm;

namespace {

constexpr int kMessages = 5000;

// Bytes of text in a charset (the test machine's iconv).
QByteArray inCharset(const QString &text, const char *charset)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open(charset, "UTF-8");
    QByteArray out(utf8.size() * 2 + 16, Qt::Uninitialized);
    char *in = const_cast<char *>(utf8.constData());
    char *o = out.data();
    size_t inLeft = size_t(utf8.size()), outLeft = size_t(out.size());
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.truncate(o - out.constData());
    return out;
}

// Running text of about the given size in bytes of UTF-8: English, with German, French
// or Chinese mixed in when asked.
QString prose(QRandomGenerator &r, int bytes, bool foreign, bool chinese)
{
    static const char *const english[] = {"mail", "quill", "office", "plan", "note", "report", "today", "meeting",
        "the", "of", "and", "to", "schedule", "budget", "please", "review", "attached", "thanks", "regards"};
    static const char *const european[] = {"Grüße", "Änderung", "résumé", "déjà", "über", "naïve", "Straße"};
    static const char *const han[] = {"会议", "记录", "请查收", "附件", "谢谢", "明天", "项目", "进度", "报告", "你好"};
    QString out;
    int column = 0, size = 0;
    while (size < bytes) {
        const int pick = r.bounded(10);
        const QString w = chinese && pick < 6 ? QString::fromUtf8(han[r.bounded(int(std::size(han)))])
            : foreign && pick < 2             ? QString::fromUtf8(european[r.bounded(int(std::size(european)))])
                                              : QString::fromLatin1(english[r.bounded(int(std::size(english)))]);
        out += w;
        size += int(w.toUtf8().size()) + 1;
        column += int(w.size()) + 1;
        if (column > 70) {
            out += QLatin1Char('\n');
            column = 0;
        } else {
            out += QLatin1Char(' ');
        }
    }
    return out;
}

QByteArray quotedPrintable(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size() * 3 / 2);
    int column = 0;
    for (char ch : in) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            out += "\n";
            column = 0;
            continue;
        }
        const bool plain = (c >= 33 && c <= 126 && c != '=') || c == ' ';
        if (column + (plain ? 1 : 3) > 75) {
            out += "=\n";
            column = 0;
        }
        if (plain) {
            out += char(c);
            ++column;
        } else {
            out += '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            column += 3;
        }
    }
    return out;
}

QByteArray base64Lines(const QByteArray &in)
{
    const QByteArray b64 = in.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 + 2);
    for (qsizetype p = 0; p < b64.size(); p += 76)
        out += b64.mid(p, 76) + '\n';
    return out;
}

QByteArray encodedWord(const QString &text, bool chinese, QRandomGenerator &r)
{
    if (chinese && r.bounded(2))
        return "=?gb2312?B?" + inCharset(text, "GB2312").toBase64() + "?=";
    if (r.bounded(2))
        return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
    QByteArray q = quotedPrintable(text.toUtf8()).replace("=\n", "").replace(' ', '_').replace('?', "=3F");
    return "=?utf-8?Q?" + q + "?=";
}

// A text part: charset and transfer encoding as mail programs send them.
QByteArray textPart(QRandomGenerator &r, const char *subtype, int bytes)
{
    const int kind = r.bounded(10);
    const bool chinese = kind >= 6 && kind <= 8;
    QString text = prose(r, bytes, kind < 4, chinese);
    if (qstrcmp(subtype, "html") == 0)
        text = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><p>")
            + text.replace(QLatin1Char('\n'), QStringLiteral("</p>\n<p>")) + QStringLiteral("</p></body></html>\n");
    const QByteArray type = QByteArray("Content-Type: text/") + subtype;
    switch (kind) {
    case 6: // GBK, sent as it stands
        return type + "; charset=gbk\nContent-Transfer-Encoding: 8bit\n\n" + inCharset(text, "GBK") + '\n';
    case 7: // GB2312 in base64
        return type + "; charset=gb2312\nContent-Transfer-Encoding: base64\n\n" + base64Lines(inCharset(text, "GBK"));
    case 8:
    case 4: // UTF-8 in base64
        return type + "; charset=utf-8\nContent-Transfer-Encoding: base64\n\n" + base64Lines(text.toUtf8());
    case 9: // plain ASCII
        return type + "; charset=us-ascii\nContent-Transfer-Encoding: 7bit\n\n" + text.toUtf8() + '\n';
    default: // UTF-8 quoted-printable
        return type + "; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
            + quotedPrintable(text.toUtf8()) + '\n';
    }
}

// An attachment's name as senders write it: plain, non-ASCII (RFC 2231 or 2047), hostile,
// a common one that repeats, or none.
QByteArray attachmentName(QRandomGenerator &r, int i, const char *extension)
{
    const QByteArray ext(extension);
    switch (r.bounded(12)) {
    case 0:
        return {}; // no name
    case 1:
        return "; name=\"image001." + ext + "\""; // the same name again and again
    case 2:
        return "; filename*=utf-8''" + QUrl::toPercentEncoding(QString::fromUtf8("季度报告 %1.").arg(i) + ext);
    case 3:
        return "; name=\"=?UTF-8?B?" + (QString::fromUtf8("Résumé %1.").arg(i) + QLatin1String(ext)).toUtf8().toBase64()
            + "?=\"";
    case 4: // hostile: a folder, a hidden extension, a very long name, control characters
        switch (r.bounded(4)) {
        case 0:
            return "; name=\"../../../etc/cron.d/x" + QByteArray::number(i) + "\"";
        case 1:
            return "; filename*=utf-8''invoice" + QByteArray::number(i) + "%E2%80%AEfdp." + ext;
        case 2:
            return "; name=\"" + QByteArray(300, 'L') + QByteArray::number(i) + "." + ext + "\"";
        default:
            return "; name=\"tab\there\x01." + ext + "\"";
        }
    default:
        return "; name=\"document-" + QByteArray::number(i) + "." + ext + "\"";
    }
}

QByteArray attachment(QRandomGenerator &r, int i)
{
    static const char *const kinds[][2]
        = {{"application/pdf", "pdf"}, {"image/png", "png"}, {"image/jpeg", "jpg"}, {"application/zip", "zip"},
            {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"}};
    const auto &kind = kinds[r.bounded(int(std::size(kinds)))];
    QByteArray blob(6000 + r.bounded(38000), Qt::Uninitialized);
    for (char &c : blob)
        c = char(r.bounded(256));
    const QByteArray name = attachmentName(r, i, kind[1]);
    QByteArray disposition = "Content-Disposition: attachment";
    if (name.contains("filename*"))
        disposition += name;
    return "Content-Type: " + QByteArray(kind[0]) + (name.contains("filename*") ? QByteArray() : name) + "\n"
        + disposition + "\nContent-Transfer-Encoding: base64\n\n" + base64Lines(blob);
}

QByteArray alternative(QRandomGenerator &r, int bytes, const QByteArray &boundary)
{
    return "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\n\n--" + boundary + "\n"
        + textPart(r, "plain", bytes) + "--" + boundary + "\n" + textPart(r, "html", bytes * 3 / 2) + "--" + boundary
        + "--\n";
}

QByteArray headers(QRandomGenerator &r, int i)
{
    static const char *const names[] = {"张伟", "Jörg Müller", "Zoë Fontaine", "李娜", "Ann Smith"};
    const QString name = QString::fromUtf8(names[r.bounded(int(std::size(names)))]);
    const bool chinese = name.at(0).unicode() > 0x2000;
    QByteArray from
        = "From: " + (name.at(0).unicode() < 0x80 && r.bounded(2) ? name.toUtf8() : encodedWord(name, chinese, r))
        + " <sender" + QByteArray::number(i % 40) + "@example.org>\n";
    const QString subject = r.bounded(3) ? prose(r, 40 + r.bounded(40), true, r.bounded(2)).simplified()
                                         : QStringLiteral("Weekly report %1").arg(i);
    QByteArray head = from + "To: ann@example.org\nSubject: " + encodedWord(subject, true, r)
        + "\nDate: Sun, 13 Dec 2026 10:00:00 +0000\nMIME-Version: 1.0\n";
    if (i % 33 != 7) { // 3 % have no Message-ID
        const int id = i % 499 == 498 ? i - 300 : i; // a few reuse an earlier one
        head += "Message-ID: <bench" + QByteArray::number(id) + "@example.org>\n";
    }
    return head;
}

QByteArray message(QRandomGenerator &r, int i, qint64 *total)
{
    const QByteArray head = headers(r, i);
    QByteArray m;
    const int kind = r.bounded(12);
    if (kind < 3) { // a quarter: text and HTML
        m = head + alternative(r, 3000 + r.bounded(9000), "alt" + QByteArray::number(i));
    } else if (kind < 7) { // a third: a text (or text and HTML) and one or two attachments
        const QByteArray b = "mix" + QByteArray::number(i);
        m = head + "Content-Type: multipart/mixed; boundary=\"" + b + "\"\n\nThis is a multi-part message.\n--" + b
            + "\n" + (r.bounded(2) ? alternative(r, 2000, "alt" + QByteArray::number(i)) : textPart(r, "plain", 1500));
        for (int a = 0, n = 1 + r.bounded(2); a < n; ++a)
            m += "--" + b + "\n" + attachment(r, i);
        m += "--" + b + "--\n";
    } else { // plain text
        m = head + textPart(r, "plain", 2000 + r.bounded(16000));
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
    double seconds = 0, stallMs = 0, stallAt = 0, rssAt1000 = 0, rssEnd = 0;
    double cpuSeconds = 0; // of all of this process's threads: steadier than the wall on a busy machine
    int stored = 0;
};

double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

RunFigures receive(MailPanel &panel, DataModule &data)
{
    RunFigures f;
    QElapsedTimer gap, t;
    gap.start();
    t.start();
    QTimer ticker; // the window's event loop: the longest wait between two turns
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double ms = double(gap.nsecsElapsed()) / 1e6;
        if (ms > f.stallMs) {
            f.stallMs = ms;
            f.stallAt = seconds(t) - ms / 1000;
        }
        gap.restart();
    });
    auto c = QObject::connect(panel.receiver(), &MailReceiver::advanced, [&](int p) {
        if (p >= 1000 && f.rssAt1000 == 0)
            f.rssAt1000 = qmbench::memoryMb(QCoreApplication::applicationPid());
    });
    const int before = data.database.scalar(QStringLiteral("select count(*) from mail")).toInt();
    QSignalSpy done(panel.receiver(), &MailReceiver::finished);
    const double cpuBefore = processCpuSeconds();
    t.restart();
    ticker.start();
    gap.restart();
    panel.receive();
    done.wait(3600 * 1000);
    f.seconds = seconds(t);
    f.cpuSeconds = processCpuSeconds() - cpuBefore;
    ticker.stop();
    QObject::disconnect(c);
    f.rssEnd = qmbench::memoryMb(QCoreApplication::applicationPid());
    f.stored = data.database.scalar(QStringLiteral("select count(*) from mail")).toInt() - before;
    return f;
}

// The messages read and their parts saved, without a server or a database: the parser's
// own share of a first run.
double parseAlone(const QList<QByteArray> &messages, const QString &dir, int *files)
{
    QDir().mkpath(dir);
    QElapsedTimer t;
    t.start();
    for (const QByteArray &m : messages)
        parseMessage(m, dir);
    const double s = seconds(t);
    *files = 0; // in the folder of each mail
    for (QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++*files;
    return s;
}

void print(const char *what, const RunFigures &f, double reference)
{
    std::printf("  %-34s %6.2f s  (%.2fx the curl loop)  CPU %.2f s  stored %d  longest stall %.0f ms (at %.2f s)  "
                "RSS %.0f MB at 1000, %.0f MB at end\n",
        what, f.seconds, reference > 0 ? f.seconds / reference : 0, f.cpuSeconds, f.stored, f.stallMs, f.stallAt,
        f.rssAt1000, f.rssEnd);
}

// The search index takes the received mail after the run, off its path (the program does
// it on a thread of its own): its time and CPU are printed apart.
void indexAfterTheRun(Database &db, const RunFigures &run)
{
    QElapsedTimer t;
    t.start();
    const double cpuBefore = processCpuSeconds();
    const int indexed = indexWaitingMail(db);
    std::printf("    then the search index took %d mails in %.2f s (CPU %.2f s), %.2fx the run\n", indexed, seconds(t),
        processCpuSeconds() - cpuBefore, seconds(t) / qMax(run.seconds, 1e-9));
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
    QList<QByteArray> messages;
    for (int i = 0; i < kMessages; ++i) {
        messages << message(r, i, &total);
        plain.deliver(QStringLiteral("ann"), messages.last());
        tls.deliver(QStringLiteral("ann"), messages.last());
    }
    std::printf("  %.1f MB in all\n", double(total) / 1e6);
    int files = 0;
    const double parsing = parseAlone(messages, folder.file(QStringLiteral("parsed")), &files);
    std::printf("Reading every message and saving its parts, without a server: %.2f s (%d files)\n", parsing, files);
    messages.clear();
    if (app.arguments().contains(QStringLiteral("--parse-only"))) // for a profile of the parser alone
        return 0;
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
    rebuildSearchIndex(data.database); // current, as the program keeps it from its start
    MailPanel panel(&data);
    panel.show();
    auto run = [&](const QString &server) {
        data.database.exec(QStringLiteral("delete from account"));
        data.database.exec(QStringLiteral("insert into account (\"user\", pop, smtp) values ('ann', ?, '127.0.0.1')"),
            {server});
        // The plain server offers no STLS: only None reaches it.
        setAccountSecurity(data.database, data.database.lastInsertRowid(),
            server == plain.server() ? MailSecurity::None : MailSecurity::StartTls);
        secrets.write(accountSecretKey(QStringLiteral("ann"), server), QStringLiteral("pw"));
        data.accountQuery->reopen();
        return receive(panel, data);
    };
    std::printf("Quillmate receive run:\n");
    const RunFigures first = run(plain.server());
    print("first run, plain", first, curlPlain);
    indexAfterTheRun(data.database, first);
    if (app.arguments().contains(QStringLiteral("--first-run"))) // for a profile of the first run
        return 0;
    const RunFigures second = run(plain.server());
    print("second run, all known, plain", second, curlPlain);
    std::printf("  second run is %.1f %% of the first (the bare TOP client: %.1f %%)\n",
        100.0 * second.seconds / qMax(first.seconds, 1e-9), 100.0 * floor / qMax(first.seconds, 1e-9));
    // Without the remembered unique ids every message's headers are asked for again.
    data.database.exec(QStringLiteral("delete from mailuidl"));
    const RunFigures forgotten = run(plain.server());
    print("all known, unique ids forgotten", forgotten, curlPlain);
    std::printf("  that is %.1f %% of the first\n", 100.0 * forgotten.seconds / qMax(first.seconds, 1e-9));
    data.database.exec(QStringLiteral("delete from mailid"));
    const RunFigures stls = run(tls.server());
    print("first run, STLS", stls, curlStls);
    indexAfterTheRun(data.database, stls);
    const RunFigures stlsKnown = run(tls.server());
    print("second run, all known, STLS", stlsKnown, curlStls);
    std::printf("  second run is %.1f %% of the first\n", 100.0 * stlsKnown.seconds / qMax(stls.seconds, 1e-9));
    if (!ui.ui.messages.isEmpty() || !ui.ui.errors.isEmpty())
        std::printf("Messages: %s %s\n", qPrintable(ui.ui.messages.join(QLatin1Char('|'))),
            qPrintable(ui.ui.errors.join(QLatin1Char('|'))));
    SecretStore::install(nullptr);
    return 0;
}
