#pragma once
// One running copy per user and desktop. The first copy listens on a local socket named
// for the user and the desktop; a later start connects, asks the first to show its main
// window, and ends.
#include <QLocalServer>
#include <QObject>

namespace qm {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket's name: per user and per desktop (QUILLMATE_INSTANCE overrides it, so
    // tests keep clear of a copy the user is running).
    static QString serverName();

    // Takes the name for this copy and answers later starts from now on (true), or hands
    // the show request to the copy that holds it (false: this copy must end). A lock file
    // keeps two starts at the same moment from both taking the name.
    bool claim();

Q_SIGNALS:
    void showRequested();

private:
    bool askRunningCopyToShow();
    bool listen();
    void onConnection();
    QLocalServer server_;
};

} // namespace qm
