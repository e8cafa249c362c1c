#pragma once
// What a receive run reads from and writes to the database, and where account passwords
// are kept (the secret store, keyed by user and POP3 server; never the database).
#include "mimemessage.h"

#include <QList>
#include <QSet>
#include <QString>

namespace qm {

class Database;
class DataModule;

// Every message id recorded in mailid.
QSet<QString> knownMailIds(Database &db);

// The ids in mailid with the fingerprints kept beside them (mailseen).
SeenMessages seenMessages(Database &db);

// The unique ids of the account's messages already decided (stored, or known by their id).
QSet<QString> decidedUids(Database &db, const QString &account);

// Records each mail's id (with its fingerprint), its row of the Receive Box and its unique id, with the unique ids
// of the account's messages found known, in one transaction: a refused write leaves none
// of them, and removes the files the mails saved. KIND and DATE come from the table's
// defaults. Throws qm::Error.
void storeReceivedMail(Database &db, const QList<ReceivedMail> &mails, const QString &account = {},
    const QStringList &knownUids = {});

// A saved part's path as a mail's ATTACH and mailattach keep it: inside the mailbox
// folder ("mail-…/name", or the plain name of a part saved before parts had folders).
QString mailboxRelativePath(const QString &savedPart);

// The content type recorded for a saved part of a mail (by the mail's rowid and the part's
// file name) when it was received; "" when none was.
QString savedPartType(Database &db, qint64 mail, const QString &name);

// The secret store's key of an account's password.
QString accountSecretKey(const QString &user, const QString &pop);
// The account's password from the secret store ("" when none is kept).
QString accountPassword(const QString &user, const QString &pop);

// Moves passwords found in account's PASSWORD column (an older or restored database)
// into the secret store without waiting for it: each column is emptied (and accountQuery
// re-read) once the store has taken its password. A password the store could only keep
// in memory, or did not take, stays in the column, so nothing is lost when the program
// ends. Call it whenever a database has been opened or restored.
void moveAccountPasswordsToStore(DataModule *data);

} // namespace qm
