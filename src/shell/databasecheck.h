#pragma once
// The database looked over in the background right after the window shows, so that a
// damaged file is named at once rather than at the first failing write, without slowing
// the start (a quick check of a large file takes up to a few seconds when cold).
#include <QObject>
#include <QString>

class QThread;

namespace qm {

class DatabaseCheck : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DatabaseCheck() override; // waits for a check still running

    // Checks the file on a worker thread; done() comes on this object's thread. With
    // rewriteDates, older date texts are first rewritten as ISO on the worker's own
    // connection (what an opening does, kept off the start-up path).
    void start(const QString &databasePath, bool rewriteDates = false);

Q_SIGNALS:
    // problem is empty when the file is sound, else the text to show the user.
    void done(const QString &problem);

private:
    QThread *worker_ = nullptr;
};

} // namespace qm
