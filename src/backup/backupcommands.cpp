#include "backupcommands.h"
#include "databasecopy.h"
#include "datamodule.h"
#include "error.h"
#include "longtasks.h"
#include "ui.h"

#include <QDir>

namespace qm {

QString busyReason()
{
    const QString run = LongTasks::current();
    if (run.isEmpty())
        return {};
    return run + QStringLiteral(" Please try again when it has finished.");
}

void backupCommand(DataModule *data)
{
    if (const QString busy = busyReason(); !busy.isEmpty()) {
        showMessage(busy);
        return;
    }
    const QString path = Ui::instance().saveFileName(QStringLiteral("Data Backup"), QDir::homePath(), QString());
    if (path.isEmpty())
        return;
    if (guarded([&] { backupDatabase(data->ADOConnection1.handle(), path); }))
        showMessage(QStringLiteral("Data backup completed!"));
}

void restoreCommand(DataModule *data)
{
    if (const QString busy = busyReason(); !busy.isEmpty()) {
        showMessage(busy);
        return;
    }
    const QString path = Ui::instance().openFileName(QStringLiteral("Data Restore"), QDir::homePath(), QString());
    if (path.isEmpty())
        return;
    sqlite3 *db = data->ADOConnection1.handle();
    if (const QString problem = restoreProblem(path, db); !problem.isEmpty()) {
        showMessage(problem + QStringLiteral(" The database was not changed."));
        return;
    }
    // The queries let go of the old rows (pending edits are dropped) before the swap.
    for (RecordQuery *q : data->queries())
        q->close();
    const bool restored = guarded([&] { restoreDatabase(db, path); });
    // Reopened in either case: on the restored data, or on the old data after a failure.
    const bool reopened = guarded([&] { data->databaseReplaced(); });
    if (restored && reopened)
        showMessage(QStringLiteral("Data resotre successfully!"));
}

} // namespace qm
