/*
 * Runs searches and index builds on two worker threads. A search bumps generation_ and queues
 * runQuery on queryContext_, which lives in queryThread_. That thread keeps one connection,
 * reopened after databaseReplaced, and drops a query once generation_ moves on. Results are posted
 * back to the service's thread and emitted only while still the newest. Each build gets its own
 * thread, and requests made during a build collapse into one follow-up run.
 */
#include "searchservice.h"
#include "database.h"
#include "error.h"
#include "logging.h"
#include "searchindex.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace qm {

SearchService::SearchService(const QString &databasePath, QObject *parent) : QObject(parent), path_(databasePath)
{
    qRegisterMetaType<qm::SearchOutcome>("qm::SearchOutcome");
    queryContext_ = new QObject;
    queryContext_->moveToThread(&queryThread_);
    // The context is deleted on the query thread once that thread stops, so the destructor never
    // deletes it itself.
    connect(&queryThread_, &QThread::finished, queryContext_, &QObject::deleteLater);
    queryThread_.start();
    // A save set a damaged index aside: build it anew.
    asideHandler_
        = addSearchIndexAsideHandler([this, path = QFileInfo(databasePath).absoluteFilePath()](const QString &aside) {
              if (aside == path)
                  QMetaObject::invokeMethod(
                      this, [this] { buildIfNeeded(true); }, Qt::QueuedConnection);
          });
}

SearchService::~SearchService()
{
    removeSearchIndexAsideHandler(asideHandler_);
    // Bumping the generation makes a running runSearch's cancel check true, and stopBuild_ ends a
    // build at its next callback, so the waits below return soon.
    ++generation_;
    stopBuild_ = true;
    queryThread_.quit();
    queryThread_.wait();
    // Closed only after the query thread has stopped, since that thread is the only user of
    // queryDb_.
    closeQueryDb();
    if (buildThread_) {
        buildThread_->wait();
        delete buildThread_;
    }
}

void SearchService::search(const QString &text)
{
    const quint64 generation = ++generation_;
    QMetaObject::invokeMethod(
        queryContext_, [this, text, generation] { runQuery(text, generation); }, Qt::QueuedConnection);
}

void SearchService::closeQueryDb()
{
    sqlite3_close(queryDb_);
    queryDb_ = nullptr;
}

void SearchService::runQuery(const QString &text, quint64 generation)
{
    if (generation != generation_)
        return; // a newer search is queued
    // exchange clears the flag as it reads it, so one databaseReplaced causes exactly one reopen.
    if (reopen_.exchange(false))
        closeQueryDb();
    // When the database cannot be opened, nothing is emitted and the next search tries again.
    if (!queryDb_ && !(queryDb_ = openSearchConnection(path_)))
        return;
    const SearchOutcome outcome
        = runSearch(queryDb_, text, 8, [this, generation] { return generation != generation_; });
    if (outcome.interrupted)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, text, outcome, generation] {
            // A damaged index asks for a forced build even when these results are stale and will
            // not be emitted.
            if (outcome.damaged && !isBuilding())
                buildIfNeeded(true);
            if (generation == generation_)
                Q_EMIT resultsReady(text, outcome);
        },
        Qt::QueuedConnection);
}

void SearchService::databaseReplaced()
{
    reopen_ = true;
    buildIfNeeded();
}

void SearchService::buildIfNeeded(bool force)
{
    if (buildThread_) {
        // Mail may have arrived after the running build read it: look once more after it.
        again_ = true;
        againForced_ = againForced_ || force;
        return;
    }
    buildThread_ = QThread::create([this, force] {
        QString error;
        try {
            Database db;
            db.open(path_, Database::DateRewrite::Later);
            // False means nothing was built or indexed, and then no buildFinished is sent.
            if (!buildOrCatchUp(db, force))
                return;
        } catch (const Error &e) {
            error = e.message();
            qCWarning(lcSearch) << "The search index could not be built:" << error;
        }
        QMetaObject::invokeMethod(this, [this, error] { Q_EMIT buildFinished(error); });
    });
    connect(buildThread_, &QThread::finished, this, [this] {
        buildThread_->deleteLater();
        buildThread_ = nullptr;
        // Runs once more for everything asked during the build, forced if any of those requests
        // was forced.
        if (std::exchange(again_, false))
            buildIfNeeded(std::exchange(againForced_, false));
    });
    buildThread_->start(QThread::LowPriority);
}

bool SearchService::buildOrCatchUp(Database &db, bool force)
{
    // Damage found at start is mended before a save meets it.
    const bool build = force || !searchIndexIsCurrent(db) || !searchIndexLooksWhole(db);
    if (build) {
        qCInfo(lcSearch) << "Building the search index";
        rebuildSearchIndex(db, [this](int done, int total) {
            if (stopBuild_)
                throw Error(QStringLiteral("stopped"));
            QMetaObject::invokeMethod(this, [this, done, total] { Q_EMIT buildProgress(done, total); });
        });
    }
    const int indexed = indexWaitingMail(db, [this] { return bool(stopBuild_); });
    if (indexed > 0)
        qCInfo(lcSearch) << "Indexed" << indexed << "received mails";
    return build || indexed > 0;
}

} // namespace qm
