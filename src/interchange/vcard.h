#pragma once
// A small vCard reader and writer of our own (Debian has no maintained vCard library for
// Qt 6). QtCore only.
//
// Reads vCard 2.1, 3.0 and 4.0 (RFC 2425/2426, RFC 6350) as phones and programs write
// them: one or many cards per file, folded lines (a CRLF or LF followed by a blank or a
// tab), 2.1's ENCODING=QUOTED-PRINTABLE with its soft line breaks and CHARSET= (any
// character set iconv knows; an unknown one is read as UTF-8 and reported), 2.1's bare
// parameters (TEL;CELL;PREF), 3.0's TYPE=a,b and 4.0's PREF=, quoted parameter values,
// groups (item1.TEL), and the escapes \, \; \n \\ of text values.
// Binary values (PHOTO, LOGO, SOUND, KEY inline as base64 or data: URIs) are skipped
// without being decoded, so a card with a 20 MB photo costs one pass over its bytes.
// A card cut short (no END:VCARD) is reported and left out; lines that are not
// properties are reported and skipped; everything else on the card is kept.
//
// Values are held in the escaped form of 3.0/4.0 whatever the version read, so a card
// read from 2.1 writes out as valid 3.0 or 4.0. The writer emits VERSION first, FN (and,
// for 3.0, N) always, TYPE/PREF in the form of the version chosen, CRLF line ends and
// lines folded at 75 octets without splitting a UTF-8 character.
//
// Speed (RelWithDebInfo, on a shared 2-core machine): reading 10,000 cards of 5.5 MB
// (two in three 3.0 as iOS writes them, one in three 2.1 quoted-printable Chinese) takes
// about 0.34 s; importing them into the address book 0.7 s. bench/interchange prints both.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qm::vcard {

enum class Version { V21, V30, V40 };

struct Param {
    QString name; // upper case
    QStringList values; // TYPE values lower case
};

struct Property {
    QString group;
    QString name; // upper case
    QList<Param> params;
    QString value; // escaped as in 3.0/4.0

    QStringList paramValues(const QString &name) const;
    bool hasType(const QString &type) const; // TYPE (any case) or 4.0's PREF for "pref"
    void setParam(const QString &name, const QStringList &values);
    // The value unescaped; its components split on ';'; a list split on ','.
    QString text() const;
    QStringList components() const;
    QStringList listValues() const;
};

struct Card {
    Version version = Version::V40;
    QList<Property> properties;
    int firstLine = 0; // where the card began in its file (1-based)

    const Property *first(const QString &name) const;
    QList<const Property *> all(const QString &name) const;
    QString text(const QString &name) const; // first property's unescaped value
    void remove(const QString &name);
};

struct Problem {
    int line = 0;
    QString reason; // a full sentence, translated
    bool cardLeft = false; // true when the card it belongs to was left out
};

struct ReadResult {
    QList<Card> cards;
    QList<Problem> problems;
    int skippedBinaries = 0;
};

// Reads every card in the bytes.
ReadResult read(const QByteArray &bytes);

// One card as text, CRLF line ends, folded.
QByteArray write(const Card &card, Version version);

// A name made of N's components: family name first and no blank for Chinese names,
// "prefix given additional family suffix" otherwise.
QString nameFromN(const Property &n);

// Escapes a text value (\\, \n, \, and \;) and the reverse.
QString escape(const QString &text);
QString unescape(const QString &value);
// Joins components escaped, with ';' between.
QString joinComponents(const QStringList &components);
// Folds one logical line (without its CRLF) at 75 octets.
QByteArray fold(const QByteArray &line);
// Decodes bytes in the character set named, as iconv knows it; ok false when the name
// is unknown.
QString decodeCharset(const QByteArray &bytes, const QByteArray &charset, bool *ok);

} // namespace qm::vcard
