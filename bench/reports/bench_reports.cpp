// What the user waits for with reports, backup and restore, measured as the window sees
// it: the longest time the window's thread did not answer (its stall) beside the anchor of
// 100 ms, and the times until the work was done.
//  - the contact report over 10,000 contacts (2,000 pages): from Print until the preview
//    shows its first page, browsing it, and printing the whole report from it to PDF;
//  - the memo report over 215,000 memos: its first page and browsing;
//  - "Data Backup" and "Data Restore" of a 150 MB database through the menu's commands,
//    and the online backup beside the sqlite3 shell's ".backup".
#include "backupcommands.h"
#include "benchutil.h"
#include "databasecopy.h"
#include "datamodule.h"
#include "recordquery.h"
#include "reportpageview.h"
#include "reportpreviewwindow.h"
#include "reportprinting.h"
#include "testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <cstdio>

using namespace qm;

namespace {

constexpr double kStallAnchorMs = 100;

// The longest gap between two turns of the window's event loop while it runs.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = clock_.nsecsElapsed() / 1e6;
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    // Counts the time since the last turn too: a stall that is still going on.
    double stop()
    {
        longest_ = std::max(longest_, clock_.nsecsElapsed() / 1e6 - last_);
        timer_.stop();
        return longest_;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0, longest_ = 0;
};

void printStall(const char *what, double ms)
{
    std::printf("  %-40s %8.0f ms   (anchor %.0f ms: %s)\n", what, ms, kStallAnchorMs,
        ms <= kStallAnchorMs ? "within" : "OVER");
}

void press(QWidget *widget, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Print until the preview shows its first page, then the user browses it (to the last
// page, back a few, zoom, fit the page) and prints it; each step is a turn of the window's
// event loop, so the meter sees what each one costs the window.
void benchPreview(const qmtest::TempProgramFolder &folder, ReportKind kind, RecordQuery *query, bool print)
{
    StallMeter meter;
    QElapsedTimer t;
    double firstPage = 0, openStall = 0, browseStall = 0, printed = 0, printingStall = 0;
    int pages = 0, printedPages = 0, step = 0;
    auto *poll = new QTimer;
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto *w = qobject_cast<ReportPreviewWindow *>(QApplication::activeModalWidget());
        if (!w || !w->windowHandle() || !w->windowHandle()->isExposed())
            return;
        ReportPageView *view = w->view();
        switch (step++) {
        case 0:
            if (!view->keptPages().contains(1)) {
                --step; // not painted yet
                return;
            }
            firstPage = t.nsecsElapsed() / 1e6;
            openStall = meter.stop();
            pages = view->pageCount();
            meter.start();
            return;
        case 1:
            return press(view, Qt::Key_End);
        case 2:
            return press(view, Qt::Key_PageUp);
        case 3:
            return press(view, Qt::Key_PageUp);
        case 4:
            return view->zoomIn();
        case 5:
            return view->setFit(ReportPageView::Fit::Page);
        case 6:
            return press(view, Qt::Key_Home);
        case 7:
            browseStall = meter.stop();
            return;
        default:
            poll->stop();
            if (!print)
                return w->reject();
            w->printer()->setOutputFormat(QPrinter::PdfFormat);
            w->printer()->setOutputFileName(folder.file(QStringLiteral("preview.pdf")));
            meter.start();
            t.restart();
            printedPages = w->printTo(w->printer());
            printed = t.nsecsElapsed() / 1e6;
            printingStall = meter.stop();
            w->reject();
        }
    });
    poll->start();
    meter.start();
    t.start();
    previewReport(kind, query, nullptr);
    delete poll;
    std::printf("  preview: first page shown after          %8.0f ms (%d pages in all)\n", firstPage, pages);
    printStall("preview: longest stall until then", openStall);
    printStall("browsing: End, PgUp x2, zoom, fit, Home", browseStall);
    if (!print)
        return;
    std::printf("  printed from it to PDF                   %8.0f ms (%d pages)\n", printed, printedPages);
    printStall("printing: longest stall (with progress)", printingStall);
    // Where the time goes: reading the rows (on the window's thread, where the query
    // lives) and writing the whole report without a preview.
    t.restart();
    ReportRows rows = queryRows(query);
    int read = 0;
    for (rows.first(); !rows.atEnd(); rows.next())
        for (const char *c : {"NAME", "TEL", "ADDR", "COMPANY", "EMAIL", "QQ", "FAX", "KIND"})
            read += int(rows.text(QString::fromLatin1(c)).size()) > 0;
    std::printf("  reading the rows alone                   %8.0f ms (%d texts)\n", t.nsecsElapsed() / 1e6, read);
    t.restart();
    pages = writeReportPdf(kind, query, folder.file(QStringLiteral("direct.pdf")));
    std::printf("  PDF without preview                      %8.0f ms (%d pages, %.1f MB)\n", t.nsecsElapsed() / 1e6,
        pages, QFileInfo(folder.file(QStringLiteral("direct.pdf"))).size() / 1e6);
}

void fillMemos(const QString &path, int rows)
{
    Database db;
    db.open(path);
    db.exec(QStringLiteral("begin"));
    db.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                           "insert into workMemo(title, content) select 'Memo ' || i, 'A memo of ordinary "
                           "length, written on an ordinary day, number ' || i || '. ' || hex(randomblob(250)) "
                           "from n")
                .arg(rows));
    db.exec(QStringLiteral("commit"));
    db.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
}

// Runs a menu command and measures the window's longest stall until its outcome is shown.
double commandStall(qm::RecordingUi &ui, const std::function<void()> &command, double *doneMs)
{
    StallMeter meter;
    QElapsedTimer t;
    ui.clear();
    meter.start();
    t.start();
    command();
    while (ui.messages.isEmpty() && ui.errors.isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    *doneMs = t.nsecsElapsed() / 1e6;
    const double stall = meter.stop();
    if (!ui.errors.isEmpty())
        std::printf("  error: %s\n", qPrintable(ui.errors.first()));
    return stall;
}

void benchBackupAndRestore(DataModule &data, const qmtest::TempProgramFolder &folder, qm::RecordingUi &ui)
{
    std::printf("Backup and restore of a %.0f MB database\n", QFileInfo(folder.databasePath()).size() / 1e6);
    double done = 0;
    const QString copy = folder.file(QStringLiteral("menu.db"));
    ui.fileAnswers << copy;
    const double backupStall = commandStall(
        ui, [&] { backupCommand(&data); }, &done);
    std::printf("  Data Backup: done after                  %8.0f ms\n", done);
    printStall("Data Backup: longest stall of the window", backupStall);
    ui.fileAnswers << copy;
    ui.answer = true;
    const double restoreStall = commandStall(
        ui, [&] { restoreCommand(&data); }, &done);
    std::printf("  Data Restore (check, safety copy, copy)  %8.0f ms\n", done);
    printStall("Data Restore: longest stall of the window", restoreStall);

    std::vector<double> ours, shell;
    QElapsedTimer t;
    for (int i = 0; i < 3; ++i) {
        QFile::remove(folder.file(QStringLiteral("ours.db")));
        t.restart();
        backupDatabase(data.database.handle(), folder.file(QStringLiteral("ours.db")));
        ours.push_back(t.nsecsElapsed() / 1e6);
        QFile::remove(folder.file(QStringLiteral("shell.db")));
        t.restart();
        QProcess::execute(QStringLiteral("sqlite3"),
            {folder.databasePath(), QStringLiteral(".backup '%1'").arg(folder.file(QStringLiteral("shell.db")))});
        shell.push_back(t.nsecsElapsed() / 1e6);
    }
    const double o = qmbench::median(ours), s = qmbench::median(shell);
    std::printf("  online backup in steps (median of 3)     %8.0f ms\n", o);
    std::printf("  anchor: sqlite3 .backup (median of 3)    %8.0f ms   (ratio %.2f)\n", s, o / s);
}

// One page that holds a long memo (a pasted document of 200 KB): the preview lays it out
// on the window's thread when it comes into view.
void benchLongMemoPage()
{
    const QString content = QStringLiteral("A sentence of a long pasted document, of ordinary words. ").repeated(3500);
    ReportRows rows;
    auto row = std::make_shared<int>(0);
    rows.first = [row] { *row = 0; };
    rows.atEnd = [row] { return *row > 0; };
    rows.next = [row] { ++*row; };
    rows.text = [&content](const QString &c) { return c == QLatin1String("CONTENT") ? content : c; };
    QImage metrics(1, 1, QImage::Format_Mono);
    metrics.setDotsPerMeterX(qRound(1200 / 0.0254));
    metrics.setDotsPerMeterY(qRound(1200 / 0.0254));
    QElapsedTimer t;
    t.start();
    const LaidOutReport page = layOutReport(reportLayout(ReportKind::Memo), rows, &metrics);
    std::printf("A page with a memo of %lld KB\n", static_cast<long long>(content.size() / 1000));
    printStall("laying it out (on the window's thread)", t.nsecsElapsed() / 1e6);
    std::printf("  (%lld lines fit on it)\n", static_cast<long long>(page.pages.value(0).texts.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qmtest::TempProgramFolder folder;
    qmtest::ScopedUi ui;
    {
        Database db;
        db.open(folder.databasePath());
        qmbench::fillTables(db, {QStringLiteral("linkman")}, 10000);
    }
    fillMemos(folder.databasePath(), 215000); // about 150 MB with the contacts
    DataModule data;
    std::printf("Contact report over 10,000 contacts\n");
    benchPreview(folder, ReportKind::Linkman, data.linkmanQuery, true);
    std::printf("Memo report over all 215,000 memos (a page each)\n");
    benchPreview(folder, ReportKind::Memo, data.memoQuery, false);
    benchLongMemoPage();
    benchBackupAndRestore(data, folder, ui.ui);
    return 0;
}
