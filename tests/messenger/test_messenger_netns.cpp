// Two messengers on two computers, both really on port 8000: each peer runs in a network
// namespace of its own (made here, joined by a veth pair) with a host name of its own.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <unistd.h>

namespace {
const QString kPeer = QStringLiteral(QM_PEER);

// Runs the ip tool and waits up to 10 seconds; true only for a normal exit with code 0, so a
// command that cannot start or hangs also counts as failed, and then error, if given, gets the
// command line and its trimmed standard error.
bool run(const QStringList &args, QString *error = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    const bool ok = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && error)
        *error = QStringLiteral("ip %1: %2")
                     .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    return ok;
}

// One running peer and what it has printed.
class Peer {
public:
    // Starts the peer inside namespace ns; unshare --uts gives it a host name space of its own, so
    // the hostname set by sh from $1 stays private to it, and exec "$0" replaces the shell with
    // the peer, so the process tracked here is the peer itself.
    Peer(const QString &ns, const QString &hostName)
    {
        // Standard error goes straight to the test's own, leaving standard output to be read as
        // report lines.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the peer's widgets run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("ip"),
            {QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("unshare"), QStringLiteral("--uts"),
                QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("hostname \"$1\" && exec \"$0\""), kPeer, hostName});
    }
    ~Peer()
    {
        // Closing the peer's input makes it quit at end of input; it is killed only if it has not
        // ended within 3 seconds.
        process.closeWriteChannel();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    void tell(const QString &line)
    {
        // The newline ends the line the peer's getline waits for.
        process.write(line.toUtf8() + '\n');
        process.waitForBytesWritten(5000);
    }
    // Waits until the peer printed the line; false after the timeout.
    bool saw(const QString &line, int timeoutMs = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (true) {
            // Every complete line is kept with its newline cut off, so a line printed before this
            // call, or looked for again later, still counts.
            while (process.canReadLine())
                lines << QString::fromUtf8(process.readLine()).chopped(1);
            if (lines.contains(line))
                return true;
            // Gives up once the time is spent or the peer has ended, since a dead peer prints
            // nothing more.
            if (t.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
                return false;
            // Blocks up to 100 ms for new output instead of spinning.
            process.waitForReadyRead(100);
        }
    }
    QProcess process;
    QStringList lines;
};
} // namespace

class TestMessengerNetns : public QObject {
    Q_OBJECT
private:
    QString nsA, nsB;
    // Tells tearDown whether namespaces may exist, so a skipped or never-started setup deletes
    // nothing.
    bool made = false;

    void tearDown()
    {
        if (!made)
            return;
        // Deleting a namespace takes its end of the veth pair, and with it the pair.
        run({QStringLiteral("netns"), QStringLiteral("del"), nsA});
        run({QStringLiteral("netns"), QStringLiteral("del"), nsB});
        // Only A was given a folder under /etc/netns.
        QDir(QStringLiteral("/etc/netns/") + nsA).removeRecursively();
        made = false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (geteuid() != 0)
            QSKIP("Making network namespaces needs root; the two-computer exchange is not run.");
        // The process id in every name keeps two runs at once from using the same namespaces or
        // links.
        const QString id = QString::number(getpid());
        nsA = QStringLiteral("qmA") + id;
        nsB = QStringLiteral("qmB") + id;
        const QString vA = QStringLiteral("qva") + id, vB = QStringLiteral("qvb") + id;
        // Set before the first step, so a failure partway still tears down what was made.
        made = true;
        const QList<QStringList> steps = {
            {"netns", "add", nsA},
            {"netns", "add", nsB},
            {"link", "add", vA, "type", "veth", "peer", "name", vB},
            {"link", "set", vA, "netns", nsA},
            {"link", "set", vB, "netns", nsB},
            {"-n", nsA, "addr", "add", "10.200.0.1/24", "dev", vA},
            {"-n", nsB, "addr", "add", "10.200.0.2/24", "dev", vB},
            {"-n", nsA, "link", "set", vA, "up"},
            {"-n", nsB, "link", "set", vB, "up"},
            {"-n", nsA, "link", "set", "lo", "up"},
            {"-n", nsB, "link", "set", "lo", "up"},
        };
        for (const QStringList &step : steps) {
            QString error;
            if (!run(step, &error)) {
                tearDown();
                QSKIP(qPrintable(QStringLiteral("Network namespaces cannot be made here (%1).").arg(error)));
            }
        }
        // Inside A the name PEERB is found in its own hosts file, never asked of a server.
        QDir().mkpath(QStringLiteral("/etc/netns/") + nsA);
        // ip netns exec puts files from /etc/netns/<name> in place of those in /etc, so only
        // processes in A see this hosts file.
        QFile hosts(QStringLiteral("/etc/netns/%1/hosts").arg(nsA));
        QVERIFY(hosts.open(QIODevice::WriteOnly));
        // The localhost line keeps the loopback name resolvable inside A.
        hosts.write("127.0.0.1 localhost\n10.200.0.2 PEERB\n");
    }
    void cleanupTestCase() { tearDown(); }

    void twoComputersTalkOnPort8000()
    {
        // The host names given here are the computer names the peers report and put in front of
        // what they send.
        Peer a(nsA, QStringLiteral("OFFICE1"));
        Peer b(nsB, QStringLiteral("PC2"));
        QVERIFY2(a.saw(QStringLiteral("ready receiving=1 name=OFFICE1")), qPrintable(a.lines.join('\n')));
        QVERIFY2(b.saw(QStringLiteral("ready receiving=1 name=PC2")), qPrintable(b.lines.join('\n')));

        a.tell(QStringLiteral("send 10.200.0.2\thello"));
        QVERIFY(a.saw(QStringLiteral("entry: I say>> hello")));
        QVERIFY2(b.saw(QStringLiteral("entry: OFFICE1 says>> hello")), qPrintable(b.lines.join('\n')));

        // The escaped \n becomes a line break in the sent text, and A's entry for it prints
        // escaped again.
        b.tell(QStringLiteral("send 10.200.0.1\tfirst\\nsecond"));
        QVERIFY(a.saw(QStringLiteral("entry: PC2 says>> first\\nsecond")));

        // A computer name is looked up, then sent to.
        a.tell(QStringLiteral("send PEERB\tby name"));
        QVERIFY2(b.saw(QStringLiteral("entry: OFFICE1 says>> by name")), qPrintable(a.lines.join('\n')));

        // A desktop message makes B show a notice and an entry, while A adds no entry of its own.
        a.tell(QStringLiteral("desktop 10.200.0.2\tsee you"));
        QVERIFY(b.saw(QStringLiteral("notice: OFFICE1|see you")));
        QVERIFY(b.saw(QStringLiteral("entry: OFFICE1 says to your desktop>> see you")));
        QVERIFY(!a.lines.contains(QStringLiteral("entry: I say>> see you")));

        // A second messenger on computer B finds port 8000 taken: it cannot receive, but sends.
        Peer b2(nsB, QStringLiteral("PC3"));
        // Same namespace as b, so the fixed port is already bound there.
        QVERIFY2(b2.saw(QStringLiteral("ready receiving=0 name=PC3")), qPrintable(b2.lines.join('\n')));
        b2.tell(QStringLiteral("send 10.200.0.1\tfrom the second"));
        QVERIFY(a.saw(QStringLiteral("entry: PC3 says>> from the second")));
    }
};

// The test process needs no widgets of its own; the panels run in the peer processes.
QTEST_GUILESS_MAIN(TestMessengerNetns)
#include "test_messenger_netns.moc"
