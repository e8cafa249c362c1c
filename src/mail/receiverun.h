#pragma once
// The receive run as the worker sees it: every account in order, over POP3, in named
// steps (receivesteps.h). The steps tell what happens through one typed interface,
// ReceiveReport: progress, mail stored, messages passed over, and a ReceiveFailure that
// ends the run. The run's owner (MailReceiver) turns those into signals for the window.
#include "mailconnection.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <atomic>

namespace qm {

struct MailAccount {
    QString user, password, pop;
    MailSecurity security = MailSecurity::StartTls;
};

// What ends a receive run: what went wrong, in the words of whoever refused (the server,
// libcurl or the database), and what the user can do about it.
struct ReceiveFailure {
    enum class Kind {
        Connect, // no connection or login: the server's or the library's reason
        NoEncryption, // the server offers no encryption the account requires; no login sent
        ServerGaveUp, // silent, too slow or an endless line in the middle of the run
        Memory, // an announcement or a message too large for memory
        Storage, // the database refused a write or a read
    };
    Kind kind = Kind::Storage;
    QString reason;
    QString advice; // what the user can do or expect; may be empty

    static ReceiveFailure connect(const QString &reason) { return {Kind::Connect, reason, {}}; }
    static ReceiveFailure noEncryption(const QString &text) { return {Kind::NoEncryption, text, {}}; }
    static ReceiveFailure serverGaveUp(const QString &reason);
    static ReceiveFailure memory();
    static ReceiveFailure storage(const QString &reason) { return {Kind::Storage, reason, {}}; }

    // The server's fault (told in a plain box) rather than the database's (an error box).
    bool byServer() const { return kind != Kind::Storage; }
    // What the user reads.
    QString message() const;
};

// How the steps tell the run's owner what happens. Called on the run's threads: the
// network's, and the store's for aboutToStore(), stored() and a Storage failure.
class ReceiveReport {
public:
    virtual ~ReceiveReport() = default;
    // An account is logged in and holds count messages.
    virtual void accountStarted(int account, int count) = 0;
    // Messages handled so far for the current account (stored or known).
    virtual void advanced(int position) = 0;
    // A message could not be taken; the next run tries it again.
    virtual void passedOver(const QByteArray &reason) = 0;
    // A batch is about to be written: the owner may hold it a moment (the window reads).
    virtual void aboutToStore() { }
    // mails new messages are in the database.
    virtual void stored(int mails) = 0;
    // The account is done.
    virtual void accountFinished(int account) = 0;
    // The run ends; what was stored stays.
    virtual void failed(const ReceiveFailure &failure) = 0;
};

struct ReceiveSettings {
    QString mailboxDir; // where parts are saved
    QString databaseFile; // opened on a connection of the run's own
    int batchSize = 100; // messages stored in one transaction at most
};

// The whole run, on the calling thread (with a parser and a store thread beside it);
// returns when every account is done, the run failed (reported) or stop was set.
// Throws std::bad_alloc when the server's announcements do not fit into memory.
void receiveMail(const QList<MailAccount> &accounts, const ReceiveSettings &settings, ReceiveReport &report,
    const std::atomic_bool &stop);

} // namespace qm
