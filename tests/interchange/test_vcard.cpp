// The vCard reader and writer, and the mapping of cards to address-book rows.
#include "contactcards.h"
#include "vcard.h"

#include <QFile>
#include <QtTest>

using namespace qm;

namespace {

// Reads a sample file whole; a missing one ends the run through qFatal, since every later step
// needs its bytes.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(QM_FIXTURES "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// Parses and insists on exactly one card, aborting the run otherwise, so callers can use the card
// without checking the count.
vcard::Card only(const QByteArray &bytes)
{
    const vcard::ReadResult r = vcard::read(bytes);
    if (r.cards.size() != 1)
        qFatal("expected one card, got %d", int(r.cards.size()));
    return r.cards.first();
}

// Splitting on LF alone leaves each line's CR in place, so the limit counts it.
bool allLinesFolded(const QByteArray &text)
{
    for (const QByteArray &line : text.split('\n'))
        if (line.size() > 76) // 75 octets and the CR
            return false;
    return true;
}

} // namespace

class TestVCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // RFC 6350 section 8's example card, with its folded ADR and quoted TYPE list.
    void rfcAuthorCard()
    {
        // The sample is read as version 4.0, and its folded ADR comes back as one value.
        const vcard::Card card = only(fixture("rfc6350-author.vcf"));
        QCOMPARE(card.version, vcard::Version::V40);
        QCOMPARE(card.text(QStringLiteral("FN")), QStringLiteral("Simon Perreault"));
        const vcard::Property *adr = card.first(QStringLiteral("ADR"));
        QVERIFY(adr);
        // The first ADR component is empty and stays as an empty string, keeping the six later
        // parts in their positions.
        QCOMPARE(adr->components(),
            QStringList({{}, QStringLiteral("Suite D2-630"), QStringLiteral("2875 Laurier"), QStringLiteral("Quebec"),
                QStringLiteral("QC"), QStringLiteral("G1V 2M2"), QStringLiteral("Canada")}));
        const vcard::Property *n = card.first(QStringLiteral("N"));
        // Component 4 of N keeps its inner comma as text rather than being split further.
        QCOMPARE(n->components().value(4), QStringLiteral("ing. jr,M.Sc."));
        const QList<const vcard::Property *> tels = card.all(QStringLiteral("TEL"));
        QCOMPARE(tels.size(), 2);
        // The first telephone's quoted TYPE list yields "work" and "pref" as separate types.
        QVERIFY(tels.at(0)->hasType(QStringLiteral("work")));
        QVERIFY(tels.at(0)->hasType(QStringLiteral("pref")));
        QVERIFY(tels.at(1)->hasType(QStringLiteral("cell")));
        QCOMPARE(card.text(QStringLiteral("KEY")), QStringLiteral("http://www.viagenie.ca/simon.perreault/simon.asc"));

        const contacts::Row row = contacts::rowFromCard(card);
        QCOMPARE(row.name, QStringLiteral("Simon Perreault"));
        // Both TEL values are joined with ", " in card order, and ";ext=102" inside the first
        // value stays part of the number.
        QCOMPARE(row.tel, QStringLiteral("+1-418-656-9254;ext=102, +1-418-262-6501"));
        QCOMPARE(row.email, QStringLiteral("simon.perreault@viagenie.ca"));
        // The empty first ADR part leaves no leading ", " in the joined address.
        QCOMPARE(row.addr, QStringLiteral("Suite D2-630, 2875 Laurier, Quebec, QC, G1V 2M2, Canada"));
        QCOMPARE(row.company, QStringLiteral("Viagenie"));
        // Compared against contacts::otherKind() rather than a literal.
        QCOMPARE(row.kind, contacts::otherKind());
    }

    // The small examples of RFC 6350's text: folding with one blank taken away, escapes.
    void rfcSmallExamples_data()
    {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("expected");
        // The continuation line starts with two blanks: unfolding removes the CR LF and exactly
        // one blank, so "description that" keeps its space.
        QTest::newRow("folded note") << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nNOTE:This is a long "
                                                   "description\r\n  that exists on a long line.\r\nEND:VCARD\r\n")
                                     << QString("NOTE")
                                     << QString("This is a long description that exists on a long line.");
        // A fold inside a word must rejoin with nothing between, giving "description".
        QTest::newRow("fold inside a word")
            << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nNOTE:This is a very long "
                          "descrip\r\n tion\r\nEND:VCARD\r\n")
            << QString("NOTE") << QString("This is a very long description");
        // "\," inside FN becomes a plain comma.
        QTest::newRow("escaped comma") << QByteArray(
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Mr. John Q. Public\\, Esq.\r\nEND:VCARD\r\n")
                                       << QString("FN") << QString("Mr. John Q. Public, Esq.");
        // In a 3.0 card "\n" becomes a newline, "\;" a semicolon and "\\" one backslash, giving
        // "one", a newline, then "two; three\four".
        QTest::newRow("escaped newline and semicolon")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nNOTE:one\\ntwo\\; three\\\\four\r\nEND:VCARD\r\n")
            << QString("NOTE") << QString("one\ntwo; three\\four");
        // Bare LF line ends are accepted, and a tab at a line start folds like a blank: "Tab" and
        // "Folded" join with nothing between.
        QTest::newRow("LF line ends and a tab fold")
            << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Tab\n\tFolded\nEND:VCARD\n") << QString("FN")
            << QString("TabFolded");
    }
    void rfcSmallExamples()
    {
        QFETCH(QByteArray, card);
        QFETCH(QString, property);
        QFETCH(QString, expected);
        QCOMPARE(only(card).text(property), expected);
    }

    // Android's 2.1 export: quoted-printable UTF-8 with soft line breaks, bare types,
    // an indented base64 photo ended by a blank line, and a GB2312 card.
    void androidQuotedPrintable()
    {
        // Two cards come back and the problem list stays empty although the photo is dropped: a
        // skipped binary is counted, not reported as a problem.
        const vcard::ReadResult r = vcard::read(fixture("android-21.vcf"));
        QCOMPARE(r.cards.size(), 2);
        QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.value(0).reason));
        QCOMPARE(r.skippedBinaries, 1);
        const contacts::Row row = contacts::rowFromCard(r.cards.at(0));
        QCOMPARE(row.name, QStringLiteral("张三"));
        // Two numbers join into tel, while the fax number goes to its own field.
        QCOMPARE(row.tel, QStringLiteral("138-0013-8000, 010-6552-1234"));
        QCOMPARE(row.fax, QStringLiteral("010-6552-9999"));
        QCOMPARE(row.email, QStringLiteral("zhangsan@example.cn"));
        QCOMPARE(row.addr, QStringLiteral("建国路88号, 北京, 100022, 中国"));
        QCOMPARE(row.company, QStringLiteral("华东贸易"));
        QCOMPARE(row.qq, QStringLiteral("12345678"));
        // The quoted-printable NOTE decodes to two lines with a real newline between them.
        QCOMPARE(r.cards.at(0).text(QStringLiteral("NOTE")), QStringLiteral("第一行\n第二行，好"));
        const vcard::Card gb = r.cards.at(1);
        // The second card's name decodes from its GB2312 bytes, and its bare "pref" still reads as
        // a type.
        QCOMPARE(contacts::rowFromCard(gb).name, QStringLiteral("李四"));
        QVERIFY(gb.first(QStringLiteral("TEL"))->hasType(QStringLiteral("pref")));
    }

    void iosCard()
    {
        const vcard::Card card = only(fixture("ios-30.vcf"));
        const contacts::Row row = contacts::rowFromCard(card);
        QCOMPARE(row.name, QStringLiteral("Johnny Appleseed"));
        QCOMPARE(row.tel, QStringLiteral("+1 (408) 555-1234, +1 408 555 9876"));
        QCOMPARE(row.fax, QStringLiteral("+1 408 555 0000"));
        QCOMPARE(row.email, QStringLiteral("johnny@example.com"));
        QCOMPARE(row.addr, QStringLiteral("1 Infinite Loop, Building 2, Cupertino, CA, 95014, United States"));
        QCOMPARE(row.company, QStringLiteral("Apple Inc., Engineering"));
        // The kind comes from the card's own category text.
        QCOMPARE(row.kind, QStringLiteral("客户"));
        QCOMPARE(card.text(QStringLiteral("NOTE")), QStringLiteral("Met at WWDC, 2023; likes apples\nand pears"));
        // The group prefix "item2" is kept apart from the property name.
        QCOMPARE(card.first(QStringLiteral("ADR"))->group, QStringLiteral("item2"));
        // The photo does not survive as a PHOTO property.
        QVERIFY(!card.first(QStringLiteral("PHOTO")));
    }

    void webmailExport()
    {
        const vcard::ReadResult r = vcard::read(fixture("webmail-export.vcf"));
        QCOMPARE(r.cards.size(), 2);
        const contacts::Row row = contacts::rowFromCard(r.cards.at(0));
        QCOMPARE(row.name, QStringLiteral("María-José Carreño Quiñones"));
        QCOMPARE(row.email, QStringLiteral("mj.carreno@example.org"));
        QCOMPARE(row.company, QStringLiteral("Ejemplo, S.A."));
        // An address with its "xmpp:" scheme lands in the qq field unchanged.
        QCOMPARE(row.qq, QStringLiteral("xmpp:mj@example.org"));
        QCOMPARE(row.kind, QStringLiteral("myContacts"));
        // A phrase from the long note is found in one piece after unfolding.
        QVERIFY(r.cards.at(0).text(QStringLiteral("NOTE")).contains(QStringLiteral("than seventy-five")));
        QCOMPARE(contacts::rowFromCard(r.cards.at(1)).name, QStringLiteral("Support Desk"));
    }

    void brokenFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("problem");
        const QByteArray good = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Good\r\nEND:VCARD\r\n";
        // The good card before the cut one survives; the cut card is dropped and reported.
        QTest::newRow("card cut in half")
            << good + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cut\r\nTEL:12" << 1 << QString("ends before END:VCARD");
        // A card with no END before the next BEGIN is reported as ending early, and the complete
        // card after it is still read, giving 1.
        QTest::newRow("BEGIN inside a card")
            << "BEGIN:VCARD\r\nFN:Open\r\n" + good << 1 << QString("ends before END:VCARD");
        // An unknown CHARSET is a problem, but the card is kept.
        QTest::newRow("unknown charset") << QByteArray(
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=X-NOSUCH:Wei;Li\r\nEND:VCARD\r\n")
                                         << 1 << QString("unknown character set");
        // A line with no property form is reported while the rest of its card stays, so the count
        // is still 1.
        QTest::newRow("garbage line") << QByteArray(
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:G\r\nthis is no property\r\nEND:VCARD\r\n")
                                      << 1 << QString("not a vCard property");
        // Binary bytes with embedded zeros; the explicit length keeps the bytes after the first
        // zero. No card comes out, only a "was skipped" problem.
        QTest::newRow("not a vCard at all") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 12) << 0 << QString("was skipped");
    }
    void brokenFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, cards);
        QFETCH(QString, problem);
        const vcard::ReadResult r = vcard::read(bytes);
        QCOMPARE(r.cards.size(), cards);
        // Each broken input reports at least one problem, and the first one's reason is the one
        // matched.
        QVERIFY(!r.problems.isEmpty());
        QVERIFY2(r.problems.first().reason.contains(problem), qPrintable(r.problems.first().reason));
    }

    void unknownCharsetStillReadsTheName()
    {
        // Even with the charset refused, N "Wei;Li" reads as family "Wei" and given "Li", and the
        // row's name puts the given name first: "Li Wei".
        const vcard::Card card = only("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=X-NOSUCH:Wei;Li\r\nEND:VCARD\r\n");
        QCOMPARE(contacts::rowFromCard(card).name, QStringLiteral("Li Wei"));
    }

    // A 20 MB photo, in 2.1's unindented base64 and in 3.0's folded form.
    void hugePhotoIsSkipped_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("lineStart");
        QTest::newRow("2.1") << QByteArray("2.1") << QByteArray();
        QTest::newRow("3.0") << QByteArray("3.0") << QByteArray(" ");
    }
    void hugePhotoIsSkipped()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, lineStart);
        // Version 2.1 names the encoding "BASE64" and 3.0 names it "b", so each version's own
        // photo form is exercised.
        QByteArray bytes = "BEGIN:VCARD\r\nVERSION:" + version
            + "\r\nFN:Big\r\nPHOTO;ENCODING=" + (version == "2.1" ? "BASE64" : "b") + ";TYPE=JPEG:\r\n";
        // 74 data characters per line; in the 3.0 case the leading blank makes each line a folded
        // continuation, while 2.1 base64 runs unindented.
        const QByteArray line = lineStart + QByteArray(74, 'A') + "\r\n";
        // Reserving about 21 MB up front avoids repeated reallocation while roughly 276 thousand
        // lines of 76 or 77 bytes reach the 20 MB mark (20 × 1024 × 1024 = 20,971,520 bytes).
        bytes.reserve(21 * 1024 * 1024);
        while (bytes.size() < 20 * 1024 * 1024)
            bytes += line;
        // The blank line ends the 2.1 base64 block; TEL after it must still be read as its own
        // property.
        bytes += "\r\nTEL:123\r\nEND:VCARD\r\n";
        const vcard::ReadResult r = vcard::read(bytes);
        QCOMPARE(r.cards.size(), 1);
        // The photo is counted as skipped and the TEL after it comes through, so the reader
        // resumes after the huge value.
        QCOMPARE(r.skippedBinaries, 1);
        QCOMPARE(r.cards.first().text(QStringLiteral("TEL")), QStringLiteral("123"));
        QVERIFY(!r.cards.first().first(QStringLiteral("PHOTO")));
    }

    // Writing: version-specific TYPE/PREF, folding at 75 octets without splitting
    // a character, and a card that reads back the same.
    void writeAndReadBack_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("4.0") << int(vcard::Version::V40);
        QTest::newRow("3.0") << int(vcard::Version::V30);
    }
    void writeAndReadBack()
    {
        QFETCH(int, version);
        // Every card of all four samples is written in the version under test and read back.
        for (const char *name : {"android-21.vcf", "ios-30.vcf", "webmail-export.vcf", "rfc6350-author.vcf"}) {
            for (const vcard::Card &card : vcard::read(fixture(name)).cards) {
                const QByteArray written = vcard::write(card, vcard::Version(version));
                QVERIFY2(allLinesFolded(written), name);
                // The written bytes must decode as UTF-8 to some text.
                QVERIFY(QString(QStringDecoder(QStringDecoder::Utf8)(written)).size() > 0);
                // only() aborts the run unless the written text parses back into exactly one card.
                const vcard::Card back = only(written);
                QCOMPARE(back.version, vcard::Version(version));
                const contacts::Row a = contacts::rowFromCard(back), b = contacts::rowFromCard(card);
                // On a mismatch the message lists all eight row fields of both sides joined by
                // "|", so the differing field can be seen.
                QVERIFY2(a == b,
                    qPrintable(QStringList({a.name, a.tel, a.fax, a.email, a.addr, a.company, a.qq, a.kind}).join('|')
                        + " vs "
                        + QStringList({b.name, b.tel, b.fax, b.email, b.addr, b.company, b.qq, b.kind}).join('|')));
                QCOMPARE(back.text(QStringLiteral("NOTE")), card.text(QStringLiteral("NOTE")));
                // In 3.0 every written card must carry an N property.
                if (version == int(vcard::Version::V30))
                    QVERIFY(back.first(QStringLiteral("N")));
            }
        }
    }

    void prefInEachVersion()
    {
        vcard::Card card;
        // Built as group, name, parameters, value: no group, TYPE holding "cell" and "pref", value
        // "1".
        vcard::Property tel{{}, QStringLiteral("TEL"),
            {{QStringLiteral("TYPE"), {QStringLiteral("cell"), QStringLiteral("pref")}}}, QStringLiteral("1")};
        card.properties << vcard::Property{{}, QStringLiteral("FN"), {}, QStringLiteral("P")} << tel;
        // Version 4.0 turns the "pref" type into a PREF=1 parameter and keeps only "cell" in TYPE.
        QVERIFY(vcard::write(card, vcard::Version::V40).contains("TEL;TYPE=cell;PREF=1:1\r\n"));
        // Version 3.0 keeps "pref" inside the comma-separated TYPE list.
        QVERIFY(vcard::write(card, vcard::Version::V30).contains("TEL;TYPE=cell,pref:1\r\n"));
    }

    void foldKeepsCharactersWhole()
    {
        // Each "中" is 3 octets in UTF-8, so 60 of them plus "NOTE:" make 185 octets; 75 − 5 = 70
        // is not a multiple of 3, so a cut at exactly 75 would land inside the 24th character.
        const QByteArray line = "NOTE:" + QStringLiteral("中").repeated(60).toUtf8();
        const QByteArray folded = vcard::fold(line);
        for (const QByteArray &part : folded.split('\n')) {
            QVERIFY(part.size() <= 76);
            // Decoding any part alone must give no replacement character, which shows that no
            // piece starts or ends mid-character.
            QVERIFY(!QString(QStringDecoder(QStringDecoder::Utf8)(part)).contains(QChar::ReplacementCharacter));
        }
        // The folded text, placed in a card with no VERSION line, still unfolds back to all 60
        // characters.
        QCOMPARE(vcard::read("BEGIN:VCARD\r\nFN:x\r\n" + folded + "\r\nEND:VCARD\r\n")
                     .cards.first()
                     .text(QStringLiteral("NOTE")),
            QStringLiteral("中").repeated(60));
    }

    // A changed column replaces only its own properties; the rest of the card stays.
    void cardForChangedRow()
    {
        const vcard::Card kept = only(fixture("ios-30.vcf"));
        contacts::Row row = contacts::rowFromCard(kept);
        // With the row unchanged, cardForRow keeps the card's property count: nothing is added or
        // dropped.
        QCOMPARE(contacts::cardForRow(row, &kept).properties.size(), kept.properties.size());
        row.tel = QStringLiteral("+1 111, +1 222");
        row.kind = QStringLiteral("朋友");
        const vcard::Card changed = contacts::cardForRow(row, &kept);
        const contacts::Row back = contacts::rowFromCard(only(vcard::write(changed, vcard::Version::V40)));
        // The changed row survives a 4.0 write and read back field for field.
        QCOMPARE(back, row);
        QCOMPARE(changed.text(QStringLiteral("NOTE")), kept.text(QStringLiteral("NOTE")));
        // The new kind takes the first place and the card's other category, "VIP", stays after it.
        QCOMPARE(changed.first(QStringLiteral("CATEGORIES"))->listValues(),
            QStringList({QStringLiteral("朋友"), QStringLiteral("VIP")}));
        // UID has no row field and is carried over from the kept card, as the NOTE is.
        QCOMPARE(changed.text(QStringLiteral("UID")), kept.text(QStringLiteral("UID")));
    }

    void newCardFromRow()
    {
        // The values hold separators the format escapes or splits on: commas in tel and company, a
        // semicolon in the address.
        const contacts::Row row{QStringLiteral("王五"), QStringLiteral("1, 2"), QStringLiteral("3"),
            QStringLiteral("w@example.cn"), QStringLiteral("Road 1; Town"), QStringLiteral("Co, Ltd"),
            QStringLiteral("998877"), QStringLiteral("家人")};
        // A null base card makes cardForRow build the card from the row alone.
        const QByteArray written = vcard::write(contacts::cardForRow(row, nullptr), vcard::Version::V40);
        QCOMPARE(contacts::rowFromCard(only(written)), row);
    }
};

// QTEST_GUILESS_MAIN suffices because reading and writing cards needs no widgets.
QTEST_GUILESS_MAIN(TestVCard)
#include "test_vcard.moc"
