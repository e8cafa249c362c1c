// The reports as the user prints them: the panels' "Print" shows the print preview over
// the rows the query holds; printing from the preview writes the PDF read back here.
#include "datamodule.h"
#include "datetexts.h"
#include "pdfwords.h"
#include "recordpanel.h"
#include "recordquery.h"
#include "reportpreview.h"
#include "reportprinting.h"
#include "testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace qm;
using namespace qmtest;

namespace {

struct Preview {
    QString title, name;
    bool maximised = false;
    int pages = 0;
    QList<PdfPage> printed;
};

// Runs act on the print preview once it is shown (its opener waits in exec()).
void onPreview(const std::function<void(QPrintPreviewDialog *)> &act)
{
    auto *timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [act, timer] {
        auto *d = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        timer->stop();
        timer->deleteLater();
        act(d);
    });
    timer->start();
}

// Runs open (which shows a modal preview), and when the preview is up prints it to a
// PDF through its own printer, reads what the preview held, and closes it.
Preview previewOf(const std::function<void()> &open, const QString &pdf)
{
    Preview seen;
    onPreview([&](QPrintPreviewDialog *d) {
        seen.title = d->windowTitle();
        seen.name = d->objectName();
        seen.maximised = d->windowState() & Qt::WindowMaximized;
        auto *widget = d->findChild<QPrintPreviewWidget *>();
        seen.pages = widget ? widget->pageCount() : -1;
        d->printer()->setOutputFormat(QPrinter::PdfFormat);
        d->printer()->setOutputFileName(pdf);
        if (widget)
            widget->print();
        d->reject();
    });
    open();
    seen.printed = pdfWords(pdf);
    return seen;
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT
    QTemporaryDir out;

private Q_SLOTS:
    void initTestCase()
    {
        DateTexts::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        setReportPreview(&previewReport); // linked in, in place of the print module
    }

    void memoSearchPrintsOnlyTheMemosFound()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        for (const char *t : {"Budget one", "Holiday", "Budget two", "Dentist"})
            data.ADOConnection1.exec("insert into workMemo(title, content, date) values(?, 'text', '2026-12-01')",
                {QString::fromLatin1(t)});
        RecordPanel panel(RecordKind::Memo);
        panel.setQuery(data.memoQuery);
        panel.show();
        panel.findChild<QLineEdit *>("Edit21")->setText("Budget");
        panel.search();
        QCOMPARE(data.memoQuery->recordCount(), 2);
        data.memoQuery->first();
        auto *print = panel.findChild<QPushButton *>(recordPanelTraits(RecordKind::Memo).buttons.print);
        QVERIFY(print->isEnabled());
        const Preview seen = previewOf([&] { print->click(); }, out.filePath("memo.pdf"));
        QCOMPARE(seen.title, QStringLiteral("Print memo"));
        QCOMPARE(seen.name, QStringLiteral("TmemoPrintFrm"));
        QVERIFY(seen.maximised);
        QCOMPARE(seen.pages, 2);
        QCOMPARE(seen.printed.size(), 2);
        QStringList all;
        for (const PdfPage &p : seen.printed)
            all << texts(p);
        QCOMPARE(all.count("Budget"), 2);
        QVERIFY(!all.contains("Holiday") && !all.contains("Dentist"));
        // The stored ISO date prints in the user's short date form.
        QVERIFY2(all.contains("12/1/2026"), qPrintable(all.join(' ')));
        // Printing walked the query: its last row is current.
        QCOMPARE(data.memoQuery->recNo(), 1);
        QVERIFY(ui.ui.errors.isEmpty());
    }

    void elevenContactsPreviewOnThreePages()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        for (int i = 1; i <= 11; ++i)
            data.ADOConnection1.exec("insert into linkman(name, tel) values(?, '555')", {QString("Person%1").arg(i)});
        RecordPanel panel(RecordKind::Linkman);
        panel.setQuery(data.linkmanQuery);
        panel.show();
        panel.showAll();
        data.linkmanQuery->moveTo(3);
        const Preview seen = previewOf([&] { panel.print(); }, out.filePath("contacts.pdf"));
        QCOMPARE(seen.title, QStringLiteral("Print linkman"));
        QCOMPARE(seen.pages, 3);
        QCOMPARE(seen.printed.size(), 3);
        QCOMPARE(texts(seen.printed[2]).count("Name"), 1);
        QVERIFY(texts(seen.printed[2]).contains("Person11"));
        QCOMPARE(data.linkmanQuery->recNo(), 10);
    }

    void longReportFillsInAfterTheFirstPagesAndPrintsInFull()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        data.ADOConnection1.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 48) "
                                 "insert into linkman(name) select 'Person' || i from n");
        data.linkmanQuery->reopen();
        int atFirst = 0, later = 0;
        onPreview([&](QPrintPreviewDialog *d) {
            auto *widget = d->findChild<QPrintPreviewWidget *>();
            atFirst = widget->pageCount();
            QTRY_COMPARE_WITH_TIMEOUT(widget->pageCount(), 10, 5000);
            later = widget->pageCount();
            d->printer()->setOutputFileName(out.filePath("long.pdf"));
            widget->print();
            d->reject();
        });
        previewReport(ReportKind::Linkman, data.linkmanQuery, nullptr);
        QVERIFY2(atFirst >= 1 && atFirst < 10, qPrintable(QString::number(atFirst)));
        QCOMPARE(later, 10);
        const QList<PdfPage> pages = pdfWords(out.filePath("long.pdf"));
        QCOMPARE(pages.size(), 10);
        QVERIFY(texts(pages[9]).contains("Person48"));
    }

    void emptyPanelPrintsOneBlankPage()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        RecordPanel panel(RecordKind::Plan);
        panel.setQuery(data.planQuery);
        const Preview seen = previewOf([&] { panel.print(); }, out.filePath("empty.pdf"));
        QCOMPARE(seen.title, QStringLiteral("Print plan"));
        QCOMPARE(seen.pages, 1);
        QCOMPARE(seen.printed.size(), 1);
        QVERIFY(seen.printed[0].isEmpty());
    }

    void mailReportPrintsTheListedMailboxOnly()
    {
        TempProgramFolder folder;
        ScopedUi ui;
        DataModule data;
        auto mail = [&](const char *subject, const char *kind) {
            data.ADOConnection1.exec(
                "insert into mail(\"from\", cc, subject, content, date, kind) values("
                "'ann@example.org', 'bob@example.org', ?, 'Hello there', '2026-12-02 09:30:00', ?)",
                {QString::fromLatin1(subject), QString::fromLatin1(kind)});
        };
        mail("Received", "0");
        mail("SentOne", "1");
        mail("SentTwo", "1");
        data.mailQuery->requery("select * from mail where kind='1'");
        const Preview seen
            = previewOf([&] { previewReport(ReportKind::Mail, data.mailQuery, nullptr); }, out.filePath("mail.pdf"));
        QCOMPARE(seen.title, QStringLiteral("Print mails"));
        QCOMPARE(seen.printed.size(), 2);
        QStringList all;
        for (const PdfPage &p : seen.printed)
            all << texts(p);
        QVERIFY(all.contains("SentOne") && all.contains("SentTwo"));
        QVERIFY(!all.contains("Received"));
        QCOMPARE(all.count("ann@example.org"), 2);
        QVERIFY(all.contains("bob@example.org") && all.contains("Hello"));
        QVERIFY(!all.contains("To"));
    }

    void printerCarriesTheTitleAndHonoursAPageRange()
    {
        TempProgramFolder folder;
        DataModule data;
        for (int i = 1; i <= 4; ++i)
            data.ADOConnection1.exec("insert into plan(name) values(?)", {QString("Plan%1").arg(i)});
        data.planQuery->reopen();
        QPrinter printer(QPrinter::HighResolution);
        prepareReportPrinter(printer, ReportKind::Plan);
        QCOMPARE(printer.docName(), QStringLiteral("Print plan"));
        printer.setOutputFileName(out.filePath("range.pdf"));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        QCOMPARE(printReport(ReportKind::Plan, data.planQuery, &printer), 4);
        const QList<PdfPage> pages = pdfWords(out.filePath("range.pdf"));
        QCOMPARE(pages.size(), 2);
        QCOMPARE(texts(pages[0]).first(), QStringLiteral("Plan2"));
        QCOMPARE(texts(pages[1]).first(), QStringLiteral("Plan3"));
    }
};

QTEST_MAIN(TestReports)
#include "test_reports.moc"
