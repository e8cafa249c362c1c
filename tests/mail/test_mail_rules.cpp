// Decoding of encoded words, MIME reading and the POP3 server notation, without a server.
#include "encodedword.h"
#include "mimemessage.h"
#include "pop3answers.h"
#include "pop3client.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;

class MailRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodeEncodedWord_data();
    void decodeEncodedWord();
    void decodeText_data();
    void decodeText();
    void longTailIsKept();
    void safePartNames_data();
    void safePartNames();
    void freeNamesCountBeforeTheExtension();
    void readsFoldedHeaders();
    void bodiesBecomeReadableText_data();
    void bodiesBecomeReadableText();
    void nestedPartsAndSavedFiles();
    void missingMailboxFailsOnlyWithParts();
    void serverNotation_data();
    void serverNotation();
    void pop3Answers_data();
    void pop3Answers();
};

void MailRulesTest::decodeEncodedWord_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // The examples as written.
    QTest::newRow("base64 gb2312") << "=?gb2312?B?QUJD?="
                                   << "ABC";
    QTest::newRow("q in a sentence") << "Re: =?x?Q?a_b=41?= (2)"
                                     << "Re: a bA (2)";
    QTest::newRow("no encoded word") << "Hello there"
                                     << "Hello there";
    QTest::newRow("no closing") << "=?x?Q?ab"
                                << "=?x?Q?ab";
    QTest::newRow("lower-case b") << "=?utf-8?b?QUJD?="
                                  << "ABC";
    QTest::newRow("lower-case q") << "=?utf-8?q?a=42c?="
                                  << "aBc";
    QTest::newRow("empty") << ""
                           << "";
    // Mends: the named charset is used, every word is decoded, blanks between words go.
    QTest::newRow("utf-8 base64") << "=?UTF-8?B?5L2g5aW9?=" << QString::fromUtf8("你好");
    QTest::newRow("gb2312 base64") << "=?gb2312?B?xOO6ww==?=" << QString::fromUtf8("你好");
    QTest::newRow("iso-8859-1 q") << "=?ISO-8859-1?Q?caf=E9?=" << QString::fromUtf8("café");
    QTest::newRow("unknown charset is utf-8") << "=?x-none?Q?=C3=A9?=" << QString::fromUtf8("é");
    QTest::newRow("two words joined") << "=?UTF-8?Q?Hello_?= =?UTF-8?Q?World?="
                                      << "Hello World";
    QTest::newRow("split multibyte across words")
        << "=?UTF-8?B?5L2g?=\r\n =?UTF-8?B?5aW9?=" << QString::fromUtf8("你好");
    QTest::newRow("text between words stays") << "=?utf-8?Q?a?= and =?utf-8?Q?b?="
                                              << "a and b";
    QTest::newRow("text before and after") << "Fwd: =?utf-8?Q?x?= [list]"
                                           << "Fwd: x [list]";
    QTest::newRow("language suffix") << "=?utf-8*en?Q?hi?="
                                     << "hi";
    QTest::newRow("broken then whole") << "=?bad =?utf-8?Q?ok?="
                                       << "=?bad ok";
}

void MailRulesTest::decodeEncodedWord()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(DecodeEncodedWord(in), out);
}

void MailRulesTest::decodeText_data()
{
    QTest::addColumn<bool>("base64");
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("QQ==") << true << QByteArray("QQ==") << QByteArray("A");
    QTest::newRow("QUI=") << true << QByteArray("QUI=") << QByteArray("AB");
    QTest::newRow("QUJD") << true << QByteArray("QUJD") << QByteArray("ABC");
    QTest::newRow("single last char") << true << QByteArray("QUJDQ") << QByteArray("ABC");
    QTest::newRow("empty base64") << true << QByteArray() << QByteArray();
    QTest::newRow("outside the alphabet passed over") << true << QByteArray("QU?JD") << QByteArray("ABC");
    QTest::newRow("underscore") << false << QByteArray("a_b") << QByteArray("a b");
    QTest::newRow("hex") << false << QByteArray("=41=42") << QByteArray("AB");
    QTest::newRow("high byte") << false << QByteArray("=E9") << QByteArray("\xE9");
    QTest::newRow("dangling =") << false << QByteArray("ab=4") << QByteArray("ab");
    QTest::newRow("dangling = alone") << false << QByteArray("ab=") << QByteArray("ab");
}

void MailRulesTest::decodeText()
{
    QFETCH(bool, base64);
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QCOMPARE(base64 ? DecodeBase64Text(in) : DecodeQText(in), out);
}

void MailRulesTest::longTailIsKept()
{
    const QString tail(1500, QLatin1Char('t'));
    QCOMPARE(DecodeEncodedWord(QStringLiteral("=?x?Q?a?=") + tail), QStringLiteral("a") + tail);
}

void MailRulesTest::safePartNames_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain") << "report.doc"
                           << "report.doc";
    QTest::newRow("parent folders") << "../../x"
                                    << "x";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "passwd";
    QTest::newRow("windows path") << "C:\\temp\\a.txt"
                                  << "a.txt";
    QTest::newRow("dot dot alone") << ".."
                                   << "text.tmp";
    QTest::newRow("hidden") << ".bashrc"
                            << "bashrc";
    QTest::newRow("control characters") << "a\nb\x01.txt"
                                        << "ab.txt";
    QTest::newRow("empty") << ""
                           << "text.tmp";
    QTest::newRow("folder only") << "dir/"
                                 << "text.tmp";
}

void MailRulesTest::safePartNames()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(safePartName(in), out);
}

void MailRulesTest::freeNamesCountBeforeTheExtension()
{
    QTemporaryDir dir;
    auto touch = [&](const QString &n) {
        QFile f(dir.filePath(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
    };
    QCOMPARE(freeFileName(dir.path(), QStringLiteral("a.txt")), QStringLiteral("a.txt"));
    touch(QStringLiteral("a.txt"));
    QCOMPARE(freeFileName(dir.path(), QStringLiteral("a.txt")), QStringLiteral("a_1.txt"));
    touch(QStringLiteral("a_1.txt"));
    QCOMPARE(freeFileName(dir.path(), QStringLiteral("a.txt")), QStringLiteral("a_2.txt"));
    touch(QStringLiteral("README"));
    QCOMPARE(freeFileName(dir.path(), QStringLiteral("README")), QStringLiteral("README_1"));
    touch(QStringLiteral("x.tar.gz"));
    QCOMPARE(freeFileName(dir.path(), QStringLiteral("x.tar.gz")), QStringLiteral("x.tar_1.gz"));
}

void MailRulesTest::readsFoldedHeaders()
{
    const MessageHeaders h = readHeaders("From: Ann <a@b>\r\nSubject: =?utf-8?Q?one?=\r\n =?utf-8?Q?_two?=\r\n"
                                         "message-id: <x@y>\r\n\r\nSubject: not a header\r\n");
    QCOMPARE(h.from, QStringLiteral("Ann <a@b>"));
    QCOMPARE(DecodeEncodedWord(h.subject), QStringLiteral("one two"));
    QCOMPARE(h.messageId, QStringLiteral("<x@y>"));
    QCOMPARE(readHeaders("Subject: s\n\nbody").messageId, QString());
}

void MailRulesTest::bodiesBecomeReadableText_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("content");
    QTest::newRow("plain") << QByteArray("Subject: s\n\nline one\nline two\n") << "line one\r\nline two\r\n";
    QTest::newRow("quoted-printable latin-1")
        << QByteArray("Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
                      "caf=E9 au lait, a very long line that is soft=\n broken\n")
        << QString::fromUtf8("café au lait, a very long line that is soft broken\r\n");
    QTest::newRow("base64 utf-8") << QByteArray("Content-Type: text/plain; charset=utf-8\n"
                                                "Content-Transfer-Encoding: base64\n\n5L2g5aW9CnNlY29uZA==\n")
                                  << QString::fromUtf8("你好\r\nsecond\r\n");
    QTest::newRow("gbk unlabelled 8bit") << QByteArray("Subject: s\n\n\xC4\xE3\xBA\xC3\n")
                                         << QString::fromUtf8("你好\r\n");
}

void MailRulesTest::bodiesBecomeReadableText()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, content);
    QTemporaryDir dir;
    QCOMPARE(parseMessage(message, dir.path()).content, content);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

void MailRulesTest::nestedPartsAndSavedFiles()
{
    QTemporaryDir dir;
    const QByteArray message
        = "From: =?utf-8?Q?J=C3=B6rg?= <j@x>\n"
          "Subject: parts\nMIME-Version: 1.0\n"
          "Content-Type: multipart/mixed; boundary=outer\n\n"
          "--outer\nContent-Type: multipart/alternative; boundary=inner\n\n"
          "--inner\nContent-Type: text/html; charset=utf-8\n\n<html>hi</html>\n"
          "--inner\nContent-Type: text/plain; charset=utf-8\n\nhi there\n"
          "--inner--\n"
          "--outer\nContent-Type: application/octet-stream; name=\"data.bin\"\n"
          "Content-Transfer-Encoding: base64\n\nAAEC/w==\n"
          "--outer\nContent-Type: text/plain\nContent-Disposition: attachment; filename=notes.txt\n"
          "Content-Transfer-Encoding: x-uuencode\n\nbegin 644 notes.txt\n#86)C\n`\nend\n"
          "--outer--\n";
    const ReceivedMail m = parseMessage(message, dir.path());
    QCOMPARE(m.from, QString::fromUtf8("Jörg <j@x>"));
    QCOMPARE(m.content,
        QStringLiteral("hi there\r\n\r\nFile \"text.tmp\" extracted\r\n\r\nFile \"data.bin\" extracted\r\n"
                       "\r\nFile \"notes.txt\" extracted\r\n"));
    auto read = [&](const QString &n) {
        QFile f(dir.filePath(n));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    QCOMPARE(read(QStringLiteral("data.bin")), QByteArray("\x00\x01\x02\xff", 4));
    QCOMPARE(read(QStringLiteral("notes.txt")), QByteArray("abc"));
    QVERIFY(read(QStringLiteral("text.tmp")).contains("<html>hi</html>"));
}

void MailRulesTest::missingMailboxFailsOnlyWithParts()
{
    const QString missing = QDir::temp().filePath(QStringLiteral("quillmate-no-such-mailbox"));
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(parseMessage("Subject: s\n\nplain\n", missing).content, QStringLiteral("plain\r\n"));
    QVERIFY_THROWS_EXCEPTION(qm::Error,
        parseMessage("Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nx\n"
                     "--b\nContent-Type: application/pdf; name=a.pdf\n\n%PDF\n--b--\n",
            missing));
}

void MailRulesTest::serverNotation_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("tls");
    QTest::newRow("host") << "pop.example.org"
                          << "pop.example.org" << 110 << false;
    QTest::newRow("host:port") << "127.0.0.1:2110"
                               << "127.0.0.1" << 2110 << false;
    QTest::newRow("995 is tls") << "127.0.0.1:995"
                                << "127.0.0.1" << 995 << true;
    QTest::newRow("blanks") << " 127.0.0.1 "
                            << "127.0.0.1" << 110 << false;
    QTest::newRow("v6") << "[::1]:995"
                        << "::1" << 995 << true;
    QTest::newRow("bad port") << "h:abc"
                              << "h" << 110 << false;
}

void MailRulesTest::serverNotation()
{
    QFETCH(QString, server);
    const Pop3Endpoint e = parsePop3Server(server);
    QTEST(e.host, "host");
    QTEST(e.port, "port");
    QTEST(e.implicitTls, "tls");
}

void MailRulesTest::pop3Answers_data()
{
    // The server's bytes, what each command sent answers with (M: lines after "+OK", S: one
    // line), and the answers read: "+" or "-" and the body.
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("kinds");
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::newRow("one line") << QByteArray("+OK 2 320\r\n") << QByteArray("S") << QList<QByteArray>{"+"};
    QTest::newRow("lines up to the dot") << QByteArray("+OK\r\nSubject: x\r\n\r\nbody\r\n.\r\n") << QByteArray("M")
                                         << QList<QByteArray>{"+Subject: x\r\n\r\nbody\r\n"};
    QTest::newRow("dot-stuffed lines") << QByteArray("+OK\r\n..dots\r\n..\r\n.x\r\na.b.\r\n.\r\n") << QByteArray("M")
                                       << QList<QByteArray>{"+.dots\r\n.\r\nx\r\na.b.\r\n"};
    QTest::newRow("empty body") << QByteArray("+OK\r\n.\r\n") << QByteArray("M") << QList<QByteArray>{"+"};
    QTest::newRow("-ERR in the middle of a pipeline")
        << QByteArray("+OK\r\na\r\n.\r\n-ERR no such message\r\n+OK\r\n.b\r\n\r\n.\r\n") << QByteArray("MMM")
        << QList<QByteArray>{"+a\r\n", "-", "+b\r\n\r\n"};
    QTest::newRow("one line after lines")
        << QByteArray("+OK\r\nx\r\n.\r\n+OK bye\r\n") << QByteArray("MS") << QList<QByteArray>{"+x\r\n", "+"};
    QTest::newRow("bare line feeds") << QByteArray("+OK\n1 20\n..\n.\n") << QByteArray("M")
                                     << QList<QByteArray>{"+1 20\n.\n"};
    QTest::newRow("cut short") << QByteArray("+OK\r\na\r\n.\r\n+OK\r\npart of b\r\n.") << QByteArray("MM")
                               << QList<QByteArray>{"+a\r\n"};
}

void MailRulesTest::pop3Answers()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, kinds);
    QFETCH(QList<QByteArray>, answers);
    // Every split into two reads, and one byte at a time, read the same answers.
    QList<QList<qsizetype>> splits;
    for (qsizetype k = 0; k <= stream.size(); ++k)
        splits << QList<qsizetype>{k};
    QList<qsizetype> bytes;
    for (qsizetype k = 1; k < stream.size(); ++k)
        bytes << k;
    splits << bytes;
    for (const QList<qsizetype> &cuts : splits) {
        Pop3AnswerReader reader;
        QList<QByteArray> read;
        qsizetype from = 0;
        auto take = [&] {
            Pop3Answer a;
            while (read.size() < kinds.size() && reader.next(kinds.at(read.size()) == 'M', &a))
                read << (a.ok ? "+" : "-") + a.body;
        };
        for (qsizetype cut : cuts + QList<qsizetype>{stream.size()}) {
            reader.feed(stream.constData() + from, cut - from);
            from = cut;
            take();
        }
        QCOMPARE(read, answers);
        QCOMPARE(reader.pending() > 0, read.size() < kinds.size()); // what is left is an answer not yet whole
    }
    // The status line is kept without its line end.
    Pop3AnswerReader reader;
    reader.feed("-ERR no such message\r\n", 22);
    Pop3Answer a;
    QVERIFY(reader.next(true, &a));
    QCOMPARE(a.status, QByteArray("-ERR no such message"));
}

QTEST_GUILESS_MAIN(MailRulesTest)
#include "test_mail_rules.moc"
