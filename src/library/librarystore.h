#pragma once
// What the library keeps beside its doc rows: the bytes of paths that are not UTF-8, and
// the programs the user has agreed to start. Both tables die with their doc row.
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace qm {

class Database;

// The bytes that name a row's file: those kept for it when its text cannot name it, else
// path + "/" + fname in UTF-8. Throws qm::Error.
QByteArray rowFilePath(Database &db, qint64 docid, const QString &path, const QString &fname);

// A file: address for a path given as the file system's bytes (percent-encoded, so bytes
// that are not UTF-8 survive).
QUrl localFileUrl(const QByteArray &path);

// Whether the user has agreed to start this row's program at exactly this path.
bool isProgramAgreed(Database &db, qint64 docid, const QByteArray &path);
void agreeToProgram(Database &db, qint64 docid, const QByteArray &path);

} // namespace qm
