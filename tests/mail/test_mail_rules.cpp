// Decoding of encoded words, MIME reading and the POP3 server notation, without a server.
#include "database.h"
#include "encodedword.h"
#include "mailreplies.h"
#include "mailstore.h"
#include "mimemessage.h"
#include "pop3answers.h"
#include "pop3client.h"
#include "readmail.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <glib.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace qm;

// Qt Test runs each private slot in the order declared, calling initTestCase first; for a pair
// like name_data and name, the data slot fills a table whose rows the test slot then reads, once
// per row, through QFETCH or QTEST by column name.
class MailRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before any other slot, so its GLib setting holds for every test below.
    void initTestCase();
    void decodeEncodedWord_data();
    void decodeEncodedWord();
    void decodeText_data();
    void decodeText();
    void longTailIsKept();
    void hostileTextsDecodeWhole_data();
    void hostileTextsDecodeWhole();
    void safePartNames_data();
    void safePartNames();
    void freeNamesCountBeforeTheExtension();
    void readsFoldedHeaders();
    void headerDates_data();
    void headerDates();
    void recipientsAndDateAreRead();
    void replyAndForwardDrafts_data();
    void replyAndForwardDrafts();
    void partLinesLeaveTheShownText();
    void programsAreTold_data();
    void programsAreTold();
    void headerValuesAreCut_data();
    void headerValuesAreCut();
    void hugeSubjectIsCut();
    void bodiesBecomeReadableText_data();
    void bodiesBecomeReadableText();
    void nestedPartsAndSavedFiles();
    void missingMailboxFailsOnlyWithParts();
    void longAttachmentNameIsSaved();
    void sameNamesInTwoMessagesKeepBoth();
    void partNamesAreUniqueInASharedFolder();
    void atMostAThousandPartsAreSaved();
    void failedMessageLeavesNoFiles();
    void unstoredMailLeavesNoFiles();
    void unreadableStructureKeepsTheMessage_data();
    void unreadableStructureKeepsTheMessage();
    void rawHeaderTextReadInDeclaredCharset_data();
    void rawHeaderTextReadInDeclaredCharset();
    void unnamedPartsNamedByKind_data();
    void unnamedPartsNamedByKind();
    void serverNotation_data();
    void serverNotation();
    void pop3Answers_data();
    void pop3Answers();
};

// Makes GLib critical messages fatal, so GMime misuse stops the run instead of letting a test pass
// on a half-built message.
void MailRulesTest::initTestCase()
{
    // A GLib critical (GMime used before it was made ready) ends the test run.
    g_log_set_always_fatal(GLogLevelFlags(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
}

// Each row pairs a header text as it arrives with the text DecodeEncodedWord must return for it,
// covering well-formed words, broken ones and the text around them.
void MailRulesTest::decodeEncodedWord_data()
{
    // The names "in" and "out" must match the QFETCH names in decodeEncodedWord, or the fetch
    // fails.
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // The examples as written.
    QTest::newRow("base64 gb2312") << "=?gb2312?B?QUJD?="
                                   << "ABC";
    // In Q text an underscore becomes a blank and =41 becomes 'A', so "a_b=41" turns into "a bA",
    // while "Re: " and " (2)" outside the word pass through unchanged.
    QTest::newRow("q in a sentence") << "Re: =?x?Q?a_b=41?= (2)"
                                     << "Re: a bA (2)";
    QTest::newRow("no encoded word") << "Hello there"
                                     << "Hello there";
    // Without the closing "?=" this is no encoded word, so the text comes back exactly as given.
    QTest::newRow("no closing") << "=?x?Q?ab"
                                << "=?x?Q?ab";
    // The encoding letter is taken in either case: lower-case b and q work like B and Q.
    QTest::newRow("lower-case b") << "=?utf-8?b?QUJD?="
                                  << "ABC";
    QTest::newRow("lower-case q") << "=?utf-8?q?a=42c?="
                                  << "aBc";
    // Empty input gives empty output, with no error.
    QTest::newRow("empty") << ""
                           << "";
    // Mends: the named charset is used, every word is decoded, blanks between words go.
    QTest::newRow("utf-8 base64") << "=?UTF-8?B?5L2g5aW9?=" << QString::fromUtf8("你好");
    // The same two characters as the UTF-8 row come out of other bytes, so the bytes are converted
    // through the named charset rather than read as UTF-8.
    QTest::newRow("gb2312 base64") << "=?gb2312?B?xOO6ww==?=" << QString::fromUtf8("你好");
    QTest::newRow("iso-8859-1 q") << "=?ISO-8859-1?Q?caf=E9?=" << QString::fromUtf8("café");
    // An unknown charset name falls back to UTF-8: =C3=A9 are read as one UTF-8 character.
    QTest::newRow("unknown charset is utf-8") << "=?x-none?Q?=C3=A9?=" << QString::fromUtf8("é");
    // The blank between two adjacent encoded words goes; the blank in the result comes from the
    // underscore inside the first word.
    QTest::newRow("two words joined") << "=?UTF-8?Q?Hello_?= =?UTF-8?Q?World?="
                                      << "Hello World";
    // A fold (CRLF and a space) between two words counts as the blank between them and goes as
    // well.
    QTest::newRow("split multibyte across words")
        << "=?UTF-8?B?5L2g?=\r\n =?UTF-8?B?5aW9?=" << QString::fromUtf8("你好");
    // Ordinary text between words is not the blank between adjacent words, so " and " stays with
    // both of its blanks.
    QTest::newRow("text between words stays") << "=?utf-8?Q?a?= and =?utf-8?Q?b?="
                                              << "a and b";
    QTest::newRow("text before and after") << "Fwd: =?utf-8?Q?x?= [list]"
                                           << "Fwd: x [list]";
    // A language suffix after '*' is not part of the charset name and does not stop decoding.
    QTest::newRow("language suffix") << "=?utf-8*en?Q?hi?="
                                     << "hi";
    // A broken opening stays as literal text, and decoding picks up again at the next "=?", which
    // is a whole word.
    QTest::newRow("broken then whole") << "=?bad =?utf-8?Q?ok?="
                                       << "=?bad ok";
    // A label is read in its own set: GB2312 (as GBK, its two-byte superset) has no
    // four-byte sequences, so 81 39 EF 30 is no character there; GB18030 reads it as U+3401.
    QTest::newRow("gb2312 is not gb18030") << "=?gb2312?B?1uyBOe8w?=" << QStringLiteral(u"\u6731\uFFFD9\uFFFD0");
    // The same four bytes, labelled GB18030, come out as one character, so the label chooses the
    // decoder.
    QTest::newRow("gb18030 four bytes") << "=?gb18030?B?gTnvMA==?=" << QStringLiteral(u"\u3401");
    QTest::newRow("gbk label") << "=?GBK?B?xOO6ww==?=" << QString::fromUtf8("你好");
    // A byte that is not valid UTF-8 becomes U+FFFD, and the characters on both sides of it are
    // kept.
    QTest::newRow("unreadable byte") << "=?utf-8?Q?a=FFb?=" << QStringLiteral(u"a\uFFFDb");
    // The first word holds only the start of a character and the second word the rest, so the
    // bytes of adjacent words are decoded together rather than word by word.
    QTest::newRow("character split between words")
        << "=?UTF-8?B?5L0=?= =?UTF-8?B?oOWlvQ==?=" << QString::fromUtf8("你好");
    // Adjacent words in different charsets are each read in their own charset; the blank between
    // "café" and "olé" comes from the leading underscore of the second word.
    QTest::newRow("charsets side by side")
        << "=?iso-8859-1?Q?caf=E9?= =?utf-8?Q?_ol=C3=A9?=" << QString::fromUtf8("café olé");
    // In Q text a '?' not followed by '=' belongs to the text, so the word ends only at "?=".
    QTest::newRow("question mark in q text") << "=?utf-8?Q?why?_not?="
                                             << "why? not";
    // A word with no blanks around it is still decoded, giving "abc".
    QTest::newRow("inside a word") << "a=?utf-8?Q?b?=c"
                                   << "abc";
    // Only B and Q are taken as encodings; any other letter leaves the whole word as literal text.
    QTest::newRow("unknown encoding letter") << "=?utf-8?X?QUJD?="
                                             << "=?utf-8?X?QUJD?=";
    // An empty charset name makes the word invalid, so it stays as written.
    QTest::newRow("no charset") << "=??Q?a?="
                                << "=??Q?a?=";
}

// Runs once per row of decodeEncodedWord_data and compares the decoded text exactly.
void MailRulesTest::decodeEncodedWord()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(DecodeEncodedWord(in), out);
}

// Tests the two byte-level decoders on their own, before any charset applies; the base64 column
// picks which decoder a row uses.
void MailRulesTest::decodeText_data()
{
    QTest::addColumn<bool>("base64");
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    // One padded base64 group gives one byte, "QUI=" gives two and "QUJD" three: each four
    // characters carry three bytes.
    QTest::newRow("QQ==") << true << QByteArray("QQ==") << QByteArray("A");
    QTest::newRow("QUI=") << true << QByteArray("QUI=") << QByteArray("AB");
    QTest::newRow("QUJD") << true << QByteArray("QUJD") << QByteArray("ABC");
    // "QUJDQ" has one character left after a full group; six bits make no byte, so it is dropped
    // and "ABC" remains.
    QTest::newRow("single last char") << true << QByteArray("QUJDQ") << QByteArray("ABC");
    // Empty input gives an empty array rather than an error.
    QTest::newRow("empty base64") << true << QByteArray() << QByteArray();
    // Characters outside the base64 alphabet, here '?', are skipped, so the remaining "QUJD" still
    // gives "ABC".
    QTest::newRow("outside the alphabet passed over") << true << QByteArray("QU?JD") << QByteArray("ABC");
    QTest::newRow("underscore") << false << QByteArray("a_b") << QByteArray("a b");
    QTest::newRow("hex") << false << QByteArray("=41=42") << QByteArray("AB");
    // =E9 yields the raw byte 0xE9; Q decoding makes no charset conversion at this level.
    QTest::newRow("high byte") << false << QByteArray("=E9") << QByteArray("\xE9");
    // An escape cut short, '=' with only one hex digit or none, is dropped along with that digit,
    // and the text before it is kept.
    QTest::newRow("dangling =") << false << QByteArray("ab=4") << QByteArray("ab");
    QTest::newRow("dangling = alone") << false << QByteArray("ab=") << QByteArray("ab");
}

void MailRulesTest::decodeText()
{
    QFETCH(bool, base64);
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    // Chooses the decoder for the row, so both decoders share one table.
    QCOMPARE(base64 ? DecodeBase64Text(in) : DecodeQText(in), out);
}

// Text after the last encoded word is kept to its end: all 1500 trailing characters come back
// behind the decoded "a".
void MailRulesTest::longTailIsKept()
{
    const QString tail(1500, QLatin1Char('t'));
    QCOMPARE(DecodeEncodedWord(QStringLiteral("=?x?Q?a?=") + tail), QStringLiteral("a") + tail);
}

// Each row either never finishes an encoded word, so its output equals its input, or holds tens of
// thousands of whole words, so any cost per word or per opening adds up.
void MailRulesTest::hostileTextsDecodeWhole_data()
{
    // About a megabyte each, read in one pass (a decoder that searched on from every "=?"
    // would take hours here).
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // 500,000 "=?" pairs, a million characters, none of which starts a complete word.
    const QString openings = QStringLiteral("=?").repeated(500000);
    QTest::newRow("openings only") << openings << openings;
    // 130,000 openings of eight characters each, every one missing its "?=".
    const QString unclosed = QStringLiteral("=?x?Q?a ").repeated(130000);
    QTest::newRow("words never closed") << unclosed << unclosed;
    // One opening followed by half a million '?' characters, none ever followed by '='.
    const QString closes = QStringLiteral("=?x?Q?a") + QStringLiteral("?").repeated(500000);
    QTest::newRow("no close after many marks") << closes << closes;
    // Blanks between adjacent words are dropped, so the 70,000 "ab" run together; only the blank
    // after the last word, with no word after it, stays.
    QTest::newRow("many words") << QStringLiteral("=?utf-8?Q?ab?= ").repeated(70000)
                                << QStringLiteral("ab").repeated(70000) + QLatin1Char(' ');
    // Base64 words with nothing between them, each giving one whole character.
    QTest::newRow("many base64 words") << QStringLiteral("=?utf-8?B?5L2g?=").repeated(60000)
                                       << QString::fromUtf8("你").repeated(60000);
    // Plain text between every pair of words keeps its blanks, while each word decodes through
    // gb2312.
    QTest::newRow("words between text") << QStringLiteral("x =?gb2312?B?xOO6ww==?= y ").repeated(40000)
                                        << QString::fromUtf8("x 你好 y ").repeated(40000);
}

void MailRulesTest::hostileTextsDecodeWhole()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(DecodeEncodedWord(in), out);
}

// Each row pairs a part name as given in a message with the bare file name safePartName must make
// of it for saving.
void MailRulesTest::safePartNames_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain") << "report.doc"
                           << "report.doc";
    // Folder parts, ".." included, are dropped and only the last name is kept.
    QTest::newRow("parent folders") << "../../x"
                                    << "x";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "passwd";
    // A backslash counts as a folder separator too, so only "a.txt" remains.
    QTest::newRow("windows path") << "C:\\temp\\a.txt"
                                  << "a.txt";
    // When nothing usable is left, as with "..", an empty name or a name that ends in '/', the
    // fallback "text.tmp" is used.
    QTest::newRow("dot dot alone") << ".."
                                   << "text.tmp";
    // A leading dot is removed, so the saved file is not hidden.
    QTest::newRow("hidden") << ".bashrc"
                            << "bashrc";
    // Control characters, here a newline and 0x01, are removed, and the rest of the name joins up.
    QTest::newRow("control characters") << "a\nb\x01.txt"
                                        << "ab.txt";
    QTest::newRow("empty") << ""
                           << "text.tmp";
    QTest::newRow("folder only") << "dir/"
                                 << "text.tmp";
    // Invisible format characters go: they hide what a name really is.
    QTest::newRow("right-to-left override") << QStringLiteral(u"report\u202Etxt.exe") << "reporttxt.exe";
    QTest::newRow("zero width space") << QStringLiteral(u"in\u200Bvoice.pdf") << "invoice.pdf";
    QTest::newRow("byte order mark") << QStringLiteral(u"\uFEFFnotes.txt") << "notes.txt";
    QTest::newRow("soft hyphen") << QStringLiteral(u"re\u00ADport.doc") << "report.doc";
    QTest::newRow("isolates") << QStringLiteral(u"a\u2066b\u2069.txt") << "ab.txt";
    // Tag characters lie beyond the first plane, each stored as a surrogate pair, and go whole,
    // leaving "a.txt".
    QTest::newRow("tags beyond the first plane") << QStringLiteral(u"a\U000E0041\U000E007F.txt") << "a.txt";
    // An emoji is a visible character, not a format character, so it stays.
    QTest::newRow("emoji stays") << QStringLiteral(u"\U0001F600.png") << QStringLiteral(u"\U0001F600.png");
    // At most 200 bytes of UTF-8, the extension kept, never half a character.
    QTest::newRow("long ascii") << QString(300, QLatin1Char('a')) + ".pdf" << QString(196, QLatin1Char('a')) + ".pdf";
    // A name of exactly 200 bytes is left as it is.
    QTest::newRow("exactly 200 bytes") << QString(196, QLatin1Char('c')) + ".pdf"
                                       << QString(196, QLatin1Char('c')) + ".pdf";
    // Each é is two bytes in UTF-8: 196 bytes hold 98 of them in front of ".txt".
    QTest::newRow("long two-byte") << QStringLiteral(u"\u00e9").repeated(300) + ".txt"
                                   << QStringLiteral(u"\u00e9").repeated(98) + ".txt";
    // ".docx" takes 5 bytes, leaving 195; each character here is three bytes, so 65 fit.
    QTest::newRow("long chinese") << QStringLiteral(u"\u4e2d").repeated(150) + ".docx"
                                  << QStringLiteral(u"\u4e2d").repeated(65) + ".docx";
    // Each emoji is four bytes: 196 bytes hold 49 before ".png".
    QTest::newRow("long emoji") << QStringLiteral(u"\U0001F600").repeated(80) + ".png"
                                << QStringLiteral(u"\U0001F600").repeated(49) + ".png";
    // Each letter with its combining accent takes three bytes: 65 pairs use 195 of the 196 bytes,
    // and a 66th would need 198, so no accent is left without its letter.
    QTest::newRow("accents stay on their letters")
        << QStringLiteral(u"e\u0301").repeated(100) + ".txt" << QStringLiteral(u"e\u0301").repeated(65) + ".txt";
    // With no extension the whole 200 bytes go to the name.
    QTest::newRow("long without extension") << QString(300, QLatin1Char('b')) << QString(200, QLatin1Char('b'));
    // An "extension" of 300 characters is not kept as one, so the name is cut plainly at 200
    // bytes: "a." plus 198 'x'.
    QTest::newRow("extension too long to be one")
        << "a." + QString(300, QLatin1Char('x')) << "a." + QString(198, QLatin1Char('x'));
}

// Compares safePartName's result for each row exactly.
void MailRulesTest::safePartNames()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(safePartName(in), out);
}

// freeFileName gives the name itself while it is unused in the folder, otherwise adds _1, _2 and
// so on before the last extension, or at the end when there is none; for "x.tar.gz" only ".gz"
// counts as the extension.
void MailRulesTest::freeNamesCountBeforeTheExtension()
{
    // The temporary folder and all it holds are removed when the test ends.
    QTemporaryDir dir;
    // Creates an empty file of that name, so the next freeFileName call sees the name as taken.
    auto touch = [&](const QString &n) {
        QFile f(dir.filePath(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
    };
    // In the empty folder the name comes back unchanged.
    QCOMPARE(freeFileName(dir.path(), QStringLiteral("a.txt")), QStringLiteral("a.txt"));
    touch(QStringLiteral("a.txt"));
    QCOMPARE(freeFileName(dir.path(), QStringLiteral("a.txt")), QStringLiteral("a_1.txt"));
    touch(QStringLiteral("a_1.txt"));
    // With a.txt and a_1.txt both taken, counting goes on to _2.
    QCOMPARE(freeFileName(dir.path(), QStringLiteral("a.txt")), QStringLiteral("a_2.txt"));
    touch(QStringLiteral("README"));
    QCOMPARE(freeFileName(dir.path(), QStringLiteral("README")), QStringLiteral("README_1"));
    touch(QStringLiteral("x.tar.gz"));
    QCOMPARE(freeFileName(dir.path(), QStringLiteral("x.tar.gz")), QStringLiteral("x.tar_1.gz"));
}

// Shows that a continuation line joins the Subject, that header names match in any case (a
// lower-case message-id is found) and that reading stops at the blank line, so "Subject: not a
// header" in the body is not taken.
void MailRulesTest::readsFoldedHeaders()
{
    const MessageHeaders h = readHeaders("From: Ann <a@b>\r\nSubject: =?utf-8?Q?one?=\r\n =?utf-8?Q?_two?=\r\n"
                                         "message-id: <x@y>\r\n\r\nSubject: not a header\r\n");
    QCOMPARE(h.from, QStringLiteral("Ann <a@b>"));
    // readHeaders keeps the subject raw, encoded words and all; decoding the joined value gives
    // "one two".
    QCOMPARE(DecodeEncodedWord(h.subject), QStringLiteral("one two"));
    QCOMPARE(h.messageId, QStringLiteral("<x@y>"));
    // Bare LF line ends are read too, and a message with no Message-ID header leaves that field
    // empty.
    QCOMPARE(readHeaders("Subject: s\n\nbody").messageId, QString());
}

// Every valid row writes the same instant in a different zone or style; the expected value is that
// instant in UTC, which the test compares exactly.
void MailRulesTest::headerDates_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QDateTime>("utc"); // invalid: not a date
    const QDateTime at(QDate(2026, 12, 14), QTime(8, 30), Qt::UTC);
    // 09:30 at +0100 is one hour ahead of UTC, so 08:30 UTC.
    QTest::newRow("Berlin +0100") << "Mon, 14 Dec 2026 09:30:00 +0100" << at;
    QTest::newRow("New York -0500") << "Mon, 14 Dec 2026 03:30:00 -0500" << at;
    // 14:00 at +0530, less five and a half hours, is 08:30 UTC.
    QTest::newRow("Kolkata +0530") << "Mon, 14 Dec 2026 14:00:00 +0530" << at;
    // The zone comment in parentheses after the offset is ignored.
    QTest::newRow("Tokyo +0900, with its comment") << "Mon, 14 Dec 2026 17:30:00 +0900 (JST)" << at;
    // The obsolete zone name PST stands for -0800: 00:30 plus eight hours is 08:30 UTC.
    QTest::newRow("obsolete PST") << "14 Dec 2026 00:30:00 PST" << at;
    // Neither a weekday nor seconds are needed.
    QTest::newRow("GMT without a weekday") << "14 Dec 2026 08:30 GMT" << at;
    // Several blanks and a tab between the fields still parse.
    QTest::newRow("folded blanks") << "Mon,  14 Dec 2026\t08:30:00   +0000" << at;
    // Text that is no date, or an empty value, gives an invalid QDateTime, which the test checks
    // by validity only.
    QTest::newRow("not a date") << "soon" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

// Validity is compared first, so an invalid row never compares times; QDateTime equality compares
// instants, so the UTC time spec is checked on its own.
void MailRulesTest::headerDates()
{
    QFETCH(QString, value);
    QFETCH(QDateTime, utc);
    const QDateTime read = headerDate(value);
    QCOMPARE(read.isValid(), utc.isValid());
    if (utc.isValid()) {
        QCOMPARE(read, utc);
        QCOMPARE(read.timeSpec(), Qt::UTC);
    }
}

// The To header is folded over 102 lines and runs well past the cap on other header values, yet
// comes back whole, with folds joined and the encoded display name at its end decoded.
void MailRulesTest::recipientsAndDateAreRead()
{
    QTemporaryDir dir;
    QByteArray to = "To: Ann <ann@quill.test>,\r\n";
    for (int i = 0; i < 100; ++i) // a long list, beyond the cap of the other fields
        to += " person" + QByteArray::number(i) + "@example.test,\r\n";
    to += " =?utf-8?Q?J=C3=B6rg?= <j@x>\r\n";
    // parseMessage needs a mailbox folder, here the empty temporary one.
    const ReceivedMail m = parseMessage("From: Carol Jones <carol@example.test>\r\n" + to
            + "Cc: eve@example.test\r\nDate: Mon, 14 Dec 2026 09:30:00 +0100\r\nSubject: s\r\n\r\nbody\r\n",
        dir.path());
    QVERIFY(m.to.startsWith(QStringLiteral("Ann <ann@quill.test>, person0@example.test")));
    // On failure QVERIFY2 prints the last 80 characters, so the point where the list ends or
    // breaks shows.
    QVERIFY2(m.to.endsWith(QString::fromUtf8("person99@example.test, Jörg <j@x>")), qPrintable(m.to.right(80)));
    QCOMPARE(m.cc, QStringLiteral("eve@example.test"));
    // The Date header at +0100 comes back as the matching instant in UTC.
    QCOMPARE(m.sent, QDateTime(QDate(2026, 12, 14), QTime(8, 30), Qt::UTC));
    // With no Date header the sent time is invalid.
    QVERIFY(!parseMessage("Subject: no date\r\n\r\nbody\r\n", dir.path()).sent.isValid());
}

// Reply adds "Re: " unless the subject already starts with "Re:" in any case, blank or not;
// forward adds "Fwd: " unless it starts with "Fwd:" or "FW:"; "Reading" starts with "Re" but not
// "Re:", so it still gets the prefix.
void MailRulesTest::replyAndForwardDrafts_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("forward");
    QTest::newRow("plain") << "Plans"
                           << "Re: Plans"
                           << "Fwd: Plans";
    QTest::newRow("a reply") << "Re: Plans"
                             << "Re: Plans"
                             << "Fwd: Re: Plans";
    QTest::newRow("capitals, no blank") << "RE:Plans"
                                        << "RE:Plans"
                                        << "Fwd: RE:Plans";
    QTest::newRow("forwarded") << "Fwd: Plans"
                               << "Re: Fwd: Plans"
                               << "Fwd: Plans";
    QTest::newRow("Fw:") << "FW: Plans"
                         << "Re: FW: Plans"
                         << "FW: Plans";
    QTest::newRow("Re in a word") << "Reading list"
                                  << "Re: Reading list"
                                  << "Fwd: Reading list";
}

// Builds one read message and checks the plain reply, the reply to all and the forward made from
// it.
void MailRulesTest::replyAndForwardDrafts()
{
    QFETCH(QString, subject);
    ReadMail mail;
    mail.from = QStringLiteral("Carol Jones <carol@example.test>");
    mail.to = QStringLiteral("Ann <ann@quill.test>, \"Dan, Jr.\" <dan@example.test>");
    mail.cc = QStringLiteral("eve@example.test, CAROL@example.test");
    mail.subject = subject;
    mail.sent = QDateTime(QDate(2026, 12, 14), QTime(8, 30), Qt::UTC);
    // The two attachments differ in their last field, 3 against -1; only the first is carried into
    // the forward below.
    mail.attachments << MailAttachment{QStringLiteral("a.pdf"), QStringLiteral("/m/a.pdf"), {}, 3}
                     << MailAttachment{QStringLiteral("gone.txt"), QStringLiteral("/m/gone.txt"), {}, -1};
    // The quoted text arrives with CRLF; the reply has LF line ends, each line gains "> ", and an
    // already quoted line gains one more '>' with no blank, so "> older" becomes ">> older", after
    // an attribution line ending in " wrote:" that names the sender.
    const MailDraft reply = replyDraft(mail, QStringLiteral("line one\r\n> older\r\n"), false, {});
    QCOMPARE(reply.to, mail.from);
    QCOMPARE(reply.cc, QString());
    QTEST(reply.subject, "reply");
    QVERIFY2(reply.content.endsWith(QStringLiteral(" wrote:\n> line one\n>> older\n")), qPrintable(reply.content));
    QVERIFY(reply.content.contains(mail.from));
    // A reply carries no attachments.
    QVERIFY(reply.attachments.isEmpty());
    // Reply all: everyone else once, never ourselves nor the sender again.
    const MailDraft all = replyDraft(mail, QStringLiteral("x"), true, QStringLiteral("ann@quill.test"));
    QCOMPARE(all.to, mail.from);
    QCOMPARE(all.cc, QStringLiteral("\"Dan, Jr.\" <dan@example.test>, eve@example.test"));
    // A forward has no recipient, repeats the original From line in its header block and ends with
    // the text, its CRLF turned into LF.
    const MailDraft forward = forwardDraft(mail, QStringLiteral("the text\r\n"));
    QTEST(forward.subject, "forward");
    QVERIFY(forward.to.isEmpty());
    QVERIFY(forward.content.contains(QStringLiteral("From: Carol Jones <carol@example.test>\n")));
    QVERIFY(forward.content.endsWith(QStringLiteral("\nthe text\n")));
    QCOMPARE(forward.attachments, QStringList{QStringLiteral("/m/a.pdf")}); // the one still there
}

// withoutPartLines drops the "File ... extracted" lines of the named parts and the blank line
// between them; the line for "x" has extra words after "extracted" and stays.
void MailRulesTest::partLinesLeaveTheShownText()
{
    const QString content = QStringLiteral("hello\r\nFile \"x\" extracted here\r\n\r\nFile \"a.txt\" extracted\r\n"
                                           "\r\nFile \"b.pdf\" extracted\r\n");
    QCOMPARE(withoutPartLines(content, {QStringLiteral("a.txt"), QStringLiteral("b.pdf")}),
        QStringLiteral("hello\r\nFile \"x\" extracted here\r\n\r\n"));
    // A line for a part not shown apart stays.
    QCOMPARE(withoutPartLines(content, {QStringLiteral("a.txt")}), content);
}

// mayRunProgram tells a program by an extension in any case (.EXE), by a script's "#!" start, by a
// .desktop name or by a declared executable type; a PDF and plain text are not programs.
void MailRulesTest::programsAreTold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("program");
    QTest::newRow("exe") << "setup.EXE" << QByteArray("MZ") << "application/octet-stream" << true;
    QTest::newRow("script by its start") << "notes" << QByteArray("#!/bin/sh\nrm -rf ~\n") << "" << true;
    QTest::newRow("desktop file") << "a.desktop" << QByteArray("[Desktop Entry]\n") << "" << true;
    QTest::newRow("type says so") << "x.bin"
                                  << QByteArray("\x7f"
                                                "ELF")
                                  << "application/x-executable" << true;
    QTest::newRow("pdf") << "a.pdf" << QByteArray("%PDF-1.4\n") << "application/pdf" << false;
    QTest::newRow("text") << "a.txt" << QByteArray("hello\n") << "text/plain" << false;
}

void MailRulesTest::programsAreTold()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, type);
    // Each row writes its bytes to a real file under the row's name, so the check can look at both
    // the name and the start of the file.
    QTemporaryDir dir;
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // The attachment is built as name, path, type and size, the same field order as in
    // replyAndForwardDrafts.
    QTEST(mayRunProgram({name, f.fileName(), type, bytes.size()}), "program");
}

void MailRulesTest::headerValuesAreCut_data()
{
    // At most 256 characters of each value, counted before decoding.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("id");
    // A 300-character value is cut to its first 256.
    const QByteArray x300(300, 'x');
    const QString x256(256, QLatin1Char('x'));
    QTest::newRow("subject") << "Subject: " + x300 + "\n" << QString() << x256 << QString();
    QTest::newRow("from") << "From: " + x300 + "\n" << x256 << QString() << QString();
    // The 256 characters include the opening '<': '<' plus 255 'x' remain, and the closing '>' is
    // cut off.
    QTest::newRow("message-id") << "Message-ID: <" + x300 + ">\n"
                                << QString() << QString() << "<" + QString(255, QLatin1Char('x'));
    // A value of exactly 256 characters is kept whole.
    QTest::newRow("exactly 256") << "Subject: " + QByteArray(256, 'y') + "\n"
                                 << QString() << QString(256, QLatin1Char('y')) << QString();
    // The folded subject is joined first (each CRLF goes, the leading blank stays) and then cut to
    // 256; the Message-ID after those 200 folds is still found.
    QTest::newRow("folded") << "Subject: start\r\n" + QByteArray(" ab cd\r\n").repeated(200) + "Message-ID: <i@d>\r\n"
                            << QString() << (QStringLiteral("start") + QStringLiteral(" ab cd").repeated(200)).left(256)
                            << "<i@d>";
    // The cap counts characters, not bytes: 300 two-byte é give 256 é, which take 512 bytes.
    QTest::newRow("two-byte characters") << "Subject: " + QByteArray("\xC3\xA9").repeated(300) + "\n"
                                         << QString() << QStringLiteral(u"\u00e9").repeated(256) << QString();
    // Unlabelled GBK bytes are read as Chinese characters, and again 256 characters are kept.
    QTest::newRow("gbk characters") << "Subject: " + QByteArray("\xC4\xE3").repeated(300) + "\n"
                                    << QString() << QString::fromUtf8("你").repeated(256) << QString();
    // Each emoji takes two UTF-16 units: "a" plus 127 emoji is 255 units, and a 128th would make
    // 257, so the cut stops one unit short rather than split a pair.
    QTest::newRow("no half of a pair") << "Subject: a" + QByteArray("\xF0\x9F\x98\x80").repeated(200) + "\n"
                                       << QString() << "a" + QStringLiteral(u"\U0001F600").repeated(127) << QString();
    // Each raw word with its blank is 16 characters; 16 of them fill exactly 256, and they stay
    // encoded because the cut comes before decoding.
    QTest::newRow("encoded words cut before decoding")
        << "Subject: " + QByteArray("=?utf-8?Q?abc?= ").repeated(30) + "\n"
        << QString() << QStringLiteral("=?utf-8?Q?abc?= ").repeated(16) << QString();
}

void MailRulesTest::headerValuesAreCut()
{
    QFETCH(QByteArray, head);
    // Adds the blank line and a body, so each row gives only its headers.
    const MessageHeaders h = readHeaders(head + "\nbody\n");
    QTEST(h.from, "from");
    QTEST(h.subject, "subject");
    QTEST(h.messageId, "id");
}

// The subject is 500,000 words of 21 characters each; only its first 256 raw characters are
// decoded, and the body after it is still read.
void MailRulesTest::hugeSubjectIsCut()
{
    QTemporaryDir dir;
    const QByteArray subject = QByteArray("=?utf-8?B?5L2g5aW9?= ").repeated(500000); // 10 MB
    const ReceivedMail m = parseMessage("From: a@b\nSubject: " + subject + "\n\nbody\n", dir.path());
    // 12 whole words take 252 characters and decode to 12 copies of the two characters, their
    // blanks dropped; the last 4 characters are the blank and the unfinished "=?ut", kept as text.
    QCOMPARE(m.subject, QString::fromUtf8("你好").repeated(12) + QStringLiteral(" =?ut"));
    QCOMPARE(m.content, QStringLiteral("body\r\n"));
}

// Each row is a whole message and the readable text expected from its body, decoded by transfer
// encoding and charset and with CRLF line ends.
void MailRulesTest::bodiesBecomeReadableText_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("content");
    // LF line ends in the body become CRLF.
    QTest::newRow("plain") << QByteArray("Subject: s\n\nline one\nline two\n") << "line one\r\nline two\r\n";
    // The soft break "=" at a line end joins the two lines, and =E9 read as ISO-8859-1 gives é.
    QTest::newRow("quoted-printable latin-1")
        << QByteArray("Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
                      "caf=E9 au lait, a very long line that is soft=\n broken\n")
        << QString::fromUtf8("café au lait, a very long line that is soft broken\r\n");
    // The base64 body is decoded first and then read as UTF-8; its LF becomes CRLF.
    QTest::newRow("base64 utf-8") << QByteArray("Content-Type: text/plain; charset=utf-8\n"
                                                "Content-Transfer-Encoding: base64\n\n5L2g5aW9CnNlY29uZA==\n")
                                  << QString::fromUtf8("你好\r\nsecond\r\n");
    // Unlabelled 8-bit bytes are read as Chinese, as for headers.
    QTest::newRow("gbk unlabelled 8bit") << QByteArray("Subject: s\n\n\xC4\xE3\xBA\xC3\n")
                                         << QString::fromUtf8("你好\r\n");
    // Content-Type and Content-Transfer-Encoding are still found after a 100,000-character field
    // and a blank-only continuation line, with their values on continuation lines and the charset
    // in quotes.
    QTest::newRow("folded type after long fields") << "Subject: s\r\nX-Long: " + QByteArray(100000, 'x')
            + "\r\n \r\nContent-Type: text/plain;\r\n\tcharset=\"iso-8859-1\"\r\n"
              "content-transfer-encoding:\r\n quoted-printable\r\nTo: a@b\r\n\r\ncaf=E9\r\n"
                                                   << QString::fromUtf8("café\r\n");
    // With no blank line after the headers there is no body, and the content is empty.
    QTest::newRow("headers only") << QByteArray("Subject: s\nContent-Type: text/plain") << QString();
}

void MailRulesTest::bodiesBecomeReadableText()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, content);
    QTemporaryDir dir;
    // A single text body saves no part file, so the mailbox stays empty.
    QCOMPARE(parseMessage(message, dir.path()).content, content);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

// The plain alternative becomes the content, and the HTML alternative is saved as an unnamed part,
// "text.tmp"; the other parts are named by their Content-Type name or their disposition filename,
// and each is announced by a "File ... extracted" line after a blank line.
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
    // The encoded display name in From is decoded.
    QCOMPARE(m.from, QString::fromUtf8("Jörg <j@x>"));
    QCOMPARE(m.content,
        QStringLiteral("hi there\r\n\r\nFile \"text.tmp\" extracted\r\n\r\nFile \"data.bin\" extracted\r\n"
                       "\r\nFile \"notes.txt\" extracted\r\n"));
    // The parts lie in a folder of the message's own inside the mailbox.
    QCOMPARE(m.partFiles.size(), 3);
    // The folder of the first saved part; its parent must be the mailbox folder itself.
    const QDir own(QFileInfo(m.partFiles.first()).path());
    QCOMPARE(QFileInfo(own.path()).path(), QDir(dir.path()).path());
    QVERIFY(own.dirName().startsWith(kPartFolderPrefix));
    // A missing file reads as "<missing>", so a failed comparison shows the file was absent rather
    // than empty.
    auto read = [&](const QString &n) {
        QFile f(own.filePath(n));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    // The length 4 is given because the bytes hold a zero byte, which would end a plain C string.
    QCOMPARE(read(QStringLiteral("data.bin")), QByteArray("\x00\x01\x02\xff", 4));
    // The uuencoded body is decoded to the three bytes "abc" under the disposition's filename.
    QCOMPARE(read(QStringLiteral("notes.txt")), QByteArray("abc"));
    QVERIFY(read(QStringLiteral("text.tmp")).contains("<html>hi</html>"));
}

// A message with nothing to save reads without a mailbox folder; one with a part to save throws
// qm::Error when the folder does not exist.
void MailRulesTest::missingMailboxFailsOnlyWithParts()
{
    // A path in the system temporary folder that must not exist, checked before use.
    const QString missing = QDir::temp().filePath(QStringLiteral("quillmate-no-such-mailbox"));
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(parseMessage("Subject: s\n\nplain\n", missing).content, QStringLiteral("plain\r\n"));
    QVERIFY_THROWS_EXCEPTION(qm::Error,
        parseMessage("Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nx\n"
                     "--b\nContent-Type: application/pdf; name=a.pdf\n\n%PDF\n--b--\n",
            missing));
}

namespace {

// Only files, sorted by name, so comparisons with lists in name order hold.
QStringList filesIn(const QString &dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

// Everything in dir, files and folders.
QStringList entriesIn(const QString &dir) { return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

// The folder a message's parts were saved in.
QString folderOf(const ReceivedMail &m)
{
    // Empty when the message saved no part.
    return m.partFiles.isEmpty() ? QString() : QFileInfo(m.partFiles.first()).path();
}

// A multipart message whose further parts are given as (headers, body) pairs.
QByteArray withParts(const QList<QPair<QByteArray, QByteArray>> &parts)
{
    // The first part is always the plain text "the text", so each message's content starts with
    // it.
    QByteArray m = "Subject: parts\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
                   "--b\nContent-Type: text/plain\n\nthe text\n";
    for (const auto &p : parts)
        m += "--b\n" + p.first + "\n\n" + p.second + "\n";
    return m + "--b--\n";
}

QPair<QByteArray, QByteArray> namedPart(const QByteArray &name, const QByteArray &body = "x")
{
    // An octet-stream attachment whose quoted filename is the given name; the body is "x" unless
    // given.
    return {"Content-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"" + name + "\"", body};
}

} // namespace

// A 300-character name is cut to 200 bytes both when saved and in the content's announcement.
void MailRulesTest::longAttachmentNameIsSaved()
{
    QTemporaryDir dir;
    const QByteArray name = QByteArray(300, 'n') + ".pdf";
    const ReceivedMail m = parseMessage(withParts({namedPart(name, "pdf")}), dir.path());
    // 200 bytes less the 4 of ".pdf" leaves 196 'n'.
    const QString saved = QString(196, QLatin1Char('n')) + QStringLiteral(".pdf");
    QCOMPARE(filesIn(folderOf(m)), QStringList{saved});
    QVERIFY(m.content.endsWith(QStringLiteral("File \"%1\" extracted\r\n").arg(saved)));
    // The same name again in one message is numbered within the 200 bytes.
    const ReceivedMail twice = parseMessage(withParts({namedPart(name, "pdf"), namedPart(name, "pdf")}), dir.path());
    QCOMPARE(filesIn(folderOf(twice)), (QStringList{QString(194, QLatin1Char('n')) + QStringLiteral("_1.pdf"), saved}));
}

// Two messages into one mailbox each get a folder of their own, so the second message's "a.txt"
// keeps its name, while the repeat within the first message becomes "a_1.txt".
void MailRulesTest::sameNamesInTwoMessagesKeepBoth()
{
    QTemporaryDir dir;
    const ReceivedMail first
        = parseMessage(withParts({namedPart("a.txt", "first"), namedPart("a.txt", "again")}), dir.path());
    const ReceivedMail second = parseMessage(withParts({namedPart("a.txt", "second")}), dir.path());
    // Each message names its parts as they came, in a folder of its own.
    QCOMPARE(first.content.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1),
        (QStringList{"File \"a.txt\" extracted", "File \"a_1.txt\" extracted"}));
    QCOMPARE(second.content.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1),
        QStringList{"File \"a.txt\" extracted"});
    QVERIFY(folderOf(first) != folderOf(second));
    // The mailbox holds nothing but the two message folders.
    QCOMPARE(entriesIn(dir.path()).size(), 2);
    auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    QCOMPARE(read(first.partFiles[0]), QByteArray("first"));
    QCOMPARE(read(first.partFiles[1]), QByteArray("again"));
    QCOMPARE(read(second.partFiles[0]), QByteArray("second"));
    QCOMPARE(QFileInfo(second.partFiles[0]).fileName(), QStringLiteral("a.txt"));
}

// PartFiles is used here on the mailbox folder itself; save takes a name and a writer called with
// the open file descriptor, and returns the name actually used.
void MailRulesTest::partNamesAreUniqueInASharedFolder()
{
    QTemporaryDir dir;
    // Two parts named alike, saved straight into the folder.
    auto save = [&] {
        PartFiles files(dir.path());
        QStringList lines;
        for (int i = 0; i < 2; ++i)
            lines << QStringLiteral("File \"%1\" extracted").arg(files.save(QStringLiteral("a.txt"), [](int fd) {
                return ::write(fd, "x", 1) == 1;
            }));
        // keep() comes after both saves, before the PartFiles object goes out of scope.
        files.keep();
        return lines;
    };
    QCOMPARE(save(), (QStringList{"File \"a.txt\" extracted", "File \"a_1.txt\" extracted"}));
    // A second PartFiles on the same folder starts at a_2, since a.txt and a_1.txt are already
    // there.
    QCOMPARE(save(), (QStringList{"File \"a_2.txt\" extracted", "File \"a_3.txt\" extracted"}));
    // What others do in the folder meanwhile counts: a name freed is used again, a name
    // taken is passed by, and nothing is ever overwritten.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("a.txt"))));
    QFile other(dir.filePath(QStringLiteral("a_4.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("theirs");
    other.close();
    // The folder's time of change moves on, as it does when the user works in it later
    // (a change within the same clock tick is not seen: names then only count further).
    struct stat st;
    // Reads the folder's times, to move only its modification time forward by one second; the
    // access time stays as it was.
    QVERIFY(::stat(QFile::encodeName(dir.path()).constData(), &st) == 0);
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
    // Flag 0 means the times are set on the folder the path names.
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(dir.path()).constData(), times, 0) == 0);
    // Once the folder has changed, the freed "a.txt" is used again, "a_4.txt", which another
    // writer took, is passed by, and numbering goes on at "a_5.txt".
    QCOMPARE(save(), (QStringList{"File \"a.txt\" extracted", "File \"a_5.txt\" extracted"}));
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("theirs"));
    // a.txt, a_1, a_2, a_3 and a_5 saved here, plus the other writer's a_4: six files.
    QCOMPARE(filesIn(dir.path()).size(), 6);
}

void MailRulesTest::atMostAThousandPartsAreSaved()
{
    QTemporaryDir dir;
    // 300 earlier unnamed parts: text.tmp, then text_1.tmp up to text_299.tmp, all in the mailbox
    // folder itself.
    for (int i = 0; i < 300; ++i) { // unnamed parts of earlier mail
        QFile f(dir.filePath(i ? QStringLiteral("text_%1.tmp").arg(i) : QStringLiteral("text.tmp")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QList<QPair<QByteArray, QByteArray>> parts;
    // 10,000 unnamed parts, each with its index as its body, so the saved order can be checked.
    for (int i = 0; i < 10000; ++i)
        parts << qMakePair(QByteArray("Content-Type: application/octet-stream"), QByteArray::number(i));
    // Index 5000 lies past the first 1000, so "late.pdf" is among the parts not saved.
    parts[5000] = namedPart("late.pdf");
    const ReceivedMail m = parseMessage(withParts(parts), dir.path());
    QCOMPARE(filesIn(dir.path()).size(), 300); // the earlier mail's parts stay as they were
    // Only the first 1000 parts are saved, in the message's own folder, where numbering starts
    // afresh at "text.tmp".
    QCOMPARE(filesIn(folderOf(m)).size(), 1000);
    QCOMPARE(m.partFiles.size(), 1000);
    QFile first(QDir(folderOf(m)).filePath(QStringLiteral("text.tmp")));
    QVERIFY(first.open(QIODevice::ReadOnly));
    // The first file holds body "0", the first of the parts.
    QCOMPARE(first.readAll(), QByteArray("0"));
    const QStringList lines = m.content.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), QStringLiteral("the text"));
    // The 9000 unsaved parts are listed one per line: 8999 unnamed, by their type, and "late.pdf"
    // by name and type.
    QCOMPARE(lines.filter(QStringLiteral("a part without a name (application/octet-stream)")).size(), 8999);
    QCOMPARE(lines.filter(QStringLiteral("\"late.pdf\" (application/octet-stream)")).size(), 1);
    QVERIFY(lines.contains(
        QStringLiteral("Not saved: 9000 of this message's parts (at most 1000 are saved from one message):")));
    // The reading of the mail finds the last saved part on the last line.
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("File \"text_999.tmp\" extracted"));
}

// Under a file size limit the large third part fails after the two small ones were written, and
// nothing of the message may be left behind.
void MailRulesTest::failedMessageLeavesNoFiles()
{
    QTemporaryDir dir;
    // Files may grow to 64 KB only: the large part cannot be written, after two were.
    struct Limit {
        // The limit in force before, put back by the destructor when the scope ends.
        rlimit old{};
        Limit()
        {
            // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending
            // the test process.
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &old);
            rlimit small = old;
            // Only the soft limit is lowered, to 64 KB, which the process may raise again
            // afterwards.
            small.rlim_cur = 64 * 1024;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        ~Limit() { setrlimit(RLIMIT_FSIZE, &old); }
    };
    // 200 KB of data, far beyond the 64 KB limit once decoded.
    const QByteArray big = QByteArray(200 * 1024, 'z').toBase64();
    QByteArray wrapped;
    // Wrapped into lines of 76 characters, as a base64 body arrives.
    for (qsizetype p = 0; p < big.size(); p += 76)
        wrapped += big.mid(p, 76) + '\n';
    const QByteArray message = withParts({namedPart("one.txt"), namedPart("two.txt"),
        {"Content-Type: application/octet-stream; name=big.bin\nContent-Transfer-Encoding: base64", wrapped}});
    {
        Limit limit;
        // The limit holds only in this block; the parse fails and throws qm::Error.
        QVERIFY_THROWS_EXCEPTION(qm::Error, parseMessage(message, dir.path()));
    }
    // Both the already written one.txt and two.txt and the message's folder are gone.
    QCOMPARE(entriesIn(dir.path()), QStringList()); // neither its files nor its folder
    // Without the limit the same message saves all three parts, big.bin at its full 200 KB.
    const ReceivedMail m = parseMessage(message, dir.path());
    QCOMPARE(filesIn(folderOf(m)), (QStringList{"big.bin", "one.txt", "two.txt"}));
    QCOMPARE(QFileInfo(QDir(folderOf(m)).filePath(QStringLiteral("big.bin"))).size(), 200 * 1024);
}

// A trigger makes every insert into mail fail, so storing throws after parseMessage has already
// saved the parts; the test then checks that both the files and the database rows are gone.
void MailRulesTest::unstoredMailLeavesNoFiles()
{
    qmtest::TempProgramFolder folder;
    Database db;
    db.open(folder.databasePath());
    db.exec(QStringLiteral("create trigger refuse before insert on mail begin select raise(abort, 'refused'); end"));
    // A mailbox folder inside the program folder.
    const QString box = folder.file(QStringLiteral("data/mailbox"));
    ReceivedMail m = parseMessage(withParts({namedPart("a.txt"), namedPart("b.txt")}), box);
    // Gives the mail a message id before it is stored.
    m.msgid = QStringLiteral("<m@x>");
    QCOMPARE(filesIn(folderOf(m)).size(), 2);
    // The trigger's abort makes storeReceivedMail throw qm::Error.
    QVERIFY_THROWS_EXCEPTION(qm::Error, storeReceivedMail(db, {m}));
    QCOMPARE(entriesIn(box), QStringList());
    // No row is left in mailid either, so the store is undone as a whole.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from mailid")).toInt(), 0);
}

// The default port is 110 without TLS; port 995 implies TLS from the first byte; outer blanks are
// trimmed; an IPv6 host comes in brackets; a port that is not a number falls back to 110 and keeps
// the host.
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
    // Only the server text goes in; the row gives host, port and TLS to compare.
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
    // kinds has one letter per command, M for a multi-line answer and S for a single line; answers
    // are "+" or "-" followed by the body.
    QTest::addColumn<QByteArray>("kinds");
    QTest::addColumn<QList<QByteArray>>("answers");
    // A single-line answer has an empty body, so it reads as just "+".
    QTest::newRow("one line") << QByteArray("+OK 2 320\r\n") << QByteArray("S") << QList<QByteArray>{"+"};
    // The status line is not in the body, and neither is the closing "." line.
    QTest::newRow("lines up to the dot") << QByteArray("+OK\r\nSubject: x\r\n\r\nbody\r\n.\r\n") << QByteArray("M")
                                         << QList<QByteArray>{"+Subject: x\r\n\r\nbody\r\n"};
    // A leading dot is removed from every line that has one: "..dots" gives ".dots", ".." gives
    // "." and ".x" gives "x"; dots elsewhere in "a.b." stay.
    QTest::newRow("dot-stuffed lines") << QByteArray("+OK\r\n..dots\r\n..\r\n.x\r\na.b.\r\n.\r\n") << QByteArray("M")
                                       << QList<QByteArray>{"+.dots\r\n.\r\nx\r\na.b.\r\n"};
    // "+OK" straight followed by "." gives an empty body.
    QTest::newRow("empty body") << QByteArray("+OK\r\n.\r\n") << QByteArray("M") << QList<QByteArray>{"+"};
    // "-ERR" to a command that expects lines brings no lines and no closing dot, so reading goes
    // on with the next answer.
    QTest::newRow("-ERR in the middle of a pipeline")
        << QByteArray("+OK\r\na\r\n.\r\n-ERR no such message\r\n+OK\r\n.b\r\n\r\n.\r\n") << QByteArray("MMM")
        << QList<QByteArray>{"+a\r\n", "-", "+b\r\n\r\n"};
    // A single-line answer read after a multi-line one in the same stream.
    QTest::newRow("one line after lines")
        << QByteArray("+OK\r\nx\r\n.\r\n+OK bye\r\n") << QByteArray("MS") << QList<QByteArray>{"+x\r\n", "+"};
    // Bare LF line ends are taken too, and the body keeps them as they came.
    QTest::newRow("bare line feeds") << QByteArray("+OK\n1 20\n..\n.\n") << QByteArray("M")
                                     << QList<QByteArray>{"+1 20\n.\n"};
    // Dots inside lines and at their ends are text; only one at a line's start is looked at.
    QTest::newRow("dots in the text") << QByteArray("+OK\r\nSee p. 3. And 4.\r\n.x.\r\nv1.2\r\n..\r\n.\r\n")
                                      << QByteArray("M")
                                      << QList<QByteArray>{"+See p. 3. And 4.\r\nx.\r\nv1.2\r\n.\r\n"};
    // The stream ends before the second answer's closing line, so only the first answer is read
    // and the rest stays pending.
    QTest::newRow("cut short") << QByteArray("+OK\r\na\r\n.\r\n+OK\r\npart of b\r\n.") << QByteArray("MM")
                               << QList<QByteArray>{"+a\r\n"};
}

// Every way of splitting the stream must give the same answers as reading it whole.
void MailRulesTest::pop3Answers()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, kinds);
    QFETCH(QList<QByteArray>, answers);
    // Every split into two reads, and one byte at a time, read the same answers.
    QList<QList<qsizetype>> splits;
    // One cut at each position from 0 to the stream's length: two reads, either of which may be
    // empty.
    for (qsizetype k = 0; k <= stream.size(); ++k)
        splits << QList<qsizetype>{k};
    // One cut at every byte boundary, for reading a byte at a time.
    QList<qsizetype> bytes;
    for (qsizetype k = 1; k < stream.size(); ++k)
        bytes << k;
    splits << bytes;
    for (const QList<qsizetype> &cuts : splits) {
        Pop3AnswerReader reader;
        QList<QByteArray> read;
        qsizetype from = 0;
        // Asks for the next answer, of the kind its command expects, until next returns false
        // because the answer is not whole yet, or all expected answers are read.
        auto take = [&] {
            Pop3Answer a;
            while (read.size() < kinds.size() && reader.next(kinds.at(read.size()) == 'M', &a))
                read << (a.ok ? "+" : "-") + a.body;
        };
        // The stream's end is added as the last cut, so the rest after the final cut is fed too; a
        // cut at 0 or at the end feeds zero bytes.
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
    // 22 is the length of "-ERR no such message\r\n", line end included.
    reader.feed("-ERR no such message\r\n", 22);
    Pop3Answer a;
    // Even when asked for a multi-line answer, an "-ERR" line is whole on its own.
    QVERIFY(reader.next(true, &a));
    QCOMPARE(a.status, QByteArray("-ERR no such message"));
}

// Each row is a message whose structure GMime cannot read or reads in an unusual way, with text
// expected in the content and the names of the files saved beside it.
void MailRulesTest::unreadableStructureKeepsTheMessage_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("text"); // shown in the mail's content
    QTest::addColumn<QStringList>("files"); // saved beside it
    // A boundary of 1000 characters, used in the first row.
    const QByteArray b(1000, 'b');
    // GMime follows a boundary of any length: the text and the part come out as usual.
    QTest::newRow("1,000-character boundary")
        << "Subject: long\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + b
            + "\"\r\n\r\npreamble\r\n--" + b + "\r\nContent-Type: text/plain\r\n\r\nHello text\r\n--" + b
            + "\r\nContent-Type: application/pdf; name=\"a.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
              "JVBERi0xLjQK\r\n--"
            + b + "--\r\n"
        << "Hello text" << QStringList{"a.pdf"};
    // Unfolded, the boundary holds a blank that the part lines lack: no part is found.
    QTest::newRow("boundary folded over two lines")
        << QByteArray("Subject: Undeliverable\r\nMIME-Version: 1.0\r\n"
                      "Content-Type: multipart/report; report-type=delivery-status;\r\n"
                      "\tboundary=\"=_0A3B4C5D\r\n 6E7F\"\r\n\r\n"
                      "This is a MIME message\r\n--=_0A3B4C5D6E7F\r\nContent-Type: text/plain\r\n\r\n"
                      "This Message was undeliverable due to the following reason:\r\n"
                      "--=_0A3B4C5D6E7F\r\nContent-Type: message/delivery-status\r\n\r\nStatus: 5.0.0\r\n"
                      "--=_0A3B4C5D6E7F--\r\n")
        << "This Message was undeliverable due to the following reason:" << QStringList{"message.eml"};
    // GMime builds no message from it at all.
    QTest::newRow("no header block")
        << QByteArray("Hello Bob,\r\nthis message came without a header block.\r\n\r\nSecond paragraph.\r\n")
        << "Hello Bob,\r\nthis message came without a header block.\r\n\r\nSecond paragraph.\r\n"
        << QStringList{"message.eml"};
    // Boundary lines come with no header block and no multipart type declared, so the message is
    // unreadable: its text is still shown and the whole is saved as message.eml.
    QTest::newRow("parts before any header")
        << QByteArray("--xyz\r\nContent-Type: text/plain\r\n\r\nHello from no headers\r\n--xyz--\r\n")
        << "Hello from no headers" << QStringList{"message.eml"};
}

// For each row, the content holds the expected text, the saved files match and the content's last
// line names the last file.
void MailRulesTest::unreadableStructureKeepsTheMessage()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, text);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    const ReceivedMail m = parseMessage(message, dir.path());
    QVERIFY2(m.content.contains(text), qPrintable(m.content));
    QCOMPARE(filesIn(folderOf(m)), files);
    QVERIFY(m.content.endsWith(QStringLiteral("File \"%1\" extracted\r\n").arg(files.last())));
    const bool unreadable = files == QStringList{"message.eml"};
    // The notice "The structure of this message could not be read" opens the content exactly when
    // the only saved file is message.eml.
    QCOMPARE(m.content.startsWith(QStringLiteral("The structure of this message could not be read")), unreadable);
    if (unreadable) { // the whole message, headers and all, as it came
        QFile eml(QDir(folderOf(m)).filePath(files.last()));
        QVERIFY(eml.open(QIODevice::ReadOnly));
        // message.eml holds the exact bytes received, headers included, and its part type is
        // message/rfc822.
        QCOMPARE(eml.readAll(), message);
        QCOMPARE(m.partTypes, QStringList{"message/rfc822"});
    }
}

// Raw 8-bit bytes in a Subject, with no encoded words, are read in the charset the message
// declares, even when only a body part declares it; valid UTF-8 comes first, and with nothing
// useful declared the bytes are read as GB18030.
void MailRulesTest::rawHeaderTextReadInDeclaredCharset_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("subject");
    // 0xF6 is ö in ISO-8859-1.
    const QByteArray subject = "Subject: Die Hasen und die Fr\xF6sche\r\n";
    const QString frogs = QString::fromUtf8("Die Hasen und die Frösche");
    // The charset is declared only inside the parts of the multipart body, yet it applies to the
    // Subject.
    QTest::newRow("latin-1 declared in the body part") << subject
            + "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=b\r\n\r\n"
              "--b\r\nContent-Type: text/plain; charset=\"iso-8859-1\"\r\n\r\nFr\xF6sche\r\n"
              "--b\r\nContent-Type: text/html; charset=\"iso-8859-1\"\r\n\r\n<p>Fr\xF6sche</p>\r\n--b--\r\n"
                                                       << frogs;
    QTest::newRow("latin-1 declared by the message")
        << subject + "Content-Type: text/plain; charset=iso-8859-1\r\n\r\nFr\xF6sche\r\n"
        << frogs;
    // Bytes that are valid UTF-8 are read as UTF-8 even though the message declares ISO-8859-1.
    QTest::newRow("valid utf-8 comes first")
        << QByteArray("Subject: Fr\xC3\xB6sche\r\nContent-Type: text/plain; charset=iso-8859-1\r\n\r\nx\r\n")
        << QString::fromUtf8("Frösche");
    // Without a charset of the message, today's reading (GB18030) stays.
    QTest::newRow("nothing declared") << QByteArray("Subject: \xC4\xE3\xBA\xC3\r\n\r\nx\r\n")
                                      << QString::fromUtf8("你好");
    // us-ascii cannot hold these bytes, so the reading is the same as with nothing declared.
    QTest::newRow("ascii declared") << QByteArray("Subject: \xC4\xE3\xBA\xC3\r\nContent-Type: text/plain; "
                                                  "charset=us-ascii\r\n\r\nx\r\n")
                                    << QString::fromUtf8("你好");
}

void MailRulesTest::rawHeaderTextReadInDeclaredCharset()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, subject);
    QTemporaryDir dir;
    // Only the decoded subject is compared.
    QCOMPARE(parseMessage(message, dir.path()).subject, subject);
}

// Parts without a file name get one by kind: an attached message by its file name, or else by its
// Subject plus ".eml", or else "message.eml"; audio and image parts become "part" with an
// extension for their kind; text and unknown kinds become "text.tmp"; repeats are numbered.
void MailRulesTest::unnamedPartsNamedByKind_data()
{
    QTest::addColumn<QList<QPair<QByteArray, QByteArray>>>("parts");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("types");
    using Parts = QList<QPair<QByteArray, QByteArray>>;
    const QByteArray inner = "From: a@x\r\nSubject: Quarterly figures\r\n\r\ninner text\r\n";
    QTest::newRow("attached message by its file name")
        << Parts{{"Content-Type: message/rfc822; name=\"ForwardedMessage.eml\"\n"
                  "Content-Disposition: attachment; filename=\"ForwardedMessage.eml\"",
               inner}}
        << QStringList{"ForwardedMessage.eml"} << QStringList{"message/rfc822"};
    // Two attached messages with one subject: the second becomes "Quarterly figures_1.eml".
    QTest::newRow("attached message by its subject")
        << Parts{{"Content-Type: message/rfc822", inner}, {"Content-Type: message/rfc822", inner}}
        << QStringList{"Quarterly figures.eml", "Quarterly figures_1.eml"}
        << QStringList{"message/rfc822", "message/rfc822"};
    // The decoded subject is "../Q1/Q2 plan"; in the saved name ".." is gone and each slash has
    // become '-'.
    QTest::newRow("a subject with folder parts")
        << Parts{{"Content-Type: message/rfc822", "Subject: =?utf-8?Q?../Q1/Q2_plan?=\r\n\r\nx\r\n"}}
        << QStringList{"-Q1-Q2 plan.eml"} << QStringList{"message/rfc822"};
    QTest::newRow("attached message without subject")
        << Parts{{"Content-Type: message/rfc822", "From: a@x\r\n\r\nx\r\n"}} << QStringList{"message.eml"}
        << QStringList{"message/rfc822"};
    // Each kind is numbered on its own: the second audio part is "part_1.au", though an image lies
    // between.
    QTest::newRow("unnamed audio and image")
        << Parts{{"Content-Type: audio/basic", "au"}, {"Content-Type: image/png", "png"},
               {"Content-Type: audio/basic", "au2"}}
        << QStringList{"part.au", "part.png", "part_1.au"} << QStringList{"audio/basic", "image/png", "audio/basic"};
    // HTML, octet-stream and an unknown type all share the "text.tmp" name and are numbered in
    // turn.
    QTest::newRow("unnamed text and unknown kinds keep their names")
        << Parts{{"Content-Type: text/html", "<p>x</p>"}, {"Content-Type: application/octet-stream", "x"},
               {"Content-Type: application/x-no-such-kind", "y"}}
        << QStringList{"text.tmp", "text_1.tmp", "text_2.tmp"}
        << QStringList{"text/html", "application/octet-stream", "application/x-no-such-kind"};
}

void MailRulesTest::unnamedPartsNamedByKind()
{
    using Parts = QList<QPair<QByteArray, QByteArray>>;
    // A typedef is used in QFETCH, since a macro argument cannot hold the comma inside the pair
    // type.
    QFETCH(Parts, parts);
    QFETCH(QStringList, files);
    QFETCH(QStringList, types);
    QTemporaryDir dir;
    // The parts follow the text part, so partFiles and partTypes list them in the order they came.
    const ReceivedMail m = parseMessage(withParts(parts), dir.path());
    QStringList saved;
    for (const QString &path : m.partFiles)
        saved << QFileInfo(path).fileName();
    QCOMPARE(saved, files);
    // Each part's declared type is kept, matching the files one by one.
    QCOMPARE(m.partTypes, types);
    QVERIFY(m.content.startsWith(QStringLiteral("the text\r\n")));
}

// Supplies main with a QCoreApplication and no GUI, and runs every test slot.
QTEST_GUILESS_MAIN(MailRulesTest)
#include "test_mail_rules.moc"
