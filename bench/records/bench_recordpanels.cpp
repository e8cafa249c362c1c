// The record panels over 100,000 plans and 100,000 contacts: how long each user action
// holds the window (the action and the repaint that follows), and the memory the rows
// cost.
#include "benchutil.h"
#include "datamodule.h"
#include "datetexts.h"
#include "mainwindow.h"
#include "recordgridmodel.h"
#include "recordpanel.h"
#include "recordquery.h"
#include "testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdio>

using namespace qm;

int main(int argc, char **argv)
{
    // The QApplication has to exist before the main window or any other widget is made.
    QApplication app(argc, argv);
    // The generated dates are written as en_US short dates (9/2/2026).
    DateTexts::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    qmtest::TempProgramFolder folder;
    {
        Database db;
        db.open(folder.databasePath());
        qmbench::fillTables(db, {QStringLiteral("plan"), QStringLiteral("linkman")}, 100000);
    }
    const qint64 pid = QCoreApplication::applicationPid();
    MainWindow w;
    w.show();
    QCoreApplication::processEvents();
    // Taken after the empty window is painted but before DataModule is attached, so the growth
    // printed at the end is the cost of the data and its rows.
    const double before = qmbench::memoryMb(pid);
    DataModule data;
    w.attachData(&data);

    double slowest = 0;
    QString slowestName;
    // Each time covers the action, a synchronous repaint and the queued events, which is how long
    // the window stays held. Because the comparison is strictly greater, a tie keeps the earlier
    // action as the slowest.
    auto measure = [&](const char *name, const std::function<void()> &action) {
        QElapsedTimer t;
        t.start();
        action();
        w.repaint();
        QCoreApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("  %-34s %8.1f ms\n", name, ms);
        if (ms > slowest) {
            slowest = ms;
            slowestName = QString::fromLatin1(name);
        }
    };
    std::printf("Record panels over 100,000 rows each in plan and linkman\n");
    for (RecordKind kind : {RecordKind::Plan, RecordKind::Linkman}) {
        RecordPanel *panel = w.recordPanel(kind);
        std::printf(" %s\n", kind == RecordKind::Plan ? "plans" : "address book");
        measure("show the panel", [&] { w.showPanel(panel); });
        measure("search (a name)", [&] {
            // The name field has a different object name in each panel: "PlanName" for plans and
            // "Edit41" for the address book.
            panel->findChild<QLineEdit *>(kind == RecordKind::Plan ? "PlanName" : "Edit41")->setText("99999");
            panel->search();
        });
        // The plan panel alone gets this case, where the name is cleared and the search reads the
        // date of every row.
        if (kind == RecordKind::Plan) {
            measure("search (every row's date)", [&] {
                panel->findChild<QLineEdit *>("PlanName")->clear();
                panel->search(); // Make date is ticked: every date is read
            });
        }
        measure("list all", [&] { panel->showAll(); });
        measure("jump to the last row", [&] { panel->query()->last(); });
        // The sequence append, setText and post goes through the query, so saving the new row is
        // timed along with the repaint.
        measure("add a row", [&] {
            RecordQuery *q = panel->query();
            q->append();
            q->setText(QStringLiteral("NAME"), QStringLiteral("New one"));
            q->post();
        });
        measure("scroll back to the first row", [&] { panel->query()->first(); });
    }
    const double after = qmbench::memoryMb(pid);
    std::printf("  slowest action: %s, %.1f ms\n", qPrintable(slowestName), slowest);
    std::printf("  memory: %.1f MB before the rows, %.1f MB after, growth %.1f MB\n", before, after, after - before);
    return 0;
}
