#include "databasecheck.h"

#include "storagefault.h"

#include <QThread>

namespace qm {

DatabaseCheck::~DatabaseCheck()
{
    if (worker_)
        worker_->wait();
}

void DatabaseCheck::start(const QString &databasePath)
{
    if (worker_)
        return;
    // The destructor waits for the worker, so this outlives it.
    worker_ = QThread::create([this, databasePath] {
        const QString problem = quickCheckDatabase(databasePath);
        QMetaObject::invokeMethod(
            this, [this, problem] { Q_EMIT done(problem); }, Qt::QueuedConnection);
    });
    worker_->setParent(this);
    worker_->start(QThread::LowPriority);
}

} // namespace qm
