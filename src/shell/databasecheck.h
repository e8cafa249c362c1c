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

    // Checks the file on a worker thread; done() comes on this object's thread.
    void start(const QString &databasePath);

Q_SIGNALS:
    // problem is empty when the file is sound, else the text to show the user.
    void done(const QString &problem);

private:
    QThread *worker_ = nullptr;
};

} // namespace qm
