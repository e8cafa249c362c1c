#include "backupcommands.h"
#include "clock.h"
#include "databasecopy.h"
#include "datamodule.h"
#include "datetexts.h"
#include "error.h"
#include "longtasks.h"
#include "ui.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QProgressDialog>
#include <QPromise>
#include <QtConcurrent>
#include <atomic>
#include <memory>

namespace qm {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("qm", text); }

// A run on the worker: its outcome (an empty text, or why it failed) and
// whether the user stopped it. Shared, as the run may outlive its window.
struct Run {
    QString failure;
    std::atomic<bool> stop{false};
};

// Runs work on a worker thread; its progress (0 to 100) goes through the
// future.
QFuture<void> runCopy(std::shared_ptr<Run> run, std::function<void(const CopyProgress &)> work)
{
    return QtConcurrent::run([run, work = std::move(work)](QPromise<void> &promise) {
        promise.setProgressRange(0, 100);
        const CopyProgress progress = [&promise, &run](int done, int total) {
            promise.setProgressValue(total > 0 ? int(qint64(done) * 100 / total) : 0);
            return !run->stop;
        };
        try {
            work(progress);
        } catch (const Error &e) {
            run->failure = e.message();
        }
    });
}

// A progress window over a run: Cancel asks the run to stop. A range of 0 to 0
// shows that the run is busy without saying how far it is.
QProgressDialog *progressWindow(const QString &label, int maximum, QFutureWatcher<void> *watcher,
    const std::shared_ptr<Run> &run, QWidget *parent)
{
    auto *dialog = new QProgressDialog(label, tr("Cancel"), 0, maximum, parent);
    dialog->setWindowTitle(kAppTitle);
    dialog->setMinimumDuration(300);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    if (maximum > 0)
        QObject::connect(watcher, &QFutureWatcher<void>::progressValueChanged, dialog, &QProgressDialog::setValue);
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [run] { run->stop = true; });
    return dialog;
}

bool backupRunning = false;

// Runs work off the window's thread behind a modal progress window and waits
// for it, while the window goes on repainting. Returns why it failed, or an
// empty text.
QString waitFor(const QString &label, int maximum, std::function<void(const CopyProgress &)> work)
{
    auto run = std::make_shared<Run>();
    QFutureWatcher<void> watcher;
    QProgressDialog *dialog = progressWindow(label, maximum, &watcher, run, QApplication::activeWindow());
    dialog->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(runCopy(run, std::move(work)));
    if (!watcher.isFinished())
        loop.exec();
    watcher.waitForFinished();
    delete dialog;
    if (run->failure.isEmpty() && run->stop)
        return tr("It was cancelled.");
    return run->failure;
}

QString countLines(const QList<RecordCount> &backup, const QList<RecordCount> &now)
{
    QStringList lines;
    for (qsizetype i = 0; i < backup.size() && i < now.size(); ++i)
        lines << tr("%1: %2 (now %3)").arg(backup[i].what).arg(backup[i].rows).arg(now[i].rows);
    return lines.join(QLatin1Char('\n'));
}

struct Checked {
    QString problem;
    QList<RecordCount> backup, now;
};

// Checks the chosen file and counts what it holds beside the open database, off
// the window's thread: an integrity check of a large file takes a while.
Checked checkBackup(const QString &path, const QString &live)
{
    Checked c;
    const QString outcome = waitFor(tr("Checking %1...").arg(QFileInfo(path).fileName()), 0, [&](const CopyProgress &) {
        c.problem = restoreProblem(path, live);
        if (c.problem.isEmpty()) {
            c.backup = recordCounts(path);
            c.now = recordCounts(live);
        }
    });
    if (!outcome.isEmpty() && c.problem.isEmpty())
        c.problem = outcome;
    return c;
}

bool confirmRestore(const QString &path, const Checked &c)
{
    const QFileInfo file(path);
    const QString text
        = tr("Restore the data from %1, a backup of %2?\n\n"
             "Everything Quillmate holds now is replaced by what the backup "
             "holds:\n%3\n\n"
             "A safety copy of the data as it is now is kept in the data folder "
             "first.")
              .arg(file.fileName(), DateTexts::showDateTime(file.lastModified()), countLines(c.backup, c.now));
    return Ui::instance().confirm(tr("Data Restore"), text);
}

// Makes the safety copy, then puts the backup's content in place, on a worker.
QString replaceDatabase(const QString &live, const QString &path, QString *safety)
{
    const QDateTime at = Clock::now();
    return waitFor(tr("Restoring the data from %1...").arg(QFileInfo(path).fileName()), 100,
        [&](const CopyProgress &progress) {
            const CopyProgress firstHalf = [&](int done, int total) { return progress(done, 2 * total); };
            *safety = makeSafetyCopy(live, at, firstHalf);
            const CopyProgress secondHalf = [&](int done, int total) { return progress(total + done, 2 * total); };
            restoreDatabase(live, path, secondHalf);
            // Opening the file brings it up to date (our own tables, older date texts)
            // here rather than on the window's thread.
            Database opened;
            opened.open(live);
        });
}

} // namespace

QString busyReason()
{
    if (backupRunning)
        return tr("A data backup is being made. Please try again when it has finished.");
    const QString run = LongTasks::current();
    if (run.isEmpty())
        return {};
    return run + tr(" Please try again when it has finished.");
}

void backupCommand(DataModule *data)
{
    if (const QString busy = busyReason(); !busy.isEmpty()) {
        showMessage(busy);
        return;
    }
    const QString path = Ui::instance().saveFileName(tr("Data Backup"), QDir::homePath(), QString());
    if (path.isEmpty())
        return;
    // The copy runs beside the window through a connection of its own: the user
    // goes on working meanwhile, and the outcome is shown when it is done.
    const QString live = QFileInfo(data->database.path()).absoluteFilePath();
    auto run = std::make_shared<Run>();
    auto *watcher = new QFutureWatcher<void>(qApp);
    QPointer<QProgressDialog> dialog = progressWindow(tr("Backing up the data..."), 100, watcher, run, nullptr);
    backupRunning = true;
    QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, [watcher, dialog, run] {
        backupRunning = false;
        delete dialog.data();
        watcher->deleteLater();
        if (!run->failure.isEmpty())
            showError(run->failure);
        else
            showMessage(tr("Data backup completed!"));
    });
    // Quitting stops the copy; its part file is removed.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, watcher, [run] { run->stop = true; });
    watcher->setFuture(
        runCopy(run, [live, path](const CopyProgress &progress) { backupDatabase(live, path, progress); }));
}

void restoreCommand(DataModule *data)
{
    if (const QString busy = busyReason(); !busy.isEmpty()) {
        showMessage(busy);
        return;
    }
    const QString path = Ui::instance().openFileName(tr("Data Restore"), QDir::homePath(), QString());
    if (path.isEmpty())
        return;
    const QString live = QFileInfo(data->database.path()).absoluteFilePath();
    const Checked checked = checkBackup(path, live);
    if (!checked.problem.isEmpty()) {
        showMessage(checked.problem + tr(" The database was not changed."));
        return;
    }
    if (!confirmRestore(path, checked))
        return;
    LongTasks task(tr("The data is being restored."));
    // The queries let go of the old rows (pending edits are dropped) before the
    // swap, and nothing uses the connection until the content is in place.
    for (RecordQuery *q : data->queries())
        q->close();
    data->setBeingReplaced(true);
    QString safety;
    const QString outcome = replaceDatabase(live, path, &safety);
    data->setBeingReplaced(false);
    if (!outcome.isEmpty())
        showError(outcome);
    // Reopened in either case: on the restored data, or on the old data after a
    // failure.
    const bool reopened = guarded([&] { data->databaseReplaced(outcome.isEmpty()); });
    if (outcome.isEmpty() && reopened)
        showMessage(tr("Data resotre successfully!\n")
            + tr("The data as it was before is kept in %1.").arg(QDir::toNativeSeparators(safety)));
}

} // namespace qm
