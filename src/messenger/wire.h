#pragma once
// What a LAN message looks like on the wire and on screen. A datagram is the sender's
// computer name, a separator and the text, in UTF-8, with no header of its own.
#include <QByteArray>
#include <QString>

namespace qm::lan {

constexpr quint16 kPort = 8000;
constexpr int kMaxDatagram = 2048;
constexpr int kMaxNameLength = 15;
// The conversation keeps this many entries; older ones are dropped.
constexpr int kMaxEntries = 5000;
inline const QString kSays = QStringLiteral(" says>> ");
// Older peers show this form as an ordinary line; ours also raise it on the desktop.
inline const QString kSaysToDesktop = QStringLiteral(" says to your desktop>> ");

// The local computer's name, at most 15 characters.
QString localComputerName();

// Line breaks as the older peers write them (CR LF).
QString wireLineBreaks(const QString &text);

QByteArray messageDatagram(const QString &computerName, const QString &text);
QByteArray desktopDatagram(const QString &computerName, const QString &text);

// Text of an arriving datagram: UTF-8 when it is valid UTF-8, otherwise GBK, the code
// page of older peers; bytes that are neither come out as replacement characters.
QString decodeDatagram(const QByteArray &bytes);
// GBK (or GB18030) to text; ok is false when the bytes are not valid in either.
QString decodeGbk(const QByteArray &bytes, bool *ok);

// One conversation entry: line breaks kept inside the entry, as line separators.
QString entryText(const QString &text);

struct Incoming {
    QString line; // the whole datagram, as shown in the conversation
    bool toDesktop = false;
    QString sender; // set for the desktop form
    QString body; // set for the desktop form
};
Incoming parseDatagram(const QByteArray &bytes);

} // namespace qm::lan
