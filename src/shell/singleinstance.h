#pragma once
// One running copy per user and desktop. The first copy listens on a local socket named
// for the user and the desktop; a later start connects, hands over the files it was
// given, asks the first to show its main window, and ends.
//
// A request is lines: "file <path as base64 UTF-8>" for each file, then "show".
//
// The socket and its lock live in a folder only this user can enter: the user's runtime
// folder, or else a folder of our own in the temp folder, made 0700 and checked to be
// ours. Another local user can therefore neither answer for the running copy nor block
// the start; the peer's uid is checked as well, and the lock is waited on for a few
// seconds only.
//
// The socket is a plain Unix socket watched by the event loop, so a start maps no
// network library.
#include <QHash>
#include <QObject>
#include <QStringList>

namespace qm {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The private folder for the socket and the lock (made when missing), or an empty
    // text with the reason in why when no safe folder can be had.
    static QString privateFolder(QString *why = nullptr);
    // The socket's name inside that folder: per desktop (QUILLMATE_INSTANCE overrides
    // it, so tests keep clear of a copy the user is running).
    static QString socketName();

    // Takes the name for this copy and answers later starts from now on (true), or hands
    // the show request to the copy that holds it (false: this copy must end). A lock file
    // keeps two starts at the same moment from both taking the name. When no private
    // folder can be had, the copy starts and the user is told why a second start will
    // not find it.
    bool claim(const QStringList &files = {});

    // How long a start waits for another start that holds the lock.
    static constexpr int kLockWaitMs = 5000;

Q_SIGNALS:
    void showRequested();
    // A later start was given these files (absolute paths); sent just after showRequested.
    void filesGiven(const QStringList &files);

private:
    bool askRunningCopyToShow(const QString &path, const QStringList &files);
    bool listen(const QString &path);
    void onConnection();
    void onRequest(int fd);
    void onLine(int fd, const QByteArray &line);
    int server_ = -1;
    QHash<int, QByteArray> pending_; // what came from each connection, not yet a whole line
    QHash<int, QStringList> files_; // the files each connection has named so far
    QString serverPath_;
};

// The uid of the process at the other end of a connected local socket, or -1.
long peerUid(qintptr socketDescriptor);

} // namespace qm
