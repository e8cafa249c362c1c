/*
 * Turns a mail into a ReadMail, read either from its database row or by parsing a message file,
 * with its attachments resolved to files on disk. It also provides the reading window's helpers:
 * the date text, stripping trailing part lines, a check for programs before opening, and size
 * text. Stored attachment texts are resolved against the mailbox folder. partsDir moves to the
 * mail's own part folder when the first attachment lies in one.
 */
#include "readmail.h"
#include "database.h"
#include "datetexts.h"
#include "error.h"
#include "mailstore.h"
#include "mimemessage.h"
#include "statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <sqlite3.h>

namespace qm {

namespace {

QString typeOf(const QString &path)
{
    // One shared database. MatchExtension guesses from the name alone and never reads the file.
    static const QMimeDatabase types;
    return types.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

MailAttachment attachmentAt(const QString &path, const QString &type)
{
    const QFileInfo info(path);
    // An empty type is guessed from the extension. The size is -1 unless the path is a regular
    // file, and sizeText() shows that as "missing".
    return {info.fileName(), path, type.isEmpty() ? typeOf(path) : type, info.isFile() ? info.size() : -1};
}

} // namespace

QString attachmentFile(const QString &stored, const QString &mailboxDir)
{
    // Surrounding spaces are dropped first. Example: " parts/a.pdf" with mailboxDir "/home/u/mail"
    // gives "/home/u/mail/parts/a.pdf", while an absolute or blank text comes back as it is.
    const QString text = stored.trimmed();
    if (text.isEmpty() || QDir::isAbsolutePath(text))
        return text;
    return QDir(mailboxDir).filePath(text);
}

QStringList storedAttachmentTexts(Database &db, qint64 mail)
{
    QStringList texts;
    // The ATTACH column counts only when it is not blank. The mailattach rows follow in position
    // order, each one kept even if empty.
    const QString first = db.scalar(QStringLiteral("select attach from mail where rowid = ?"), {mail}).toString();
    if (!first.trimmed().isEmpty())
        texts << first;
    Statement st{db.prepare(QStringLiteral("select path from mailattach where mail = ? order by position"), {mail})};
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
        texts << columnValue(st.s, 0).toString();
    // A step that ends in anything other than SQLITE_DONE is a database error.
    if (rc != SQLITE_DONE)
        db.fail();
    return texts;
}

ReadMail readStoredMail(Database &db, qint64 rowid, const QString &mailboxDir)
{
    ReadMail mail;
    mail.rowid = rowid;
    {
        // The statement lives in its own block, so it is finished before the queries that follow.
        Statement st{db.prepare(
            QStringLiteral("select \"from\", \"to\", cc, subject, content, \"date\" from mail where rowid = ?"),
            {rowid})};
        // A rowid with no row throws, and the window shows the message.
        if (sqlite3_step(st.s) != SQLITE_ROW)
            throw Error(QCoreApplication::translate("qm", "That mail is no longer in the mailbox."));
        mail.from = columnValue(st.s, 0).toString();
        mail.to = columnValue(st.s, 1).toString();
        mail.cc = columnValue(st.s, 2).toString();
        mail.subject = columnValue(st.s, 3).toString();
        mail.content = columnValue(st.s, 4).toString();
        mail.received = columnValue(st.s, 5).toString();
    }
    const QString sent = db.scalar(QStringLiteral("select sent from maildate where mail = ?"), {rowid}).toString();
    // An empty or unparsable text leaves sent invalid, and shownMailDate() then falls back to the
    // stored DATE text.
    mail.sent = QDateTime::fromString(sent, Qt::ISODate);
    mail.partsDir = mailboxDir;
    for (const QString &text : storedAttachmentTexts(db, rowid)) {
        const QString path = attachmentFile(text, mailboxDir);
        // The part's recorded type is looked up by its file name. An empty result makes
        // attachmentAt() guess the type from the extension.
        mail.attachments << attachmentAt(path, savedPartType(db, rowid, QFileInfo(path).fileName()));
    }
    // A received mail's parts lie in a folder of their own.
    if (!mail.attachments.isEmpty()
        && QFileInfo(QFileInfo(mail.attachments.first().path).path()).fileName().startsWith(kPartFolderPrefix))
        mail.partsDir = QFileInfo(mail.attachments.first().path).path();
    return mail;
}

ReadMail readMessageFile(const QString &file, const QString &partsRoot)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QCoreApplication::translate("qm", "Cannot read %1: %2").arg(file, f.errorString()));
    const QByteArray message = f.readAll();
    ReceivedMail parsed = parseMessage(message, partsRoot);
    ReadMail mail;
    mail.from = parsed.from;
    mail.to = parsed.to;
    mail.cc = parsed.cc;
    mail.subject = parsed.subject;
    mail.sent = parsed.sent;
    mail.content = parsed.content;
    // Parsing saves the parts into a folder inside partsRoot, and that folder is taken from the
    // first part file. With no parts, partsRoot itself is used.
    mail.partsDir = parsed.partFiles.isEmpty() ? partsRoot : QFileInfo(parsed.partFiles.first()).path();
    for (qsizetype i = 0; i < parsed.partFiles.size(); ++i)
        mail.attachments << attachmentAt(parsed.partFiles[i], parsed.partTypes.value(i));
    return mail;
}

QString shownMailDate(const QDateTime &sent, const QString &received)
{
    if (sent.isValid())
        return DateTexts::showDateTime(sent.toLocalTime());
    return DateTexts::display(received);
}

QString shownMailDate(const ReadMail &mail) { return shownMailDate(mail.sent, mail.received); }

QString withoutPartLines(const QString &content, const QStringList &names)
{
    QString text = content;
    // Peels matching part lines off the end one at a time. Example: "Hi\nFile \"a.pdf\"
    // extracted\n" with names {"a.pdf"} gives "Hi\n" on the first pass, then the line "Hi" does
    // not match, so "Hi\n" is returned.
    for (;;) {
        QString trimmed = text;
        while (trimmed.endsWith(QLatin1Char('\n')) || trimmed.endsWith(QLatin1Char('\r')))
            trimmed.chop(1);
        const qsizetype start = trimmed.lastIndexOf(QLatin1Char('\n')) + 1;
        const QString last = trimmed.mid(start);
        // 6 and 11 are the lengths of `File "` and `" extracted`, so the mid() call takes the name
        // between them. A line whose name is not in names stops the peeling.
        if (!last.startsWith(QLatin1String("File \"")) || !last.endsWith(QLatin1String("\" extracted"))
            || !names.contains(last.mid(6, last.size() - 6 - 11)))
            return text;
        text = trimmed.left(start);
    }
}

bool mayRunProgram(const MailAttachment &attachment)
{
    static const QStringList programTypes = {QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"), QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-msdownload"), QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-desktop"), QStringLiteral("application/java-archive"),
        QStringLiteral("application/x-msi"), QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-appimage"), QStringLiteral("application/x-perl"), QStringLiteral("text/x-python"),
        QStringLiteral("application/javascript")};
    static const QStringList programSuffixes = {QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"),
        QStringLiteral("cmd"), QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("msi"),
        QStringLiteral("vbs"), QStringLiteral("js"), QStringLiteral("jar"), QStringLiteral("ps1"), QStringLiteral("sh"),
        QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("run"), QStringLiteral("py"),
        QStringLiteral("pl"), QStringLiteral("lnk")};
    static const QMimeDatabase types;
    const QFileInfo info(attachment.path);
    // Checks run from cheapest to costliest: the suffix or the executable bit first, then the
    // declared type, then the file's content.
    if (programSuffixes.contains(info.suffix(), Qt::CaseInsensitive) || info.isExecutable())
        return true;
    // Parameters are dropped and case is folded. Example: "Application/X-MSDownload; name=a"
    // becomes "application/x-msdownload".
    const QString kind = attachment.type.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (programTypes.contains(kind))
        return true;
    // MatchContent reads the file itself, and inherits() also catches subtypes of each program
    // type.
    const QMimeType byContent = types.mimeTypeForFile(attachment.path, QMimeDatabase::MatchContent);
    for (const QString &t : programTypes)
        if (byContent.inherits(t))
            return true;
    return false;
}

QString sizeText(qint64 bytes)
{
    if (bytes < 0)
        return QCoreApplication::translate("qm", "missing");
    // Traditional format counts in 1024s with one decimal, as in "1.2 MB".
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace qm
