#pragma once
// A received mail as the reading window shows it: its header fields, its stored content,
// and its attachments as files (the saved parts, each in its mail's folder inside the
// mailbox), read from its row or from a message file (an attached message).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qm {

class Database;

struct MailAttachment {
    QString name; // the file's name, as the user sees it
    QString path; // where it lies
    QString type; // its content type ("application/octet-stream" when unknown)
    qint64 size = -1; // bytes; -1 when the file is gone
};

struct ReadMail {
    qint64 rowid = 0; // 0: read from a message file
    QString from, to, cc, subject;
    QDateTime sent; // the Date: header's moment, UTC; invalid for mails received before it was kept
    QString received; // the row's DATE as stored (shown when sent is invalid)
    QString content; // as stored, with its part lines
    QString partsDir; // the folder its saved parts lie in
    QList<MailAttachment> attachments;
};

// An ATTACH or mailattach text as a file: a relative one lies inside mailboxDir.
QString attachmentFile(const QString &stored, const QString &mailboxDir);

// A mail's attachment texts in order: ATTACH, then its mailattach rows.
QStringList storedAttachmentTexts(Database &db, qint64 mail);

// The mail of that rowid. Throws qm::Error.
ReadMail readStoredMail(Database &db, qint64 rowid, const QString &mailboxDir);

// A message file (an attached message) parsed as receiving does, its parts saved into a new
// folder inside partsRoot. Throws qm::Error.
ReadMail readMessageFile(const QString &file, const QString &partsRoot);

// The Date field's text: the header's moment in local time, else the row's DATE as shown.
QString shownMailDate(const ReadMail &mail);
QString shownMailDate(const QDateTime &sent, const QString &received);

// The content without the trailing `File "name" extracted` lines of the given names (the
// attachments shown apart).
QString withoutPartLines(const QString &content, const QStringList &names);

// Whether opening the file may run a program (by its type, its name or its mode).
bool mayRunProgram(const MailAttachment &attachment);

// Bytes as the user reads them ("512 bytes", "1.2 MB").
QString sizeText(qint64 bytes);

} // namespace qm
