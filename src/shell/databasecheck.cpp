/*
 * Checks the database file once, on a low-priority thread that this object owns, and reports
 * done() on this object's thread.
 */
#include "databasecheck.h"

#include "database.h"
#include "error.h"
#include "storagefault.h"

#include <QThread>

namespace qm {

DatabaseCheck::~DatabaseCheck()
{
    if (worker_)
        worker_->wait();
}

void DatabaseCheck::start(const QString &databasePath, bool rewriteDates)
{
    // worker_ is never reset, so a second start does nothing, even after the first check is done.
    if (worker_)
        return;
    // The destructor waits for the worker, so this outlives it.
    worker_ = QThread::create([this, databasePath, rewriteDates] {
        QString problem;
        if (rewriteDates) {
            try {
                Database db;
                db.open(databasePath); // rewrites as it opens
            } catch (const Error &e) {
                problem = e.message();
            }
        }
        // When the rewrite failed, its error is reported and the quick check is skipped.
        if (problem.isEmpty())
            problem = quickCheckDatabase(databasePath);
        // Queued, so done() is emitted on this object's thread, not on the worker's.
        QMetaObject::invokeMethod(
            this, [this, problem] { Q_EMIT done(problem); }, Qt::QueuedConnection);
    });
    worker_->setParent(this);
    worker_->start(QThread::LowPriority);
}

} // namespace qm
