// The report layout engine on rows held in memory, rendered to PDF and read back with
// pdftotext: paging, clipping of content boxes, positions in millimetres, fonts.
#include "pdfwords.h"
#include "reportlayout.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using namespace qmtest;

namespace {

// Rows as a list of column -> text maps.
struct MemoryRows {
    // Rows of the report, each a map from column name to text.
    QList<QHash<QString, QString>> data;
    // Index of the current row, shared by the four callbacks.
    int row = 0;
    // Wraps the rows as ReportRows callbacks: rewind to 0, at end once row reaches the count, step
    // on, and the current row's text for a column, empty if the column is absent. They capture
    // this, so the MemoryRows must outlive them.
    ReportRows rows()
    {
        return {[this] { row = 0; }, [this] { return row >= data.size(); }, [this] { ++row; },
            [this](const QString &c) { return data[row].value(c); }};
    }
};

// Numbered contact: contact(3) gives Person3, 555-013, Street3 and so on. KIND is Friend for all,
// so occurrences of Friend count contacts.
QHash<QString, QString> contact(int i)
{
    const QString n = QString::number(i);
    return {{"NAME", "Person" + n}, {"TEL", "555-01" + n}, {"ADDR", "Street" + n}, {"COMPANY", "Firm" + n},
        {"EMAIL", "p" + n + "@example.org"}, {"QQ", "9" + n}, {"FAX", "666-" + n}, {"KIND", "Friend"}};
}

} // namespace

class TestReportLayout : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Renders to a new file numbered by n, so renders never overwrite each other, reports the
    // laid-out page count if asked, and reads the PDF back.
    QList<PdfPage> render(ReportKind kind, MemoryRows &mem, int *pages = nullptr)
    {
        const QString pdf = dir.filePath(QStringLiteral("r%1.pdf").arg(++n));
        ReportRows rows = mem.rows();
        const int p = writeReportPdf(reportLayout(kind), rows, pdf);
        if (pages)
            *pages = p;
        return pdfWords(pdf);
    }
    int n = 0;

private Q_SLOTS:
    void paging_data()
    {
        QTest::addColumn<double>("band");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // 47.4 mm bands fit five to a page, since six would need 284.4 mm; 11 rows fill pages of
        // 5, 5 and 1.
        QTest::newRow("contacts: 5 a page, 11 rows") << 47.4 << 11 << 3;
        // Ten rows fill two pages exactly, with no empty third page.
        QTest::newRow("contacts: exactly 10") << 47.4 << 10 << 2;
        QTest::newRow("one a page") << 276.0 << 3 << 3;
        // No rows still give one page.
        QTest::newRow("no rows: one blank page") << 276.0 << 0 << 1;
        // Bands as tall as the page or taller take one page each.
        QTest::newRow("a band as high as the page") << 277.0 << 2 << 2;
        QTest::newRow("a band higher than the page") << 300.0 << 2 << 2;
    }
    void paging()
    {
        QFETCH(double, band);
        QFETCH(int, rows);
        QFETCH(int, pages);
        QCOMPARE(pageCount(rows, band), pages);
    }

    void elevenContactsOnThreePages()
    {
        MemoryRows mem;
        for (int i = 1; i <= 11; ++i)
            mem.data << contact(i);
        int laidOut = 0;
        const QList<PdfPage> pages = render(ReportKind::Linkman, mem, &laidOut);
        QCOMPARE(laidOut, 3);
        QCOMPARE(pages.size(), 3);
        const QList<int> expected{5, 5, 1};
        int person = 1;
        for (int p = 0; p < 3; ++p) {
            const QStringList words = texts(pages[p]);
            // Each contact band carries the caption Name once, so its count is the number of
            // contacts on that page.
            QCOMPARE(words.count("Name"), expected[p]);
            for (int k = 0; k < expected[p]; ++k, ++person)
                QVERIFY2(words.contains("Person" + QString::number(person)), qPrintable(words.join(' ')));
        }
    }

    // A page laid out from its own rows alone is the page of the whole report.
    void aPageLaidOutAloneMatchesTheWholeReport_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rows");
        QTest::newRow("contacts, last page short") << int(ReportKind::Linkman) << 23;
        QTest::newRow("memos, one a page") << int(ReportKind::Memo) << 4;
    }
    void aPageLaidOutAloneMatchesTheWholeReport()
    {
        QFETCH(int, kind);
        QFETCH(int, rows);
        const ReportLayout &layout = reportLayout(ReportKind(kind));
        MemoryRows mem;
        for (int i = 1; i <= rows; ++i) {
            auto row = contact(i);
            row.insert("TITLE", "Memo" + QString::number(i));
            row.insert("CONTENT", QString("Words of memo %1 ").arg(i).repeated(40));
            mem.data << row;
        }
        // A 600 dpi image gives both layouts the same text metrics, so positions can be compared
        // exactly.
        QImage metrics(1, 1, QImage::Format_Mono);
        // 600 dots per inch is 600 / 0.0254, about 23622 dots per metre.
        metrics.setDotsPerMeterX(qRound(600 / 0.0254));
        metrics.setDotsPerMeterY(qRound(600 / 0.0254));
        ReportRows all = mem.rows();
        const LaidOutReport whole = layOutReport(layout, all, &metrics);
        // The whole report has as many pages as pageCount predicts; for example 23 contacts give
        // 5.
        QCOMPARE(whole.pages.size(), qsizetype(pageCount(rows, layout.bandHeight)));
        for (int page = 1; page <= whole.pageCount; ++page) {
            MemoryRows own;
            // The page's own rows: for 23 contacts, page 5 starts at row 20 and mid takes the 3
            // that are left.
            const int first = firstRowOfPage(page, layout.bandHeight);
            own.data = mem.data.mid(first, bandsPerPage(layout.bandHeight));
            ReportRows its = own.rows();
            const LaidOutReport alone = layOutReport(layout, its, &metrics);
            QCOMPARE(alone.pages.size(), qsizetype(1));
            // Texts, their positions and the drawn rules must match page for page.
            const LaidOutPage &a = alone.pages[0], &w = whole.pages[page - 1];
            QCOMPARE(a.texts.size(), w.texts.size());
            for (qsizetype t = 0; t < a.texts.size(); ++t) {
                QCOMPARE(a.texts[t].text, w.texts[t].text);
                QCOMPARE(a.texts[t].at, w.texts[t].at);
            }
            QCOMPARE(a.rules, w.rules);
        }
    }

    // Left edges exactly; tops within half a millimetre of the text's top.
    void positionsInMillimetres_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        // 10 mm margin + the element's position (+ 47.4 mm per contact band above it).
        QTest::newRow("contact caption") << int(ReportKind::Linkman) << "Name" << 0 << 17.1 << 13.7;
        QTest::newRow("contact field") << int(ReportKind::Linkman) << "Person1" << 0 << 44.4 << 14.2;
        // One band lower: 14.2 + 47.4 = 61.6 mm.
        QTest::newRow("second contact") << int(ReportKind::Linkman) << "Person2" << 0 << 44.4 << 61.6;
        // Occurrence 1 is the second contact's caption, 47.4 mm below the first one's 15.8 mm.
        QTest::newRow("right column") << int(ReportKind::Linkman) << "eMail" << 1 << 119.0 << 63.2;
        // Occurrence 4 is in the fifth band: 41.5 + 4 × 47.4 = 231.1 mm.
        QTest::newRow("fifth contact's kind") << int(ReportKind::Linkman) << "Friend" << 4 << 136.5 << 231.1;
        QTest::newRow("plan name 14 pt") << int(ReportKind::Plan) << "Tender" << 0 << 97.3 << 15.3;
        QTest::newRow("plan content box") << int(ReportKind::Plan) << "Line1" << 0 << 17.1 << 75.6;
    }
    void positionsInMillimetres()
    {
        QFETCH(int, kind);
        QFETCH(QString, word);
        QFETCH(int, occurrence);
        QFETCH(double, left);
        QFETCH(double, top);
        MemoryRows mem;
        // Five contacts fill the first page; other kinds get one row with NAME and CONTENT.
        if (ReportKind(kind) == ReportKind::Linkman)
            for (int i = 1; i <= 5; ++i)
                mem.data << contact(i);
        else
            mem.data << QHash<QString, QString>{{"NAME", "Tender"}, {"CONTENT", "Line1 and more"}};
        const QList<PdfPage> pages = render(ReportKind(kind), mem);
        QVERIFY(!pages.isEmpty());
        const PdfWord *w = findWord(pages[0], word, occurrence);
        QVERIFY2(w, qPrintable(texts(pages[0]).join(' ')));
        QVERIFY2(qAbs(w->left - left) <= 0.5, qPrintable(QString::number(w->left)));
        QVERIFY2(qAbs(w->top - top) <= 0.5, qPrintable(QString::number(w->top)));
    }

    void rulesUnderEachContact()
    {
        // The rule is a drawn line: the PDF holds one stroke per contact.
        MemoryRows mem;
        mem.data << contact(1) << contact(2);
        const QString pdf = dir.filePath(QStringLiteral("rules.pdf"));
        ReportRows rows = mem.rows();
        writeReportPdf(reportLayout(ReportKind::Linkman), rows, pdf);
        QProcess p;
        // At 72 dpi one pixel is one point; the gray image comes out as a binary PGM on standard
        // output.
        p.start("pdftoppm", {"-r", "72", "-gray", pdf});
        QVERIFY(p.waitForFinished(30000));
        const QByteArray pgm = p.readAllStandardOutput(); // P5 width height 255 pixels
        // The header is three text lines, "P5", "width height" and the maximum value, and the
        // pixels start after their three newlines.
        const QList<QByteArray> head = pgm.left(40).split('\n');
        const int width = head[1].split(' ')[0].toInt();
        const int headerSize = head[0].size() + head[1].size() + head[2].size() + 3;
        // Returns the rightmost pixel darker than 128 over three pixel rows around the given
        // height. The checks below look 41.4 mm into each 47.4 mm band under a 10 mm margin, where
        // 194.4 mm is about 551 px and the 1.5 mm slack about 4 px.
        auto darkRow = [&](double mmTop) {
            const int y = qRound(mmTop * 72 / 25.4);
            int dark = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int x = 0; x < width; ++x)
                    dark = qMax(dark, uchar(pgm[headerSize + (y + dy) * width + x]) < 128 ? x : dark);
            return dark;
        };
        // Under the first and the second contact the line runs to 10 + 6.3 + 178.1 mm.
        for (double top : {10 + 41.4, 10 + 47.4 + 41.4})
            QVERIFY2(qAbs(darkRow(top) * 25.4 / 72 - 194.4) < 1.5, qPrintable(QString::number(darkRow(top))));
    }

    void longPlanContentIsClippedAndTheNextPlanStartsAPage()
    {
        QStringList lines;
        // 200 lines, far more than the content box holds.
        for (int i = 1; i <= 200; ++i)
            lines << QStringLiteral("Line%1").arg(i);
        MemoryRows mem;
        mem.data << QHash<QString, QString>{{"NAME", "First"}, {"CONTENT", lines.join('\n')}}
                 << QHash<QString, QString>{{"NAME", "Second"}, {"CONTENT", "Short"}};
        const QList<PdfPage> pages = render(ReportKind::Plan, mem);
        QCOMPARE(pages.size(), 2);
        const QStringList first = texts(pages[0]);
        QVERIFY(first.contains("Line1"));
        // Line200 being absent shows the box clips, and Second being absent shows the next plan
        // does not share the page.
        QVERIFY(!first.contains("Line200"));
        QVERIFY(!first.contains("Second"));
        // Every printed line lies inside the box: 10 + 65.6 + 207.7 mm from the top.
        int printed = 0;
        for (const PdfWord &w : pages[0])
            if (w.text.startsWith("Line")) {
                ++printed;
                // The box bottom is at 283.3 mm, with 0.3 mm slack for the reported glyph box.
                QVERIFY2(w.bottom <= 10 + 65.6 + 207.7 + 0.3, qPrintable(w.text));
            }
        QVERIFY2(printed > 30 && printed < 200, qPrintable(QString::number(printed)));
        // The lines follow one another without gaps: the last one printed is LineN.
        QVERIFY(first.contains(QStringLiteral("Line%1").arg(printed)));
        QCOMPARE(texts(pages[1]).first(), QStringLiteral("Second"));
    }

    void wrappedBoxKeepsWordsWhole()
    {
        // A paragraph longer than the box is wide wraps at word boundaries, inside the box.
        const QString paragraph = QStringLiteral("alpha beta gamma delta ").repeated(40).trimmed();
        MemoryRows mem;
        mem.data << QHash<QString, QString>{{"TITLE", "Wrap"}, {"CONTENT", paragraph}};
        const QList<PdfPage> pages = render(ReportKind::Memo, mem);
        int words = 0;
        for (const PdfWord &w : pages[0]) {
            if (w.text == "alpha" || w.text == "beta" || w.text == "gamma" || w.text == "delta") {
                ++words;
                QVERIFY2(w.left >= 10 + 8.2 - 0.1 && w.right <= 10 + 8.2 + 178.1 + 0.1,
                    qPrintable(QString("%1 %2..%3").arg(w.text).arg(w.left).arg(w.right)));
            }
        }
        // The four words repeated 40 times make 160, and all come back whole; a word broken across
        // lines would match none of the four texts.
        QCOMPARE(words, 160);
    }

    void noRowsGiveOneBlankPage()
    {
        MemoryRows mem;
        int laidOut = 0;
        const QList<PdfPage> pages = render(ReportKind::Memo, mem, &laidOut);
        QCOMPARE(laidOut, 1);
        QCOMPARE(pages.size(), 1);
        // The one page holds no words.
        QVERIFY(pages[0].isEmpty());
    }

    void fontsMapToInstalledFaces()
    {
        MemoryRows mem;
        mem.data << QHash<QString, QString>{{"DATE", "2026-12-13"}, {"HEART", "Happy 好"}, {"CONTENT", "日记"}};
        const QString pdf = dir.filePath(QStringLiteral("fonts.pdf"));
        ReportRows rows = mem.rows();
        writeReportPdf(reportLayout(ReportKind::Diary), rows, pdf);
        QProcess p;
        // pdffonts lists the fonts used in the PDF by name.
        p.start("pdffonts", {pdf});
        QVERIFY(p.waitForFinished(30000));
        const QString fonts = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(fonts.contains("LiberationSans"), qPrintable(fonts)); // Arial
        QVERIFY2(fonts.contains("WenQuanYi"), qPrintable(fonts)); // 宋体
        // value(0) gives an empty page if the PDF has none, so a failure shows up as missing
        // words.
        const QStringList words = texts(pdfWords(pdf).value(0));
        // Latin and CJK text both come back as words; Feel is in none of the row values.
        QVERIFY2(words.contains("Feel") && words.contains("好") && words.contains("日记"), qPrintable(words.join(' ')));
    }
};

int main(int argc, char **argv)
{
    // Painting text into PDFs needs a QGuiApplication, which QTEST_GUILESS_MAIN would not create,
    // so main is written out.
    QGuiApplication app(argc, argv);
    TestReportLayout t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_reportlayout.moc"
