/*
 * Reads and writes the library's side tables through a Database: a row's kept path bytes and the
 * user's agreement to start a row's program. It also builds a file URL from path bytes. An
 * agreement holds only for the exact bytes it was recorded with.
 */
#include "librarystore.h"
#include "database.h"
#include "libraryrules.h"

namespace qm {

QByteArray rowFilePath(Database &db, qint64 docid, const QString &path, const QString &fname)
{
    const QVariant raw = db.scalar(QStringLiteral("select rawpath from docrawpath where docid = ?"), {docid});
    // A row with no kept bytes has its name rebuilt from its text, in UTF-8.
    return raw.isNull() ? fullFileName(path, fname).toUtf8() : raw.toByteArray();
}

QUrl localFileUrl(const QByteArray &path)
{
    QByteArray clean;
    clean.reserve(path.size());
    for (char c : path)
        if (c != '/' || !clean.endsWith('/')) // "a//b" (from "Add file") is "a/b"
            clean += c;
    return QUrl::fromEncoded("file://" + clean.toPercentEncoding("/"), QUrl::StrictMode);
}

bool isProgramAgreed(Database &db, qint64 docid, const QByteArray &path)
{
    const QVariant agreed = db.scalar(QStringLiteral("select rawpath from docprogram where docid = ?"), {docid});
    // If the file's bytes change after agreeing, the row counts as not agreed again.
    return !agreed.isNull() && agreed.toByteArray() == path;
}

void agreeToProgram(Database &db, qint64 docid, const QByteArray &path)
{
    db.exec(QStringLiteral("insert or replace into docprogram (docid, rawpath) values (?, ?)"), {docid, path});
}

} // namespace qm
