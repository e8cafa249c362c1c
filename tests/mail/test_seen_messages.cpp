// Telling one message from another that shares its Message-ID: the fingerprint of a
// message (body size and header digest without trace fields) and what SeenMessages
// decides from it.
#include "seenmessages.h"

#include <QtTest>

using namespace qm;

namespace {

const QByteArray kMessage = "From: Ann <ann@example.org>\r\n"
                            "Subject: =?UTF-8?Q?caf=C3=A9?=\r\n"
                            "Message-ID: <m@x>\r\n"
                            "Content-Type: text/plain;\r\n charset=utf-8\r\n"
                            "\r\n"
                            "line one\r\n"
                            "line two\r\n";

} // namespace

class TestSeenMessages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameMessage_data()
    {
        QTest::addColumn<QByteArray>("other");
        QTest::addColumn<bool>("same");
        QByteArray lf = kMessage;
        lf.replace("\r\n", "\n");
        QTest::newRow("the same bytes") << kMessage << true;
        QTest::newRow("bare line ends") << lf << true;
        QTest::newRow("delivered elsewhere (trace fields)")
            << "Return-Path: <ann@example.org>\r\nReceived: from a by b; Sun, 13 Dec 2026\r\n"
               "Delivered-To: bob@example.org\r\nX-Spam-Score: 0.1\r\n"
                + kMessage
            << true;
        QTest::newRow("a trailing blank line") << kMessage + "\r\n" << true;
        QTest::newRow("a field folded otherwise")
            << QByteArray(kMessage).replace("text/plain;\r\n charset=utf-8", "text/plain; charset=utf-8") << true;
        QTest::newRow("another subject") << QByteArray(kMessage).replace("caf=C3=A9", "the") << false;
        QTest::newRow("another sender") << QByteArray(kMessage).replace("Ann <ann", "Bob <ann") << false;
        QTest::newRow("a longer body") << kMessage + "line three\r\n" << false;
        QTest::newRow("a body of the same size") << QByteArray(kMessage).replace("line two", "line 2!!") << true;
    }
    void sameMessage()
    {
        QFETCH(QByteArray, other);
        QFETCH(bool, same);
        const MessageFingerprint a = fingerprintOf(kMessage), b = fingerprintOf(other);
        QVERIFY(a.isValid() && b.isValid());
        QCOMPARE(a == b, same);
        QCOMPARE(a.bodySize, qint64(17)); // line ends count once, the last one not at all
    }

    void headersAloneGiveTheSameDigest()
    {
        const qsizetype end = kMessage.indexOf("\r\n\r\n") + 4;
        QCOMPARE(fingerprintOf(kMessage.left(end)).headerDigest, fingerprintOf(kMessage).headerDigest);
    }

    void whatIsKnown()
    {
        const MessageFingerprint kept = fingerprintOf(kMessage);
        const MessageFingerprint other = fingerprintOf(kMessage + "more\r\n");
        QMultiHash<QString, MessageFingerprint> fingerprints;
        fingerprints.insert(QStringLiteral("<m@x>"), kept);
        SeenMessages seen({QStringLiteral("<m@x>"), QStringLiteral("<old@x>")}, fingerprints);
        // An id received before fingerprints were kept decides alone.
        QVERIFY(seen.knownByHeaders(QStringLiteral("<old@x>"), "anything"));
        QVERIFY(seen.isKnown(QStringLiteral("<old@x>"), other));
        // With a fingerprint kept, only a match is the same message.
        QVERIFY(seen.isKnown(QStringLiteral("<m@x>"), kept));
        QVERIFY(!seen.isKnown(QStringLiteral("<m@x>"), other));
        QVERIFY(seen.knownByHeaders(QStringLiteral("<m@x>"), kept.headerDigest));
        QVERIFY(!seen.knownByHeaders(QStringLiteral("<m@x>"), fingerprintOf("Subject: x\r\n\r\n").headerDigest));
        QVERIFY(!seen.isKnown(QStringLiteral("<new@x>"), kept));
        // The second message of that id, once received, is known too.
        seen.add(QStringLiteral("<m@x>"), other);
        QVERIFY(seen.isKnown(QStringLiteral("<m@x>"), other));
        QVERIFY(seen.isKnown(QStringLiteral("<m@x>"), kept));
    }
};

QTEST_GUILESS_MAIN(TestSeenMessages)
#include "test_seen_messages.moc"
