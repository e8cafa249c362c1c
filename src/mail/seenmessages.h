#pragma once
// Which messages a receive run already has. A message is known by its id (its
// Message-ID, recorded in mailid); since different messages do share a Message-ID (a
// careless sender, a list that rewrites), a received message is also kept with a
// fingerprint: the size of its body and a digest of its header block without the trace
// fields a server adds on delivery (Received, Return-Path, ...), so that the same
// message reaching two accounts still matches. A message whose id is known is the same
// message only when its fingerprint matches a kept one; an id received before
// fingerprints were kept decides alone, as it always did.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

namespace qm {

struct MessageFingerprint {
    qint64 bodySize = -1; // bytes after the header block, line ends counted as one byte
    QByteArray headerDigest; // hex
    bool isValid() const { return bodySize >= 0 && !headerDigest.isEmpty(); }
    bool operator==(const MessageFingerprint &o) const
    {
        return bodySize == o.bodySize && headerDigest == o.headerDigest;
    }
};

// The fingerprint of a whole message; of a header block alone, the digest is the same
// and the size 0.
MessageFingerprint fingerprintOf(const QByteArray &message);

class SeenMessages {
public:
    SeenMessages() = default;
    SeenMessages(QSet<QString> ids, QMultiHash<QString, MessageFingerprint> kept)
        : ids_(std::move(ids)), kept_(std::move(kept))
    {
    }
    // Known from its header block alone (as TOP gives it): the id is known and nothing
    // was kept for it, or a kept header digest matches.
    bool knownByHeaders(const QString &id, const QByteArray &headerDigest) const;
    // The same message as one received: its id is known and, where fingerprints were
    // kept for it, one of them matches.
    bool isKnown(const QString &id, const MessageFingerprint &fingerprint) const;
    void add(const QString &id, const MessageFingerprint &fingerprint);

private:
    template <typename Match> bool matchesKept(const QString &id, Match match) const;

    QSet<QString> ids_;
    QMultiHash<QString, MessageFingerprint> kept_;
};

} // namespace qm
