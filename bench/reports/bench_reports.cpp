// The contact report over 10,000 contacts (2,000 pages): time until the print preview
// shows its first page, and until the whole report is printed to PDF; then a backup of a
// 200 MB database beside the sqlite3 shell's ".backup".
#include "benchutil.h"
#include "databasecopy.h"
#include "datamodule.h"
#include "recordquery.h"
#include "reportprinting.h"
#include "testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <cstdio>

using namespace qm;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qmtest::TempProgramFolder folder;
    {
        Database db;
        db.open(folder.databasePath());
        qmbench::fillTables(db, {QStringLiteral("linkman")}, 10000);
    }
    DataModule data;
    std::printf("Contact report over 10,000 contacts\n");

    QElapsedTimer t;
    double firstPage = 0, allPages = 0, printed = 0;
    int shownFirst = 0, pages = 0;
    auto *poll = new QTimer;
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        auto *widget = d->findChild<QPrintPreviewWidget *>();
        if (firstPage == 0) {
            d->repaint();
            firstPage = t.nsecsElapsed() / 1e6;
            shownFirst = widget->pageCount();
        }
        if (widget->pageCount() < 2000)
            return;
        poll->stop();
        d->repaint();
        allPages = t.nsecsElapsed() / 1e6;
        pages = widget->pageCount();
        d->printer()->setOutputFileName(folder.file(QStringLiteral("preview.pdf")));
        widget->print();
        printed = t.nsecsElapsed() / 1e6;
        d->reject();
    });
    poll->start();
    t.start();
    previewReport(ReportKind::Linkman, data.linkmanQuery, nullptr);
    std::printf("  preview: first page shown        %8.0f ms (%d pages in at first)\n", firstPage, shownFirst);
    std::printf("  preview: all pages in            %8.0f ms (%d pages)\n", allPages, pages);
    std::printf("  then printed from it to PDF      %8.0f ms in all\n", printed);
    t.restart();
    pages = writeReportPdf(ReportKind::Linkman, data.linkmanQuery, folder.file(QStringLiteral("direct.pdf")));
    std::printf("  PDF without preview              %8.0f ms (%d pages, %.1f MB)\n", t.nsecsElapsed() / 1e6, pages,
        QFileInfo(folder.file(QStringLiteral("direct.pdf"))).size() / 1e6);

    // Backup of a 200 MB database.
    {
        Database db;
        db.open(folder.databasePath());
        db.exec(QStringLiteral("begin"));
        db.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 190000) "
                               "insert into workMemo(title, content) select 'Memo ' || i, randomblob(500) || "
                               "hex(randomblob(250)) from n"));
        db.exec(QStringLiteral("commit"));
        db.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
    }
    std::printf("Backup of a %.0f MB database\n", QFileInfo(folder.databasePath()).size() / 1e6);
    std::vector<double> ours, shell;
    for (int i = 0; i < 3; ++i) {
        QFile::remove(folder.file(QStringLiteral("ours.db")));
        t.restart();
        backupDatabase(data.ADOConnection1.handle(), folder.file(QStringLiteral("ours.db")));
        ours.push_back(t.nsecsElapsed() / 1e6);
        QFile::remove(folder.file(QStringLiteral("shell.db")));
        t.restart();
        QProcess::execute(QStringLiteral("sqlite3"),
            {folder.databasePath(), QStringLiteral(".backup '%1'").arg(folder.file(QStringLiteral("shell.db")))});
        shell.push_back(t.nsecsElapsed() / 1e6);
    }
    const double o = qmbench::median(ours), s = qmbench::median(shell);
    std::printf("  Data Backup (median of 3)        %8.0f ms\n", o);
    std::printf("  sqlite3 .backup (median of 3)    %8.0f ms\n", s);
    std::printf("  ratio                            %8.2f\n", o / s);
    return 0;
}
