/*
 * Writes received mail to the SQLite database and reads back the sets a receive run compares
 * against. storeReceivedMail writes a whole batch in one immediate transaction: the mail ids and
 * rows, their side tables, fingerprints and unique ids. It syncs the saved part files before
 * committing. On any failure it rolls back and removes the batch's part files. knownMailIds,
 * seenMessages and decidedUids read those tables. Account passwords are kept in the secret store
 * under accountSecretKey. moveAccountPasswordsToStore empties the old table column once the store
 * holds a password lastingly.
 */
#include "mailstore.h"
#include "database.h"
#include "datamodule.h"
#include "error.h"
#include "logging.h"
#include "searchindex.h"
#include "secretstore.h"
#include "statement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace qm {

namespace {

// The values of a query's one column.
QSet<QString> textSet(Database &db, const QString &sql, const QVariantList &params)
{
    QSet<QString> values;
    Statement st{db.prepare(sql, params)};
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
        values.insert(columnValue(st.s, 0).toString());
    // Any end of stepping other than SQLITE_DONE goes to db.fail().
    if (rc != SQLITE_DONE)
        db.fail();
    return values;
}

// The saved parts reach the disk before the rows that name them are committed: one sync of
// each file system they lie on, in place of one for each file.
void syncPartFiles(const QList<ReceivedMail> &mails)
{
    // syncfs() writes a whole file system: one call for the mailbox serves every mail's folder in it.
    QSet<QString> folders;
    for (const ReceivedMail &m : mails)
        for (const QString &path : m.partFiles) {
            const QFileInfo folder(QFileInfo(path).path());
            // A part in a folder whose name starts with kPartFolderPrefix adds that folder's
            // parent, the mailbox, so mails with their own folders share one entry. A part lying
            // directly in a folder adds that folder.
            folders.insert(folder.fileName().startsWith(kPartFolderPrefix) ? folder.path() : folder.filePath());
        }
    for (const QString &folder : std::as_const(folders)) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::syncfs(fd) == 0;
        // errno is read right after open or syncfs, before close can change it.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        // A folder that cannot be opened or synced throws. Inside storeReceivedMail this rolls
        // back the whole batch.
        if (!synced)
            throw Error(QCoreApplication::translate("qm", "Cannot write the saved parts in %1 to the disk: %2")
                            .arg(folder, QString::fromLocal8Bit(strerror(error))));
    }
}

// The header's date, the unread mark and the attachments after the first, written beside a
// new row with statements prepared once for the batch.
struct BesideRow {
    // Prepared with placeholder values; write() binds each mail's own values before each step.
    Statement sent, unread, attach;
    explicit BesideRow(Database &db)
        : sent{db.prepare(QStringLiteral("insert into maildate (mail, sent) values (?, ?)"), {0, QString()})},
          unread{db.prepare(QStringLiteral("insert into mailunread (mail) values (?)"), {0})},
          attach{db.prepare(QStringLiteral("insert into mailattach (mail, position, path) values (?, ?, ?)"),
              {0, 0, QString()})}
    {
    }
    void write(Database &db, qint64 mail, const ReceivedMail &m)
    {
        // Every new row is marked unread.
        sqlite3_bind_int64(unread.s, 1, mail);
        stepDone(db, unread.s);
        // A date row is written only for a valid date. It is stored as UTC ISO text, so 10:00 at
        // +02:00 is written as 08:00Z.
        if (m.sent.isValid()) {
            sqlite3_bind_int64(sent.s, 1, mail);
            bindText(sent.s, 2, m.sent.toUTC().toString(Qt::ISODate));
            stepDone(db, sent.s);
        }
        // Starts at 1 because the first part's path goes into the mail row's attach column. Parts
        // 2 and 3 get positions 1 and 2.
        for (qsizetype i = 1; i < m.partFiles.size(); ++i) {
            sqlite3_bind_int64(attach.s, 1, mail);
            sqlite3_bind_int64(attach.s, 2, i);
            bindText(attach.s, 3, mailboxRelativePath(m.partFiles[i]));
            stepDone(db, attach.s);
        }
    }
};

} // namespace

QString mailboxRelativePath(const QString &savedPart)
{
    const QFileInfo info(savedPart);
    const QString folder = QFileInfo(info.path()).fileName();
    // "F/a.pdf", where F's name starts with kPartFolderPrefix, gives "F/a.pdf"; a file outside
    // such a folder gives only its name, "a.pdf".
    return folder.startsWith(kPartFolderPrefix) ? folder + QLatin1Char('/') + info.fileName() : info.fileName();
}

QSet<QString> knownMailIds(Database &db) { return textSet(db, QStringLiteral("select msgid from mailid"), {}); }

SeenMessages seenMessages(Database &db)
{
    // A multi-hash, because one message id may carry several fingerprints.
    QMultiHash<QString, MessageFingerprint> kept;
    Statement st{db.prepare(QStringLiteral("select msgid, size, digest from mailseen"), {})};
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
        kept.insert(columnValue(st.s, 0).toString(),
            {sqlite3_column_int64(st.s, 1), columnValue(st.s, 2).toString().toLatin1()});
    if (rc != SQLITE_DONE)
        db.fail();
    return SeenMessages(knownMailIds(db), std::move(kept));
}

QSet<QString> decidedUids(Database &db, const QString &account)
{
    return textSet(db, QStringLiteral("select uidl from mailuidl where account = ?"), {account});
}

void storeReceivedMail(Database &db, const QList<ReceivedMail> &mails, const QString &account,
    const QStringList &knownUids)
{
    // With nothing to write, no transaction is opened and no lock is taken.
    if (mails.isEmpty() && knownUids.isEmpty())
        return;
    try {
        // "begin immediate" takes SQLite's write lock at the start, so the batch cannot fail
        // halfway when a read lock would have to be upgraded.
        db.exec(QStringLiteral("begin immediate"));
        // Set for the length of the transaction and cleared just before the commit.
        setMailIndexedByWriter(db, true);
        // Prepared once for the batch; each mail binds its own values.
        const QString none;
        Statement id{db.prepare(QStringLiteral("insert into mailid (msgid) values (?)"), {none})};
        Statement row{db.prepare(QStringLiteral("insert into mail (\"from\", \"to\", cc, subject, content, attach) "
                                                "values (?, ?, ?, ?, ?, ?)"),
            {none, none, none, none, none, none})};
        BesideRow beside(db);
        Statement seen{
            db.prepare(QStringLiteral("insert into mailseen (msgid, size, digest) values (?, ?, ?)"), {none, 0, none})};
        // Each saved part's content type, so that reading need not guess it.
        Statement type{
            db.prepare(QStringLiteral("insert or replace into mailparttype (mail, name, type) values (?, ?, ?)"),
                {0, none, none})};
        // A unique id seen again (the same message listed twice) is no failure.
        Statement uidl{db.prepare(QStringLiteral("insert or ignore into mailuidl (account, uidl) values (?, ?)"),
            {account, none})};
        MailIndexWaitingList waiting(db);
        for (const ReceivedMail &m : mails) {
            bindText(id.s, 1, m.msgid);
            stepDone(db, id.s);
            bindText(row.s, 1, m.from);
            bindText(row.s, 2, m.to);
            bindText(row.s, 3, m.cc);
            bindText(row.s, 4, m.subject);
            bindText(row.s, 5, m.content);
            bindText(row.s, 6, m.partFiles.isEmpty() ? QString() : mailboxRelativePath(m.partFiles.first()));
            stepDone(db, row.s);
            // The new mail's rowid must be read right after its row's step, before the side-table
            // inserts change last_insert_rowid. Every side table is keyed by it.
            const qint64 mail = sqlite3_last_insert_rowid(db.handle());
            beside.write(db, mail, m);
            // Types are written only for indices present in both lists. They are keyed by the
            // part's file name, and the same name replaces the earlier type.
            for (qsizetype i = 0; i < m.partFiles.size() && i < m.partTypes.size(); ++i) {
                sqlite3_bind_int64(type.s, 1, mail);
                bindText(type.s, 2, QFileInfo(m.partFiles[i]).fileName());
                bindText(type.s, 3, m.partTypes[i]);
                stepDone(db, type.s);
            }
            waiting.add(mail);
            // A fingerprint row is written only for a valid fingerprint.
            if (m.fingerprint.isValid()) {
                bindText(seen.s, 1, m.msgid);
                sqlite3_bind_int64(seen.s, 2, m.fingerprint.bodySize);
                bindText(seen.s, 3, QString::fromLatin1(m.fingerprint.headerDigest));
                stepDone(db, seen.s);
            }
            if (!m.uidl.isEmpty()) {
                // Parameter 1, the account, was bound once at prepare; only the unique id changes
                // per row.
                bindText(uidl.s, 2, m.uidl);
                stepDone(db, uidl.s);
            }
        }
        // Unique ids handed in without a mail are written too, so decidedUids returns them for
        // this account.
        for (const QString &u : knownUids) {
            bindText(uidl.s, 2, u);
            stepDone(db, uidl.s);
        }
        // Syncing before the commit means no committed row names a part that is not yet on disk.
        syncPartFiles(mails);
        setMailIndexedByWriter(db, false);
        db.exec(QStringLiteral("commit"));
    } catch (...) {
        // The raw call ignores the rollback's own result, so the original exception is the one
        // rethrown.
        sqlite3_exec(db.handle(), "rollback", nullptr, nullptr, nullptr);
        // No row names the parts these mails saved: a later run saves them anew.
        for (const ReceivedMail &m : mails)
            removePartFiles(m.partFiles);
        throw;
    }
}

QString savedPartType(Database &db, qint64 mail, const QString &name)
{
    return db.scalar(QStringLiteral("select type from mailparttype where mail = ? and name = ?"), {mail, name})
        .toString();
}

QString accountSecretKey(const QString &user, const QString &pop)
{
    // Only the server text is trimmed, not the user, so " pop.x " and "pop.x" give the same key.
    return QStringLiteral("pop3/%1/%2").arg(pop.trimmed(), user);
}

QString accountPassword(const QString &user, const QString &pop)
{
    return SecretStore::instance().read(accountSecretKey(user, pop));
}

void moveAccountPasswordsToStore(DataModule *data)
{
    Database &db = data->database;
    struct Found {
        qint64 rowid;
        QString user, pop, password;
    };
    QList<Found> found;
    {
        Statement st{db.prepare(
            QStringLiteral("select rowid, \"user\", pop, \"password\" from account where \"password\" <> ''"), {})};
        // All rows are collected, and the statement is closed at the block's end, before any
        // callback can run an update.
        while (sqlite3_step(st.s) == SQLITE_ROW)
            found.append({sqlite3_column_int64(st.s, 0), columnValue(st.s, 1).toString(),
                columnValue(st.s, 2).toString(), columnValue(st.s, 3).toString()});
    }
    // Nothing waits for the store: each column is emptied once the store has its
    // password, and only if it still holds the same one.
    const QPointer<DataModule> guard(data);
    for (const Found &f : found) {
        SecretStore::instance().writeLater(accountSecretKey(f.user, f.pop), f.password, [guard, f](bool lasting) {
            if (!guard || !lasting)
                return; // kept in memory only: the column stays the lasting copy
            try {
                // The rowid and the same password must both match, so a password typed since the
                // move is not erased.
                const int n = guard->database.exec(
                    QStringLiteral("update account set \"password\" = '' where rowid = ? and \"password\" = ?"),
                    {f.rowid, f.password});
                // The account query is reopened only when a row changed and it is active.
                if (n > 0 && guard->accountQuery->isActive())
                    guard->accountQuery->reopenKeepingPending();
            } catch (const Error &e) {
                // A failure inside the callback is logged, not thrown: the password then stays in
                // the column.
                qCWarning(lcMail, "A moved password stays in the account table: %s", qPrintable(e.message()));
            }
        });
    }
}

} // namespace qm
