#pragma once
// The friend list file data/friend.dat: one computer name or IP address per line,
// CR LF after each, UTF-8 (older GBK files are still read).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm::lan {

QString friendFilePath();

QStringList parseFriendFile(const QByteArray &bytes);
QByteArray friendFileBytes(const QStringList &friends);

// The friends in the file, or nullopt when the file does not exist. Throws qm::Error
// when it exists but cannot be read.
std::optional<QStringList> readFriendFile(const QString &path);
// Adds one line at the end, creating the file. Throws qm::Error on failure.
void appendFriend(const QString &path, const QString &name);
// Rewrites an existing file with the list (all or nothing); a missing file stays missing.
// Returns whether it was written. Throws qm::Error on failure.
bool rewriteFriendFile(const QString &path, const QStringList &friends);

} // namespace qm::lan
