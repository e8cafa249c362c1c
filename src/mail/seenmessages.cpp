#include "seenmessages.h"

#include <QCryptographicHash>
#include <algorithm>

namespace qm {

namespace {

// Fields a server or a delivery agent adds or changes: they differ between two copies of
// one message.
bool isTraceField(const QByteArray &name)
{
    static const QSet<QByteArray> trace{"received", "return-path", "delivered-to", "x-original-to", "status",
        "x-status", "x-uid", "x-uidl", "x-keywords", "content-length", "lines", "authentication-results",
        "received-spf", "x-received", "x-envelope-from", "x-envelope-to", "envelope-to"};
    return trace.contains(name) || name.startsWith("arc-") || name.startsWith("x-spam") || name.startsWith("x-virus")
        || name.startsWith("x-mozilla");
}

qsizetype headerEnd(const QByteArray &message, qsizetype *bodyStart)
{
    const qsizetype crlf = message.indexOf("\r\n\r\n");
    const qsizetype lf = message.indexOf("\n\n");
    if (lf >= 0 && (crlf < 0 || lf < crlf)) {
        *bodyStart = lf + 2;
        return lf;
    }
    if (crlf >= 0) {
        *bodyStart = crlf + 4;
        return crlf;
    }
    *bodyStart = message.size();
    return message.size();
}

} // namespace

MessageFingerprint fingerprintOf(const QByteArray &message)
{
    qsizetype bodyStart = 0;
    const QByteArray head = message.left(headerEnd(message, &bodyStart));
    // Unfolded fields, trace fields left out, each as "name:value" on a line of its own.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QByteArray field;
    auto addField = [&] {
        const qsizetype colon = field.indexOf(':');
        if (colon > 0) {
            const QByteArray name = field.left(colon).trimmed().toLower();
            if (!isTraceField(name))
                digest.addData(name + ':' + field.mid(colon + 1).simplified() + '\n');
        }
        field.clear();
    };
    for (const QByteArray &line : head.split('\n')) {
        if (!line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')) {
            field += ' ' + line.trimmed();
            continue;
        }
        addField();
        field = line;
    }
    addField();
    // Line ends count as one byte, and blank lines at the end not at all: servers differ there.
    qsizetype end = message.size();
    while (end > bodyStart && (message.at(end - 1) == '\n' || message.at(end - 1) == '\r'))
        --end;
    const qint64 size = qint64(end - bodyStart) - message.mid(bodyStart, end - bodyStart).count('\r');
    return {qMax<qint64>(0, size), digest.result().toHex().left(32)};
}

template <typename Match> bool SeenMessages::matchesKept(const QString &id, Match match) const
{
    if (!ids_.contains(id))
        return false;
    const auto kept = kept_.equal_range(id);
    if (kept.first == kept.second)
        return true; // received before fingerprints were kept: the id decides alone
    return std::any_of(kept.first, kept.second, match);
}

bool SeenMessages::knownByHeaders(const QString &id, const QByteArray &headerDigest) const
{
    return matchesKept(id, [&](const MessageFingerprint &f) { return f.headerDigest == headerDigest; });
}

bool SeenMessages::isKnown(const QString &id, const MessageFingerprint &fingerprint) const
{
    return matchesKept(id, [&](const MessageFingerprint &f) { return f == fingerprint; });
}

void SeenMessages::add(const QString &id, const MessageFingerprint &fingerprint)
{
    ids_.insert(id);
    if (fingerprint.isValid())
        kept_.insert(id, fingerprint);
}

} // namespace qm
