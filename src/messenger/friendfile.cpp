/*
 * Reads, appends to and rewrites the friend list file, which holds one name per line. Entries are
 * written as UTF-8 ending in CRLF. On reading, they go through decodeDatagram and are split on
 * CRLF, CR or LF. A file that cannot be opened or written throws qm::Error. A missing file gives
 * nullopt from readFriendFile and false from rewriteFriendFile, while appendFriend creates it.
 */
#include "friendfile.h"
#include "error.h"
#include "programfolder.h"
#include "wire.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace qm::lan {

QString friendFilePath() { return qm::friendListPath(); }

QStringList parseFriendFile(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    // CRLF comes first in the pattern, so "\r\n" counts as one break, not two.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n"));
    QStringList lines = decodeDatagram(bytes).split(breaks);
    // The last line's terminator does not start another entry.
    if (bytes.endsWith('\n') || bytes.endsWith('\r'))
        lines.removeLast();
    return lines;
}

QByteArray friendFileBytes(const QStringList &friends)
{
    QByteArray out;
    for (const QString &f : friends)
        out += f.toUtf8() + "\r\n";
    return out;
}

std::optional<QStringList> readFriendFile(const QString &path)
{
    QFile f(path);
    // nullopt for a missing file, unlike an existing empty file, which gives an empty list.
    if (!f.exists())
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly))
        throw qm::Error(
            QCoreApplication::translate("qm", "Cannot read the friend list %1: %2").arg(path, f.errorString()));
    return parseFriendFile(f.readAll());
}

void appendFriend(const QString &path, const QString &name)
{
    QFile f(path);
    // ReadWrite creates the file when it does not exist, and in Append mode writes go to the end
    // wherever the read position is.
    if (!f.open(QIODevice::ReadWrite | QIODevice::Append))
        throw qm::Error(
            QCoreApplication::translate("qm", "Cannot write the friend list %1: %2").arg(path, f.errorString()));
    QByteArray line = name.toUtf8() + "\r\n";
    // A file edited by hand may lack the last line's end; do not glue two names together.
    if (f.size() > 0 && f.seek(f.size() - 1)) {
        const QByteArray lastByte = f.read(1);
        // Example: a file ending in "alice" gets "\r\nbob\r\n" instead of "bob\r\n".
        if (lastByte != "\n" && lastByte != "\r")
            line.prepend("\r\n");
    }
    // The flush is checked too, so a write that failed while buffered still throws.
    if (f.write(line) != line.size() || !f.flush())
        throw qm::Error(
            QCoreApplication::translate("qm", "Cannot write the friend list %1: %2").arg(path, f.errorString()));
}

bool rewriteFriendFile(const QString &path, const QStringList &friends)
{
    if (!QFile::exists(path))
        return false;
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous list
    // in place.
    QSaveFile f(path);
    const QByteArray bytes = friendFileBytes(friends);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw qm::Error(
            QCoreApplication::translate("qm", "Cannot write the friend list %1: %2").arg(path, f.errorString()));
    return true;
}

} // namespace qm::lan
