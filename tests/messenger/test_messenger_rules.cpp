/*
 * Tests the LAN messenger's rules, first as pure functions and then over real UDP sockets on the
 * loopback. The pure parts build "name says>> text" datagrams, decode received bytes (UTF-8, then
 * GBK, then replacement characters), split a datagram into the desktop form or a plain line,
 * escape notice text, and read and write the friend list as lines. The Endpoint tests bind two
 * endpoints on free ports and point one at the other with setRemotePort. They then check what
 * arrives through the received signal and what error text the send callback gets.
 */
#include "desktopnotifier.h"
#include "endpoint.h"
#include "error.h"
#include "friendfile.h"
#include "testsupport.h"
#include "wire.h"

#include <QFile>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

using namespace qm::lan;

namespace {
// Returns "<missing>" when the file cannot be opened, so comparing it with expected contents fails
// instead of matching an empty array.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed open is recorded, but QVERIFY returns only from this helper, so the calling test keeps
// running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QByteArray kNihaoGbk("\xc4\xe3\xba\xc3"); // 你好 in GBK
} // namespace

class TestMessengerRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The text follows "name says>> ", line feeds become CR LF, the name keeps only its first 15
    // characters (17 letters give "ABCDEFGHIJKLMNO") and non-ASCII text goes out as UTF-8.
    void datagramText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("hello") << "OFFICE1"
                               << "hello" << QByteArray("OFFICE1 says>> hello");
        QTest::newRow("two lines go as CR LF") << "PC2"
                                               << "one\ntwo" << QByteArray("PC2 says>> one\r\ntwo");
        QTest::newRow("name cut to 15") << "ABCDEFGHIJKLMNOPQ"
                                        << "x" << QByteArray("ABCDEFGHIJKLMNO says>> x");
        QTest::newRow("UTF-8") << "PC" << QString::fromUtf8("你好") << QByteArray("PC says>> \xe4\xbd\xa0\xe5\xa5\xbd");
    }
    void datagramText()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(messageDatagram(name, text), bytes);
    }

    // The local name must fit the same 15-character limit seen in datagramText, be non-empty and
    // contain no spaces.
    void localNameIsShort()
    {
        const QString name = localComputerName();
        QVERIFY(!name.isEmpty());
        QVERIFY(name.size() <= 15);
        QVERIFY(!name.contains(QLatin1Char(' ')));
    }

    // Valid UTF-8 is taken as it is; other bytes are read as GBK, including its single-byte form
    // and the four-byte GB18030 form; bytes valid in neither give one U+FFFD each, as the two 0xFF
    // bytes show. Text that looks like HTML is never unescaped.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("PC says>> hi") << "PC says>> hi";
        QTest::newRow("UTF-8") << QByteArray("PC says>> \xe4\xbd\xa0\xe5\xa5\xbd")
                               << QString::fromUtf8("PC says>> 你好");
        QTest::newRow("GBK from an older peer")
            << QByteArray("OLD says>> ") + kNihaoGbk << QString::fromUtf8("OLD says>> 你好");
        QTest::newRow("GBK with a CR LF")
            << QByteArray("OLD says>> \xd6\xd0\r\n\xce\xc4") << QString::fromUtf8("OLD says>> 中\r\n文");
        QTest::newRow("GBK with twenty euro signs") << QByteArray("OLD says>> ") + QByteArray(20, '\x80')
                                                    << QStringLiteral("OLD says>> ") + QString(20, QChar(0x20ac));
        QTest::newRow("GB18030 four-byte form") << QByteArray(
            "OLD says>> \x94\x39\xfc\x36") << QStringLiteral("OLD says>> ") + QString::fromUtf8("\xf0\x9f\x98\x80");
        QTest::newRow("neither: replacement") << QByteArray("X \xff\xff") << QString::fromUtf8("X \uFFFD\uFFFD");
        QTest::newRow("markup stays text") << QByteArray("<b>hi</b> &amp;") << "<b>hi</b> &amp;";
    }
    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeDatagram(bytes), text);
    }

    // CR LF, a lone LF and a lone CR each become one U+2028, so "a\r\nb" gets one separator, not
    // two, and the entry holds no '\n' that would start a new paragraph.
    void entryKeepsLinesInOneParagraph()
    {
        const QString e = entryText(QStringLiteral("a\r\nb\nc\rd"));
        QCOMPARE(e, QStringLiteral("a\u2028b\u2028c\u2028d"));
        QVERIFY(!e.contains(QLatin1Char('\n')));
    }

    // Only datagrams that begin with the sender's name and " says to your desktop>> " are the
    // desktop form; the same words inside a plain message's text are not. For the other datagrams
    // sender and body stay empty.
    void desktopForm_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("toDesktop");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("body");
        QTest::newRow("ours") << desktopDatagram(QStringLiteral("PC1"), QStringLiteral("see you")) << true << "PC1"
                              << "see you";
        QTest::newRow("plain message") << messageDatagram(QStringLiteral("PC1"), QStringLiteral("see you")) << false
                                       << ""
                                       << "";
        QTest::newRow("the form quoted in a message")
            << messageDatagram(QStringLiteral("PC1"), QStringLiteral("X says to your desktop>> y")) << false << ""
            << "";
        QTest::newRow("GBK desktop form")
            << QByteArray("OLD says to your desktop>> ") + kNihaoGbk << true << "OLD" << QString::fromUtf8("你好");
    }
    void desktopForm()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, toDesktop);
        QFETCH(QString, sender);
        QFETCH(QString, body);
        const Incoming in = parseDatagram(bytes);
        QCOMPARE(in.toDesktop, toDesktop);
        QCOMPARE(in.sender, sender);
        QCOMPARE(in.body, body);
        // Always a readable line of its own, as older peers show it.
        QCOMPARE(in.line, entryText(decodeDatagram(bytes)));
    }

    // With escaping on, <, > and & become entities while quotes are left alone; with it off the
    // text comes back unchanged.
    void noticeBodyIsNeverMarkup()
    {
        const QString text = QStringLiteral("<a href='x'>click</a> & <img src=y>");
        QCOMPARE(qm::DesktopNotifier::forService(text, true),
            QStringLiteral("&lt;a href='x'&gt;click&lt;/a&gt; &amp; &lt;img src=y&gt;"));
        QCOMPARE(qm::DesktopNotifier::forService(text, false), text);
    }

    // A missing final line end still yields the last name, a final line end adds no empty entry,
    // an empty line in the middle stays as an empty name, and bytes that are not UTF-8 are read as
    // GBK.
    void friendFileParsing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("friends");
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("CR LF") << QByteArray("PC1\r\n10.0.0.2\r\n") << QStringList{"PC1", "10.0.0.2"};
        QTest::newRow("no last line end") << QByteArray("PC1\r\nPC2") << QStringList{"PC1", "PC2"};
        QTest::newRow("LF only") << QByteArray("PC1\nPC2\n") << QStringList{"PC1", "PC2"};
        QTest::newRow("an empty entry") << QByteArray("PC1\r\n\r\nPC2\r\n") << QStringList{"PC1", "", "PC2"};
        QTest::newRow("older GBK file") << kNihaoGbk + "\r\n" << QStringList{QString::fromUtf8("你好")};
    }
    void friendFileParsing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, friends);
        QCOMPARE(parseFriendFile(bytes), friends);
    }

    void friendFileWriting()
    {
        qmtest::TempProgramFolder folder(false);
        const QString path = friendFilePath();
        QCOMPARE(path, folder.file(QStringLiteral("data/friend.dat")));
        // A missing file reads as nullopt, not as an empty list.
        QCOMPARE(readFriendFile(path), std::nullopt);
        // Rewriting a missing file writes nothing.
        QVERIFY(!rewriteFriendFile(path, {QStringLiteral("PC1")}));
        QVERIFY(!QFile::exists(path));
        appendFriend(path, QStringLiteral("PC1"));
        QCOMPARE(readFile(path), QByteArray("PC1\r\n"));
        appendFriend(path, QString::fromUtf8("王"));
        QCOMPARE(readFile(path), QByteArray("PC1\r\n\xe7\x8e\x8b\r\n"));
        // Rewriting an existing file replaces all of it and returns true; an empty name becomes an
        // empty CR LF line.
        QVERIFY(rewriteFriendFile(path, {QStringLiteral("B"), QString()}));
        QCOMPARE(readFile(path), QByteArray("B\r\n\r\n"));
        QCOMPARE(readFriendFile(path), (QStringList{QStringLiteral("B"), QString()}));
        // A hand-edited file without the last line end does not glue two names.
        writeFile(path, "PC1");
        appendFriend(path, QStringLiteral("PC2"));
        QCOMPARE(readFile(path), QByteArray("PC1\r\nPC2\r\n"));
    }

    // The data folder must be empty for rmdir to remove it, so the mailbox folder goes first; that
    // first call is not checked. With data gone, appendFriend must throw qm::Error.
    void friendFileErrorsAreReported()
    {
        qmtest::TempProgramFolder folder(false);
        QDir(folder.path()).rmdir(QStringLiteral("data/mailbox"));
        QVERIFY(QDir(folder.path()).rmdir(QStringLiteral("data")));
        QVERIFY_THROWS_EXCEPTION(qm::Error, appendFriend(friendFilePath(), QStringLiteral("PC1")));
    }

    // The destination has spaces around the address and is still accepted. For an address literal
    // the callback runs before send returns; an empty string means success.
    void endpointExchangesDatagrams()
    {
        const QList<quint16> ports = qmtest::freeUdpPorts(2);
        const quint16 portA = ports[0], portB = ports[1];
        Endpoint a(portA), b(portB);
        QVERIFY(a.isReceiving() && b.isReceiving());
        a.setRemotePort(portB);
        QSignalSpy got(&b, &Endpoint::received);
        // "not called" tells a callback that never ran apart from one that reported success with
        // an empty string.
        QString error = QStringLiteral("not called");
        a.send(QStringLiteral(" 127.0.0.1 "), "PC says>> hi", [&](const QString &e) { error = e; });
        QCOMPARE(error, QString());
        QVERIFY(got.wait(5000));
        QCOMPARE(got.first().first().value<QList<QByteArray>>(), QList<QByteArray>{"PC says>> hi"});
    }

    // Five hundred datagrams sent back to back must all arrive, in the order sent; each emitted
    // list is appended whole, since the signal carries a list.
    void endpointKeepsABurstInOrder()
    {
        const QList<quint16> ports = qmtest::freeUdpPorts(2);
        const quint16 portA = ports[0], portB = ports[1];
        Endpoint a(portA), b(portB);
        a.setRemotePort(portB);
        QList<QByteArray> sent, arrived;
        connect(&b, &Endpoint::received, this, [&](const QList<QByteArray> &d) { arrived << d; });
        for (int i = 0; i < 500; ++i) {
            sent << QByteArray::number(i);
            a.send(QStringLiteral("127.0.0.1"), sent.last(), [](const QString &) {});
        }
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 500, 10000);
        QCOMPARE(arrived, sent);
    }

    // Each row must make send call back with an error beginning with the given text while nothing
    // reaches the other endpoint. 2049 bytes are refused, while fullSizeDatagramIsSent shows 2048
    // still go.
    void endpointRefusals_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("errorStart");
        QTest::newRow("empty friend") << "" << 10 << "Please choose or type the friend";
        QTest::newRow("blank friend") << "  " << 10 << "Please choose or type the friend";
        QTest::newRow("too long") << "127.0.0.1" << 2049 << "The message is too long to send (2049 bytes";
        // A name no resolver would take (a label over 63 characters): refused without a query.
        QTest::newRow("name not found") << QString(64, QLatin1Char('x')) << 10 << "The computer \"xxxx";
    }
    void endpointRefusals()
    {
        QFETCH(QString, destination);
        QFETCH(int, size);
        QFETCH(QString, errorStart);
        const QList<quint16> ports = qmtest::freeUdpPorts(2);
        const quint16 portA = ports[0], portB = ports[1];
        Endpoint a(portA), b(portB);
        a.setRemotePort(portB);
        QSignalSpy got(&b, &Endpoint::received);
        QString error;
        bool called = false;
        a.send(destination, QByteArray(size, 'a'), [&](const QString &e) {
            error = e;
            called = true;
        });
        // A name lookup can answer after send returns, so the test waits for the callback instead
        // of checking at once.
        QTRY_VERIFY_WITH_TIMEOUT(called, 5000);
        QVERIFY2(error.startsWith(errorStart), qPrintable(error));
        // 200 ms of silence at b shows the refused datagram was never sent.
        QVERIFY(!got.wait(200));
    }

    void fullSizeDatagramIsSent()
    {
        const QList<quint16> ports = qmtest::freeUdpPorts(2);
        const quint16 portA = ports[0], portB = ports[1];
        Endpoint a(portA), b(portB);
        a.setRemotePort(portB);
        QSignalSpy got(&b, &Endpoint::received);
        QString error = QStringLiteral("not called");
        a.send(QStringLiteral("127.0.0.1"), QByteArray(2048, 'a'), [&](const QString &e) { error = e; });
        QCOMPARE(error, QString());
        QVERIFY(got.wait(5000));
        QCOMPARE(got.first().first().value<QList<QByteArray>>().first().size(), 2048);
    }

    // Another socket holds the first port, so a cannot bind and receives nothing, yet it reports
    // the bind error and still sends to b.
    void portInUseStillSends()
    {
        const QList<quint16> ports = qmtest::freeUdpPorts(2);
        const quint16 taken = ports[0], portB = ports[1];
        QUdpSocket other;
        QVERIFY(other.bind(QHostAddress::Any, taken));
        Endpoint a(taken), b(portB);
        QVERIFY(!a.isReceiving());
        QVERIFY(!a.bindError().isEmpty());
        QVERIFY(b.isReceiving());
        a.setRemotePort(portB);
        QSignalSpy got(&b, &Endpoint::received);
        QString error = QStringLiteral("not called");
        a.send(QStringLiteral("127.0.0.1"), "still sending", [&](const QString &e) { error = e; });
        QCOMPARE(error, QString());
        QVERIFY(got.wait(5000));
    }
};

QTEST_GUILESS_MAIN(TestMessengerRules)
#include "test_messenger_rules.moc"
