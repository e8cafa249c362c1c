#pragma once
// Runs searches and index builds off the window thread. Each search gets a generation: a
// newer one interrupts the older at once (through SQLite's progress handler) and only
// the newest search's results are delivered.
#include "searchquery.h"

#include <QObject>
#include <QThread>
#include <atomic>

struct sqlite3;

namespace qm {

class Database;

class SearchService : public QObject {
    Q_OBJECT
public:
    explicit SearchService(const QString &databasePath, QObject *parent = nullptr);
    ~SearchService() override;

    // Starts a search for text; results come with resultsReady unless a newer one comes first.
    void search(const QString &text);
    // Cancels whatever search runs: its results never come.
    void cancel() { ++generation_; }
    // Builds the index in the background when it is not current or looks damaged (or
    // always, when forced), then indexes the received mail waiting for it.
    void buildIfNeeded(bool force = false);
    // Received mail was stored: index it in the background.
    void indexReceivedMail() { buildIfNeeded(); }
    bool isBuilding() const { return buildThread_ != nullptr; }
    // The database file was replaced (a restore): read it anew and build if need be.
    void databaseReplaced();

Q_SIGNALS:
    void resultsReady(const QString &text, const qm::SearchOutcome &outcome);
    void buildProgress(int done, int total);
    // After a build or an indexing of received mail; an empty error: the index is current.
    void buildFinished(const QString &error);

private:
    void runQuery(const QString &text, quint64 generation);
    void closeQueryDb();
    // On the build thread; whether it built or indexed anything.
    bool buildOrCatchUp(Database &db, bool force);

    QString path_;
    QThread queryThread_;
    QObject *queryContext_ = nullptr; // lives in queryThread_
    sqlite3 *queryDb_ = nullptr; // used in queryThread_ only
    std::atomic<quint64> generation_{0};
    std::atomic<bool> reopen_{false};
    std::atomic<bool> stopBuild_{false};
    QThread *buildThread_ = nullptr;
    int asideHandler_ = 0;
    bool again_ = false;
    bool againForced_ = false;
};

} // namespace qm
