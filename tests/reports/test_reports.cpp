// The reports as the user prints them: the panels' "Print" shows the print preview over
// the rows the query holds. What the preview shows is read from the pages it lays out and
// from the images it paints; printing from it writes the PDF read back here.
#include "datamodule.h"
#include "datetexts.h"
#include "pdfwords.h"
#include "recordpanel.h"
#include "recordquery.h"
#include "reportpageview.h"
#include "reportpreview.h"
#include "reportpreviewwindow.h"
#include "reportprinting.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>
#include <QtTest>

using namespace qm;
using namespace qmtest;

namespace {

// Runs act on the modal dialog of type W once it is on screen (its opener waits in exec()),
// and closes it afterwards if act did not (a check in act that failed).
template <typename W> void onModal(const std::function<void(W *)> &act)
{
    // The timer has no parent and deletes itself with deleteLater once it has found the dialog, so
    // onModal returns at once and leaves the polling to the event loop that the opener's exec()
    // runs.
    auto *timer = new QTimer;
    // A 1 ms interval polls on every turn of that event loop, so act runs soon after the dialog is
    // exposed.
    timer->setInterval(1);
    // act is captured by value because onModal returns before the dialog opens, and the caller's
    // std::function may be gone by the time the timer fires.
    QObject::connect(timer, &QTimer::timeout, [act, timer] {
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        // qobject_cast gives null while some other modal widget is on top, so polling goes on
        // until a W is up. Waiting for an exposed window handle means exec() has really shown the
        // dialog before act touches it.
        if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed())
            return;
        // The timer stops before act runs because act may open a nested modal loop of its own, as
        // the print and progress dialogs do. A running timer would fire inside that loop and enter
        // act again.
        timer->stop();
        timer->deleteLater();
        act(w);
        // A failed QCOMPARE in act returns from act early without closing the dialog. Rejecting it
        // here ends the opener's exec() so the test does not hang.
        if (w->isVisible())
            w->reject();
    });
    timer->start();
}

// The preview is the outer modal that most tests drive.
void onPreview(const std::function<void(ReportPreviewWindow *)> &act) { onModal<ReportPreviewWindow>(act); }

// The texts of a page as the preview lays it out.
QStringList pageTexts(const ReportPreviewWindow *w, int page)
{
    // The 1 by 1 image serves only as a paint device whose metrics the layout reads. 300 / 0.0254
    // gives about 11811 dots per metre, which is 300 dpi on both axes.
    QImage metrics(1, 1, QImage::Format_Mono);
    metrics.setDotsPerMeterX(qRound(300 / 0.0254));
    metrics.setDotsPerMeterY(qRound(300 / 0.0254));
    // Page numbers here are 1-based, since callers pass 1 to pageCount. Laying out one page
    // straight from the preview's pages does not depend on what the view has painted.
    const LaidOutReport report = w->pages().layOutPage(page, &metrics);
    QStringList out;
    for (const LaidOutPage &p : report.pages)
        for (const LaidOutText &t : p.texts)
            out += t.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return out;
}

// How far down the page ink reaches, as a fraction of its height (0: a blank page).
double inkDepth(const QImage &page)
{
    // After conversion to RGB32, every scan line can be read as QRgb values, whatever format the
    // page was rendered in.
    const QImage image = page.convertToFormat(QImage::Format_RGB32);
    // The scan runs from the bottom row up, so the first dark pixel found is the deepest one. In a
    // 594-row image, ink at y = 296 gives 297 / 594 = 0.5.
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) < 128)
                return double(y + 1) / image.height();
    }
    return 0;
}

// 420 by 594 pixels is twice 210 by 297, the page proportions the zoom test measures, so depth
// fractions map straight to fractions of the page height.
QImage pageImage(const ReportPreviewWindow *w, int page) { return w->pages().renderPage(page, QSize(420, 594)); }

// printTo returns the number of pages written, or -1 when the file cannot be written or the print
// is cancelled. True therefore means at least one page reached the PDF.
bool printToPdf(ReportPreviewWindow *w, const QString &pdf)
{
    w->printer()->setOutputFormat(QPrinter::PdfFormat);
    w->printer()->setOutputFileName(pdf);
    return w->printTo(w->printer()) > 0;
}

// Holds what previewOf reads while the preview is open, because the window is already closed when
// open() returns.
struct Preview {
    QString title, name;
    bool maximised = false;
    int pages = 0;
    QList<QStringList> shown; // the words of each page the preview lays out
    QList<double> ink; // how far down each page's image has ink
    // The words of each page of the written PDF, read after the preview has closed.
    QList<PdfPage> printed;
};

// Runs open (which shows a modal preview), and when the preview is up reads its pages,
// prints it to a PDF and closes it.
Preview previewOf(const std::function<void()> &open, const QString &pdf)
{
    // seen is captured by reference. That is valid because the lambda runs inside open(), in the
    // preview's exec(), before previewOf returns.
    Preview seen;
    // The poll is set up before open() because open() blocks in exec() until the lambda rejects
    // the window.
    onPreview([&](ReportPreviewWindow *w) {
        seen.title = w->windowTitle();
        seen.name = w->objectName();
        seen.maximised = w->windowState() & Qt::WindowMaximized;
        seen.pages = w->view()->pageCount();
        // The loop runs from 1 to pageCount inclusive, matching the 1-based numbering of pageTexts
        // and pageImage.
        for (int p = 1; p <= seen.pages; ++p) {
            seen.shown << pageTexts(w, p);
            seen.ink << inkDepth(pageImage(w, p));
        }
        // The PDF is written before reject(), while the window and its printer still exist. It is
        // read back only once open() has returned.
        printToPdf(w, pdf);
        w->reject();
    });
    // Returns only after the lambda above has rejected the preview.
    open();
    seen.printed = pdfWords(pdf);
    return seen;
}

void addContacts(DataModule &data, int count)
{
    // The recursive CTE counts i from 1 to count and inserts Person1 to PersonN in one statement.
    // The seed row 1 is always produced, so at least one contact is inserted.
    data.database.exec(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                       "insert into linkman(name, tel) select 'Person' || i, '555' from n")
            .arg(count));
    // The query is reopened so that it holds the rows inserted behind its back.
    data.linkmanQuery->reopen();
}

} // namespace

// One temporary folder for the whole run holds every PDF the tests write and read back.
class TestReports : public QObject {
    Q_OBJECT
    QTemporaryDir out;

private Q_SLOTS:
    void initTestCase()
    {
        // A fixed US English locale makes the stored ISO dates print as "12/1/2026" on any
        // machine.
        DateTexts::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // Must be set before any panel's Print runs, since the panels open the preview through
        // this entry.
        reportPreviewEntry.set(&previewReport); // linked in, in place of the print module
    }

    void memoSearchPrintsOnlyTheMemosFound()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        // Four memos, of which two carry "Budget" in their title. All four share the same content
        // and date.
        for (const char *t : {"Budget one", "Holiday", "Budget two", "Dentist"})
            data.database.exec("insert into workMemo(title, content, date) values(?, 'text', '2026-12-01')",
                {QString::fromLatin1(t)});
        RecordPanel panel(RecordKind::Memo);
        panel.setQuery(data.memoQuery);
        panel.show();
        // The text in "Edit21" is what search() filters the memo query by, which leaves the two
        // Budget memos.
        panel.findChild<QLineEdit *>("Edit21")->setText("Budget");
        panel.search();
        QCOMPARE(data.memoQuery->recordCount(), 2);
        // The query is put on its first row so that the final recNo of 1 shows the print moved
        // through both rows, numbered from 0.
        data.memoQuery->first();
        auto *print = panel.findChild<QPushButton *>(recordPanelTraits(RecordKind::Memo).buttons.print);
        QVERIFY(print->isEnabled());
        const Preview seen = previewOf([&] { print->click(); }, out.filePath("memo.pdf"));
        QCOMPARE(seen.title, QStringLiteral("Print memo"));
        QCOMPARE(seen.name, QStringLiteral("TmemoPrintFrm"));
        QVERIFY(seen.maximised);
        // One memo per page: two found memos give two pages.
        QCOMPARE(seen.pages, 2);
        QVERIFY(seen.shown[0].contains("one") && !seen.shown[0].contains("two"));
        QVERIFY(seen.shown[1].contains("two") && !seen.shown[1].contains("one"));
        // The title appears once on its own page, with no second copy of the word in the layout.
        QCOMPARE(seen.shown[0].count("Budget"), 1);
        QCOMPARE(seen.printed.size(), 2);
        QStringList all;
        for (const PdfPage &p : seen.printed)
            all << texts(p);
        QCOMPARE(all.count("Budget"), 2);
        QVERIFY(!all.contains("Holiday") && !all.contains("Dentist"));
        // The stored ISO date prints in the user's short date form.
        QVERIFY2(all.contains("12/1/2026"), qPrintable(all.join(' ')));
        QVERIFY(seen.shown[0].contains("12/1/2026"));
        // Printing walked the query: its last row is current.
        QCOMPARE(data.memoQuery->recNo(), 1);
        // ScopedUi collects the error messages shown to the user. None may arise from printing.
        QVERIFY(ui.ui.errors.isEmpty());
    }

    void elevenContactsPreviewOnThreePages()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        // The rows are inserted without reopening the query. showAll() below is what the panel
        // prints from.
        for (int i = 1; i <= 11; ++i)
            data.database.exec("insert into linkman(name, tel) values(?, '555')", {QString("Person%1").arg(i)});
        RecordPanel panel(RecordKind::Linkman);
        panel.setQuery(data.linkmanQuery);
        panel.show();
        panel.showAll();
        // The current row is moved to the middle of the list, yet the pages still start at
        // Person1, and the print ends on the last row.
        data.linkmanQuery->moveTo(3);
        const Preview seen = previewOf([&] { panel.print(); }, out.filePath("contacts.pdf"));
        QCOMPARE(seen.title, QStringLiteral("Print linkman"));
        QCOMPARE(seen.pages, 3);
        // Five, five and one contact, in the query's order.
        QCOMPARE(seen.shown[0].count("Name"), 5);
        QCOMPARE(seen.shown[1].count("Name"), 5);
        QCOMPARE(seen.shown[2].count("Name"), 1);
        QVERIFY(seen.shown[0].contains("Person5") && !seen.shown[0].contains("Person6"));
        QVERIFY(seen.shown[1].contains("Person6") && seen.shown[1].contains("Person10"));
        QVERIFY(seen.shown[2].contains("Person11"));
        // The painted pages: ink down to the fifth band on a full page, the first on the last.
        const double band = 47.4 / 297, top = 10.0 / 297;
        QVERIFY2(seen.ink[0] > top + 4 * band && seen.ink[0] < top + 5 * band,
            qPrintable(QString::number(seen.ink[0])));
        QVERIFY2(seen.ink[2] > top && seen.ink[2] < top + band, qPrintable(QString::number(seen.ink[2])));
        QCOMPARE(seen.printed.size(), 3);
        QCOMPARE(texts(seen.printed[2]).count("Name"), 1);
        QVERIFY(texts(seen.printed[2]).contains("Person11"));
        // recNo counts from 0, so 10 is the eleventh and last contact.
        QCOMPARE(data.linkmanQuery->recNo(), 10);
    }

    // A long report: its pages are all there at once, and only those in view are laid
    // out and painted, the first before any other.
    void longReportPaintsOnlyThePagesInView()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        // At five contacts per page, 498 contacts fill 99 full pages and leave 3 contacts on page
        // 100.
        addContacts(data, 498); // 100 pages
        QList<int> atFirst, rendered;
        int countAtOnce = 0, currentAtEnd = 0;
        QStringList lastShown;
        double lastInk = 0;
        QList<int> visibleAtEnd, keptAfterPaging;
        onPreview([&](ReportPreviewWindow *w) {
            countAtOnce = w->view()->pageCount();
            // What the window has painted since it opened, and what it paints from here.
            w->view()->viewport()->repaint();
            atFirst = w->view()->keptPages();
            // Connected after the first paint, rendered records only the pages painted from this
            // point on.
            QObject::connect(w->view(), &ReportPageView::pageRendered, [&](int page) { rendered << page; });
            // End jumps straight to page 100.
            QTest::keyClick(w->view(), Qt::Key_End);
            w->view()->viewport()->repaint();
            currentAtEnd = w->view()->currentPage();
            visibleAtEnd = w->view()->keptPages();
            // Paging back through the report keeps only a few pages' images.
            for (int i = 0; i < 20; ++i) {
                QTest::keyClick(w->view(), Qt::Key_PageUp);
                w->view()->viewport()->repaint();
            }
            keptAfterPaging = w->view()->keptPages();
            // Page 100 is laid out directly from the report, whether or not the view still keeps
            // its image.
            lastShown = pageTexts(w, 100);
            lastInk = inkDepth(pageImage(w, 100));
            printToPdf(w, out.filePath("long.pdf"));
            w->reject();
        });
        previewReport(ReportKind::Linkman, data.linkmanQuery, nullptr);
        QCOMPARE(countAtOnce, 100);
        // At opening, page 1 and at most one page partly in view below it have images.
        QVERIFY2(atFirst.contains(1) && atFirst.size() <= 2, qPrintable(QString::number(atFirst.size())));
        QCOMPARE(currentAtEnd, 100);
        QVERIFY(rendered.contains(100));
        // From the first pages to the last without a page between them.
        for (int page : rendered.mid(0, rendered.indexOf(100) + 1))
            QVERIFY2(page >= 98, qPrintable(QString::number(page)));
        QVERIFY(visibleAtEnd.contains(100));
        // Twenty PageUp presses from page 100 end on page 80. The kept images stay within the
        // bound rather than growing with all 21 pages visited.
        QVERIFY2(keptAfterPaging.contains(80) && keptAfterPaging.size() <= 2 + 4,
            qPrintable(QString::number(keptAfterPaging.size())));
        // The last page holds the remaining 3 contacts, ending with Person498.
        QVERIFY(lastShown.contains("Person498") && lastShown.count("Name") == 3);
        QVERIFY(lastInk > 0);
        const QList<PdfPage> pages = pdfWords(out.filePath("long.pdf"));
        QCOMPARE(pages.size(), 100);
        QVERIFY(texts(pages[99]).contains("Person498"));
        // Printing moved the query to its last row, number 497 counted from 0.
        QCOMPARE(data.linkmanQuery->recNo(), 497);
    }

    void pagesAreBrowsedWithKeysButtonsAndWheel()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        // 48 contacts at five per page make 9 full pages and one page with 3 contacts.
        addContacts(data, 48); // 10 pages
        QList<int> pages;
        QString ofLabel;
        onPreview([&](ReportPreviewWindow *w) {
            ReportPageView *view = w->view();
            auto *box = w->findChild<QSpinBox *>("pageBox");
            ofLabel = w->findChild<QLabel *>("pageCountLabel")->text().trimmed();
            auto key = [&](Qt::Key k) {
                QTest::keyClick(view, k);
                // Each key press records the view's page and then the spin box's value, so the two
                // must agree pair by pair.
                pages << view->currentPage() << box->value();
            };
            key(Qt::Key_PageDown);
            key(Qt::Key_PageDown);
            key(Qt::Key_PageUp);
            key(Qt::Key_End);
            key(Qt::Key_PageDown); // stays on the last page
            key(Qt::Key_Home);
            // Last page followed by previous page records only the view's page, which is 9.
            w->findChild<QAction *>("lastPageAction")->trigger();
            w->findChild<QAction *>("previousPageAction")->trigger();
            pages << view->currentPage();
            // Setting the spin box moves the view, which records 4.
            box->setValue(4);
            pages << view->currentPage();
            // The wheel scrolls down a page and more.
            const int before = view->verticalScrollBar()->value();
            for (int i = 0; i < 10; ++i) {
                // An angle delta of -120 is one notch towards the user. Ten notches are sent to
                // the viewport, where the view handles scrolling.
                QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(view->viewport(), &wheel);
            }
            // The two booleans are stored as 0 and 1 so they fit in the same int list.
            pages << int(view->verticalScrollBar()->value() > before) << int(view->currentPage() > 4);
            w->reject();
        });
        previewReport(ReportKind::Linkman, data.linkmanQuery, nullptr);
        QCOMPARE(ofLabel, QStringLiteral("of 10"));
        // The list reads PageDown 2,2 and 3,3, PageUp 2,2, End 10,10, PageDown held at 10,10, Home
        // 1,1, then 9 and 4 from the actions and the box, then two 1s for the wheel.
        QCOMPARE(pages, QList<int>({2, 2, 3, 3, 2, 2, 10, 10, 10, 10, 1, 1, 9, 4, 1, 1}));
    }

    void zoomFitsTheWidthOrThePageAndSteps()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        // Twelve contacts give three pages, so page 3 exists for the check at the end.
        addContacts(data, 12);
        onPreview([&](ReportPreviewWindow *w) {
            ReportPageView *view = w->view();
            auto *zoomLabel = w->findChild<QLabel *>("zoomLabel");
            const int viewWidth = view->viewport()->width(), viewHeight = view->viewport()->height();
            // On-screen pixels per millimetre of paper, so 210 and 297 convert the page's size
            // into pixels.
            const double paperPx = view->logicalDpiX() / 25.4;
            // Opens fitting the width.
            QCOMPARE(view->fit(), ReportPageView::Fit::Width);
            QVERIFY(w->findChild<QAction *>("fitWidthAction")->isChecked());
            // When fitting the width, the 210 mm page scaled by the zoom spans the viewport width
            // less 32 pixels, within 2 pixels.
            QVERIFY(qAbs(210 * paperPx * view->zoom() - (viewWidth - 32)) < 2);
            w->findChild<QAction *>("fitPageAction")->trigger();
            QVERIFY(w->findChild<QAction *>("fitPageAction")->isChecked());
            // When fitting the page, both the 297 mm height and the 210 mm width fit inside the
            // viewport less 32 pixels, with 1 pixel of slack for rounding.
            QVERIFY(297 * paperPx * view->zoom() <= viewHeight - 32 + 1);
            QVERIFY(210 * paperPx * view->zoom() <= viewWidth - 32 + 1);
            const double fitted = view->zoom();
            w->findChild<QAction *>("zoomInAction")->trigger();
            // Each zoom step multiplies or divides by 1.25 and leaves every fit mode.
            QVERIFY(qAbs(view->zoom() - fitted * 1.25) < 1e-9);
            QCOMPARE(view->fit(), ReportPageView::Fit::None);
            QVERIFY(!w->findChild<QAction *>("fitPageAction")->isChecked());
            // The label shows the zoom as a rounded percentage: a zoom of 0.8 shows "80 %".
            QCOMPARE(zoomLabel->text(), QStringLiteral("%1 %").arg(qRound(view->zoom() * 100)));
            w->findChild<QAction *>("zoomOutAction")->trigger();
            w->findChild<QAction *>("zoomOutAction")->trigger();
            // From fitted × 1.25, two steps out give fitted / 1.25.
            QVERIFY(qAbs(view->zoom() - fitted / 1.25) < 1e-9);
            // Ctrl and the wheel zoom as well; keys too.
            QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
            QVERIFY(qAbs(view->zoom() - fitted) < 1e-9);
            // Ctrl+Minus zooms out one step, to fitted / 1.25 again.
            QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
            QVERIFY(qAbs(view->zoom() - fitted / 1.25) < 1e-9);
            // Zoom keeps the page in view and repaints it at the new size.
            view->setCurrentPage(3);
            QList<int> rendered;
            // Connected after the page change, so only paints caused by the zoom are recorded.
            QObject::connect(view, &ReportPageView::pageRendered, [&](int page) { rendered << page; });
            view->zoomIn();
            QCOMPARE(view->currentPage(), 3);
            view->viewport()->repaint();
            QVERIFY(rendered.contains(3));
            w->reject();
        });
        previewReport(ReportKind::Linkman, data.linkmanQuery, nullptr);
    }

    void emptyPanelPrintsOneBlankPage()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        // A plan panel over an empty query, printed without being shown.
        RecordPanel panel(RecordKind::Plan);
        panel.setQuery(data.planQuery);
        const Preview seen = previewOf([&] { panel.print(); }, out.filePath("empty.pdf"));
        QCOMPARE(seen.title, QStringLiteral("Print plan"));
        // With no rows, the report still has one page: no words, no dark pixel (inkDepth 0), and
        // one PDF page holding no words.
        QCOMPARE(seen.pages, 1);
        QVERIFY(seen.shown[0].isEmpty());
        QCOMPARE(seen.ink[0], 0.0);
        QCOMPARE(seen.printed.size(), 1);
        QVERIFY(seen.printed[0].isEmpty());
    }

    void mailReportPrintsTheListedMailboxOnly()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        auto mail = [&](const char *subject, const char *kind) {
            data.database.exec(
                "insert into mail(\"from\", cc, subject, content, date, kind) values("
                "'ann@example.org', 'bob@example.org', ?, 'Hello there', '2026-12-02 09:30:00', ?)",
                {QString::fromLatin1(subject), QString::fromLatin1(kind)});
        };
        // Kind "0" marks the received mail, and kind "1" marks the two sent ones.
        mail("Received", "0");
        mail("SentOne", "1");
        mail("SentTwo", "1");
        // The query now holds only the sent mails, and the report prints what the query holds
        // rather than the whole table.
        data.mailQuery->requery("select * from mail where kind='1'");
        const Preview seen
            = previewOf([&] { previewReport(ReportKind::Mail, data.mailQuery, nullptr); }, out.filePath("mail.pdf"));
        QCOMPARE(seen.title, QStringLiteral("Print mails"));
        QCOMPARE(seen.name, QStringLiteral("TmailPrintFrm"));
        // One mail per page.
        QCOMPARE(seen.pages, 2);
        QVERIFY(seen.shown[0].contains("SentOne") && seen.shown[1].contains("SentTwo"));
        QCOMPARE(seen.printed.size(), 2);
        QStringList all;
        for (const PdfPage &p : seen.printed)
            all << texts(p);
        QVERIFY(all.contains("SentOne") && all.contains("SentTwo"));
        QVERIFY(!all.contains("Received"));
        // The sender is printed once for each of the two mails.
        QCOMPARE(all.count("ann@example.org"), 2);
        QVERIFY(all.contains("bob@example.org") && all.contains("Hello"));
        QVERIFY(!all.contains("To"));
    }

    void printerCarriesTheTitleAndHonoursAPageRange()
    {
        TempProgramFolder folder;
        // No ScopedUi and no preview: the report goes straight to a printer set up here.
        DataModule data;
        for (int i = 1; i <= 4; ++i)
            data.database.exec("insert into plan(name) values(?)", {QString("Plan%1").arg(i)});
        data.planQuery->reopen();
        QPrinter printer(QPrinter::HighResolution);
        // Gives the printer the report's document name, the same title the preview window shows.
        prepareReportPrinter(printer, ReportKind::Plan);
        QCOMPARE(printer.docName(), QStringLiteral("Print plan"));
        // A file name ending in .pdf makes QPrinter write PDF.
        printer.setOutputFileName(out.filePath("range.pdf"));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        // printReport returns 4, the report's page count, although the range writes only pages 2
        // and 3 to the file.
        QCOMPARE(printReport(ReportKind::Plan, data.planQuery, &printer), 4);
        const QList<PdfPage> pages = pdfWords(out.filePath("range.pdf"));
        QCOMPARE(pages.size(), 2);
        QCOMPARE(texts(pages[0]).first(), QStringLiteral("Plan2"));
        QCOMPARE(texts(pages[1]).first(), QStringLiteral("Plan3"));
    }

    void printingFromThePreviewHonoursTheRange_data()
    {
        QTest::addColumn<QString>("range"); // empty: all pages
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QStringList>("firsts");
        QTest::newRow("all") << QString() << 1 << true << QStringList{"Plan1", "Plan2", "Plan3", "Plan4"};
        QTest::newRow("2-3") << "2-3" << 1 << true << QStringList{"Plan2", "Plan3"};
        QTest::newRow("1,4") << "1,4" << 1 << true << QStringList{"Plan1", "Plan4"};
        // A range that runs past the four pages is cut to the pages that exist, 3 and 4.
        QTest::newRow("beyond the end") << "3-9" << 1 << true << QStringList{"Plan3", "Plan4"};
        // Collated copies repeat the whole range. Uncollated copies repeat each page before moving
        // on to the next.
        QTest::newRow("two copies, collated") << "2-3" << 2 << true << QStringList{"Plan2", "Plan3", "Plan2", "Plan3"};
        QTest::newRow("two copies, page by page")
            << "2-3" << 2 << false << QStringList{"Plan2", "Plan2", "Plan3", "Plan3"};
    }
    void printingFromThePreviewHonoursTheRange()
    {
        QFETCH(QString, range);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QStringList, firsts);
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        for (int i = 1; i <= 4; ++i)
            data.database.exec("insert into plan(name) values(?)", {QString("Plan%1").arg(i)});
        data.planQuery->reopen();
        const QString pdf = out.filePath("preview-range.pdf");
        int printed = 0;
        onPreview([&](ReportPreviewWindow *w) {
            QCOMPARE(w->printer()->docName(), QStringLiteral("Print plan"));
            // The preview's printer starts with a single copy, so the copy count comes only from
            // this row.
            QCOMPARE(w->printer()->copyCount(), 1);
            // An empty range leaves the printer on its default of all pages.
            if (!range.isEmpty()) {
                w->printer()->setPrintRange(QPrinter::PageRange);
                w->printer()->setPageRanges(QPageRanges::fromString(range));
            }
            w->printer()->setOutputFormat(QPrinter::PdfFormat);
            w->printer()->setOutputFileName(pdf);
            w->printer()->setCopyCount(copies);
            w->printer()->setCollateCopies(collate);
            printed = w->printTo(w->printer());
            w->reject();
        });
        previewReport(ReportKind::Plan, data.planQuery, nullptr);
        // Here the count is of pages written, copies included: two copies of pages 2 and 3 give 4.
        QCOMPARE(printed, int(firsts.size()));
        QStringList got;
        for (const PdfPage &p : pdfWords(pdf))
            got << texts(p).value(0);
        QCOMPARE(got, firsts);
    }

    // Print… asks in the print dialog, then prints every page to what was chosen there.
    void printAsksForThePrinterThenPrints_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("printed") << true;
        QTest::newRow("cancelled") << false;
    }
    void printAsksForThePrinterThenPrints()
    {
        QFETCH(bool, accept);
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        addContacts(data, 11);
        const QString pdf = out.filePath(accept ? "dialog.pdf" : "cancelled.pdf");
        bool itsPrinter = false;
        int maxPage = 0;
        onPreview([&](ReportPreviewWindow *w) {
            w->printer()->setOutputFormat(QPrinter::PdfFormat);
            w->printer()->setOutputFileName(pdf);
            // Set up before the trigger, because triggering opens the print dialog's own exec()
            // and blocks until it closes.
            onModal<QPrintDialog>([&](QPrintDialog *d) {
                // The dialog works on the preview's own printer, so the PDF output set above is
                // what an accepted dialog prints to.
                itsPrinter = d->printer() == w->printer();
                // Eleven contacts make three pages, which become the dialog's highest page.
                maxPage = d->maxPage();
                accept ? d->accept() : d->reject();
            });
            w->findChild<QAction *>("printAction")->trigger();
            w->reject();
        });
        previewReport(ReportKind::Linkman, data.linkmanQuery, nullptr);
        QVERIFY(itsPrinter);
        QCOMPARE(maxPage, 3);
        // A cancelled dialog writes no file at all.
        QCOMPARE(QFile::exists(pdf), accept);
        if (accept)
            QCOMPARE(pdfWords(pdf).size(), 3);
        QVERIFY(ui.ui.errors.isEmpty());
    }

    void aPrintThatCannotBeWrittenIsReported()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        addContacts(data, 3);
        // The folder does not exist, so the PDF cannot be created.
        const QString pdf = folder.file("no such folder/report.pdf");
        int printed = 0;
        onPreview([&](ReportPreviewWindow *w) {
            w->printer()->setOutputFormat(QPrinter::PdfFormat);
            w->printer()->setOutputFileName(pdf);
            printed = w->printTo(w->printer());
            w->reject();
        });
        previewReport(ReportKind::Linkman, data.linkmanQuery, nullptr);
        // The failure gives -1, and exactly one error reaches the user, naming the file.
        QCOMPARE(printed, -1);
        QCOMPARE(ui.ui.errors.size(), 1);
        QVERIFY2(ui.ui.errors.first().contains(pdf), qPrintable(ui.ui.errors.first()));
    }

    // A long print shows its progress, and Cancel there stops it without an error.
    void aLongPrintShowsProgressAndCanBeCancelled()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        // 10000 contacts at five per page make 2000 pages, which is the progress dialog's maximum.
        addContacts(data, 10000);
        const QString pdf = out.filePath("cancelled-long.pdf");
        int printed = 0, progressMaximum = 0, progressAt = 0;
        onPreview([&](ReportPreviewWindow *w) {
            w->printer()->setOutputFormat(QPrinter::PdfFormat);
            w->printer()->setOutputFileName(pdf);
            // The progress dialog is modal while printTo runs. It is cancelled the first time it
            // is seen on screen.
            onModal<QProgressDialog>([&](QProgressDialog *progress) {
                progressMaximum = progress->maximum();
                progressAt = progress->value();
                progress->cancel();
            });
            printed = w->printTo(w->printer());
            w->reject();
        });
        previewReport(ReportKind::Linkman, data.linkmanQuery, nullptr);
        QCOMPARE(progressMaximum, 2000);
        // A value strictly between 0 and 2000 shows the dialog appeared after some pages had
        // printed and before the last.
        QVERIFY2(progressAt > 0 && progressAt < 2000, qPrintable(QString::number(progressAt)));
        // A cancelled print also gives -1, but unlike a failed write it reports no error.
        QCOMPARE(printed, -1);
        // No half-written file is left behind.
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(ui.ui.errors.isEmpty());
    }

    // Rows the query loses or gains while the preview is open (a mailbox re-read) change
    // the pages shown; a page beyond the rows is never read.
    void rowsChangingUnderThePreviewChangeItsPages()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        addContacts(data, 11);
        int before = 0, after = 0, current = 0;
        QString ofLabel;
        QStringList shown;
        onPreview([&](ReportPreviewWindow *w) {
            before = w->view()->pageCount();
            // Moving to page 3 first means the shrink must also move the current page.
            w->view()->setCurrentPage(3);
            // 'Person1%' keeps Person1, Person10 and Person11, which is 3 rows and therefore one
            // page.
            data.linkmanQuery->requery("select * from linkman where name like ?", {QStringLiteral("Person1%")});
            // QTRY_COMPARE runs the event loop until the preview has reacted to the query's
            // change, or the wait times out.
            QTRY_COMPARE(w->view()->pageCount(), 1);
            // This paint follows the shrink, and it must not reach for page 3, which now has no
            // rows.
            w->view()->viewport()->repaint();
            after = w->view()->pageCount();
            current = w->view()->currentPage();
            ofLabel = w->findChild<QLabel *>("pageCountLabel")->text().trimmed();
            shown = pageTexts(w, 1);
            w->reject();
        });
        previewReport(ReportKind::Linkman, data.linkmanQuery, nullptr);
        QCOMPARE(before, 3);
        QCOMPARE(after, 1);
        // The current page is pulled back to 1, the only page left.
        QCOMPARE(current, 1);
        QCOMPARE(ofLabel, QStringLiteral("of 1"));
        QCOMPARE(shown.count("Name"), 3);
        QVERIFY(shown.contains("Person10") && !shown.contains("Person2"));
        QVERIFY(ui.ui.errors.isEmpty());
    }
};

// QTEST_MAIN creates the QApplication that the widgets and modal dialogs need.
QTEST_MAIN(TestReports)
#include "test_reports.moc"
