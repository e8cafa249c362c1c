// Opening "select * from plan" over 100,000 rows and posting 1,000 edits through
// RecordQuery, beside the sqlite3 shell running the same select into /dev/null.
#include "benchutil.h"
#include "database.h"
#include "recordquery.h"
#include "testsupport.h"

#include <QApplication>
#include <QProcess>
#include <cstdio>

// Builds a temporary database of 100,000 plan rows, times seven runs of opening the select,
// reading every value and running the sqlite3 shell, then times three runs of 1,000 posts, and
// prints medians.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qmtest::TempProgramFolder folder;
    qm::Database db;
    db.open(folder.databasePath());
    qmbench::fillTables(db, {QStringLiteral("plan")}, 100000);
    const int runs = 7;

    std::vector<double> openMs, scanMs, shellMs, postMs;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        // A new query each run, so the open time includes making it; it is destroyed at the end of
        // the iteration.
        qm::RecordQuery q(&db, QStringLiteral("planQuery"));
        q.requery(QStringLiteral("select * from plan"));
        // Nanoseconds divided by 1e6 give fractional milliseconds, e.g. 2,500,000 ns gives 2.5 ms.
        openMs.push_back(t.nsecsElapsed() / 1e6);
        // Reading every value of every row, as a full scroll through the grid would.
        t.restart();
        // The summed lengths only give the reads a result to feed; the total is never printed.
        qint64 chars = 0;
        for (int row = 0; row < q.recordCount(); ++row)
            for (int c = 0; c < q.fieldCount(); ++c)
                chars += q.displayAt(row, c).size();
        scanMs.push_back(t.nsecsElapsed() / 1e6);
        Q_UNUSED(chars);

        QProcess shell;
        shell.setStandardOutputFile(QStringLiteral("/dev/null"));
        t.restart();
        // The shell's time includes starting the process, and its output goes nowhere, so no
        // terminal slows it.
        shell.start(QStringLiteral("sqlite3"), {folder.databasePath(), QStringLiteral("select * from plan")});
        // A timeout of -1 waits however long the shell takes.
        shell.waitForFinished(-1);
        shellMs.push_back(t.nsecsElapsed() / 1e6);
    }
    for (int r = 0; r < 3; ++r) {
        qm::RecordQuery q(&db, QStringLiteral("planQuery"));
        q.requery(QStringLiteral("select * from plan"));
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 1000; ++i) {
            // Row i*97 spreads the edits over the table: i = 999 reaches row 96,903, still below
            // 100,000.
            q.moveTo(i * 97);
            q.edit();
            // Run and index make each text new, e.g. "Edited 2 999".
            q.setText(QStringLiteral("NAME"), QStringLiteral("Edited %1 %2").arg(r).arg(i));
            q.post();
        }
        postMs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("RecordQuery over 100,000 plan rows (median of %d runs)\n", runs);
    std::printf("  open \"select * from plan\":          %8.1f ms\n", qmbench::median(openMs));
    std::printf("  read every value of every row:     %8.1f ms\n", qmbench::median(scanMs));
    // Sum of the two medians, not the median of per-run sums.
    std::printf("  open + read every value:           %8.1f ms\n", qmbench::median(openMs) + qmbench::median(scanMs));
    std::printf("  sqlite3 shell, same select > null: %8.1f ms\n", qmbench::median(shellMs));
    std::printf("  ratio open / shell:                %8.2f\n", qmbench::median(openMs) / qmbench::median(shellMs));
    std::printf("  ratio open+read / shell:           %8.2f\n",
        (qmbench::median(openMs) + qmbench::median(scanMs)) / qmbench::median(shellMs));
    // Per-post time is the median over 1,000, e.g. 450 ms gives 0.45 ms.
    std::printf("  post 1,000 edits (each durable):   %8.1f ms (%.2f ms per post)\n", qmbench::median(postMs),
        qmbench::median(postMs) / 1000);
    return 0;
}
