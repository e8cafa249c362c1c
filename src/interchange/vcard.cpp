/*
 * Reads and writes vCard 2.1, 3.0 and 4.0 text. read() first joins physical lines into logical
 * ones: folded lines, 2.1 quoted-printable soft breaks and bare base64 lines. Reader then walks
 * them: BEGIN:VCARD opens a card, END:VCARD appends it, and each other line becomes a Property
 * with parsed parameters and a decoded value. 2.1 values are re-escaped into the 3.0/4.0 form so
 * later code sees one escaping, and inline binary properties are counted and dropped. write()
 * emits one card as 3.0 or 4.0, adding FN (and N for 3.0) when missing, reshaping TYPE and PREF
 * for the version and folding lines.
 */
#include "vcard.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace qm::vcard {

namespace {

// Properties whose inline data Reader::property skips.
bool isBinaryName(const QString &name)
{
    return name == QLatin1String("PHOTO") || name == QLatin1String("LOGO") || name == QLatin1String("SOUND")
        || name == QLatin1String("KEY");
}

// Properties whose values are ;-separated components; canonicalFrom21 splits only these (and
// CATEGORIES) at a semicolon.
bool isCompound(const QString &name)
{
    return name == QLatin1String("N") || name == QLatin1String("ADR") || name == QLatin1String("ORG");
}

// Splits at sep outside double quotes.
QList<QByteArray> splitOutsideQuotes(const QByteArray &text, char sep)
{
    QList<QByteArray> parts;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        // A quote toggles the state, so a separator inside quotes stays in its part: a,"b,c",d
        // splits into a, "b,c" and d, with the quotes kept for unquote.
        if (c == '"')
            quoted = !quoted;
        else if (c == sep && !quoted) {
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    parts << text.mid(start);
    return parts;
}

// Trims, then removes one pair of quotes only when the value both starts and ends with one; a
// single quote stays.
QByteArray unquote(QByteArray v)
{
    v = v.trimmed();
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
        v = v.mid(1, v.size() - 2);
    return v;
}

// The bare words taken as an encoding; parseParams treats any other bare word as a TYPE.
bool isEncodingWord(const QByteArray &upper)
{
    return upper == "QUOTED-PRINTABLE" || upper == "BASE64" || upper == "B" || upper == "8BIT" || upper == "7BIT";
}

// Merges into an existing parameter of the same name, so TYPE=home;TYPE=voice and 2.1's bare
// HOME;VOICE both end up as one TYPE parameter.
void addParam(QList<Param> &params, const QString &name, const QStringList &values)
{
    for (Param &p : params)
        if (p.name == name) {
            p.values << values;
            return;
        }
    params << Param{name, values};
}

QList<Param> parseParams(const QList<QByteArray> &raw)
{
    QList<Param> params;
    for (const QByteArray &item : raw) {
        const qsizetype eq = item.indexOf('=');
        if (eq < 0) { // 2.1's bare parameter
            const QByteArray upper = item.trimmed().toUpper();
            if (upper.isEmpty())
                continue;
            if (isEncodingWord(upper))
                addParam(params, QStringLiteral("ENCODING"), {QString::fromLatin1(upper)});
            else
                addParam(params, QStringLiteral("TYPE"), {QString::fromLatin1(upper).toLower()});
            continue;
        }
        // Names are upper-cased. TYPE values are lower-cased and split twice, at commas outside
        // quotes and again inside each quoted value, so TYPE="home,voice",pref gives home, voice
        // and pref. Other parameters keep the case of their values and any commas inside quotes.
        const QString name = QString::fromLatin1(item.left(eq).trimmed().toUpper());
        QStringList values;
        const bool isType = name == QLatin1String("TYPE");
        for (const QByteArray &v : splitOutsideQuotes(item.mid(eq + 1), ','))
            for (const QByteArray &one : isType ? unquote(v).split(',') : QList<QByteArray>{unquote(v)})
                values << (isType ? QString::fromUtf8(one.trimmed()).toLower() : QString::fromUtf8(one));
        addParam(params, name, values);
    }
    return params;
}

// -1 marks a byte that is not a hex digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray decodeQuotedPrintable(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        // An = followed by two hex digits becomes one byte (=3D gives 0x3D). An = as the very last
        // byte is a soft break and is dropped. Any other = is copied as it is.
        if (c == '=' && i + 2 < in.size() && hexValue(in.at(i + 1)) >= 0 && hexValue(in.at(i + 2)) >= 0) {
            out += char(hexValue(in.at(i + 1)) * 16 + hexValue(in.at(i + 2)));
            i += 2;
        } else if (c == '=' && i + 1 == in.size()) {
            // a soft break at the very end
        } else {
            out += c;
        }
    }
    return out;
}

QString decodeUtf8OrLegacy(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // Stateless decoding lets hasError report invalid UTF-8 anywhere in this one call.
    if (!utf8.hasError())
        return text;
    // Older Chinese phones wrote their own code page without naming it.
    bool ok = false;
    // If iconv cannot open GB18030, the bytes are read as Latin-1, which gives every byte a
    // character.
    text = decodeCharset(bytes, "GB18030", &ok);
    return ok ? text : QString::fromLatin1(bytes);
}

// 2.1 knows only \; and \\ as escapes: turn a value into the escaped form of 3.0/4.0.
QString canonicalFrom21(const QString &name, const QString &raw)
{
    QStringList parts;
    QString current;
    const bool compound = isCompound(name);
    const bool list = name == QLatin1String("CATEGORIES");
    // For N, ADR and ORG an unescaped ; splits components. For CATEGORIES both ; and , split
    // items, which are joined back with commas. Any other property stays one part. Each part is
    // then escaped, so NOTE a;b,c becomes a\;b\,c and CATEGORIES a;b becomes a,b.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('\\') && i + 1 < raw.size()
            && (raw.at(i + 1) == QLatin1Char(';') || raw.at(i + 1) == QLatin1Char('\\'))) {
            current += raw.at(++i);
        } else if ((compound || list) && (c == QLatin1Char(';') || (list && c == QLatin1Char(',')))) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    for (QString &p : parts)
        p = escape(p);
    return parts.join(list ? QLatin1Char(',') : QLatin1Char(';'));
}

struct LogicalLine {
    // The physical line number where the logical line begins, used in problem messages.
    QByteArray text;
    int line = 0;
};

// Whether the part before the first ':' holds word (upper case), in any case.
bool headerHas(const QByteArray &line, const char *word)
{
    const qsizetype colon = line.indexOf(':');
    const qsizetype end = colon < 0 ? line.size() : colon;
    const qsizetype length = qsizetype(qstrlen(word));
    // Only the part before the first colon is scanned, so a value that contains the word does not
    // count.
    for (qsizetype i = 0; i + length <= end; ++i)
        if (qstrnicmp(line.constData() + i, word, size_t(length)) == 0)
            return true;
    return false;
}

// Joins folded lines, 2.1's quoted-printable soft breaks and 2.1's unindented base64
// lines into logical lines.
QList<LogicalLine> logicalLines(const QByteArray &bytes)
{
    QList<LogicalLine> lines;
    qsizetype pos = 0;
    int number = 0;
    bool qpOpen = false; // the last line ended in a soft break
    bool base64Open = false;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(pos, end - pos);
        pos = end + 1;
        ++number;
        if (line.endsWith('\r'))
            line.chop(1);
        // The order matters. An open quoted-printable soft break takes the next line whatever it
        // starts with, dropping the trailing =. Then a leading space or tab continues the line.
        // Then, after a BASE64 header, a non-empty line without a colon is appended as data.
        if (!lines.isEmpty() && qpOpen) {
            lines.last().text.chop(1);
            lines.last().text += line;
        } else if (!lines.isEmpty() && !line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')) {
            lines.last().text += line.mid(1);
        } else if (!lines.isEmpty() && base64Open && !line.isEmpty() && !line.contains(':')) {
            lines.last().text += line;
        } else {
            // A blank line closes both kinds of open continuation and is not kept.
            if (line.trimmed().isEmpty()) {
                base64Open = false;
                qpOpen = false;
                continue;
            }
            lines << LogicalLine{line, number};
            // base64Open changes only when a new logical line starts; continuation lines leave it
            // as it is.
            base64Open = headerHas(line, "BASE64");
        }
        // Recomputed after every physical line: a quoted-printable property stays open while its
        // joined text still ends in =.
        qpOpen = lines.last().text.endsWith('=') && headerHas(lines.last().text, "QUOTED-PRINTABLE");
    }
    return lines;
}

struct RawProperty {
    QString group;
    QString name;
    QList<QByteArray> params;
    QByteArray value;
};

bool splitProperty(const QByteArray &line, RawProperty *out)
{
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == '"')
            quoted = !quoted;
        else if (line.at(i) == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    // The first colon outside quotes ends the header. No colon, or a colon at position 0, means
    // the line is not a property.
    if (colon <= 0)
        return false;
    QList<QByteArray> head = splitOutsideQuotes(line.left(colon), ';');
    QByteArray name = head.takeFirst().trimmed();
    // The group is everything before the last dot of the name, so item1.TEL gives group item1 and
    // name TEL.
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0) {
        out->group = QString::fromLatin1(name.left(dot));
        name = name.mid(dot + 1);
    }
    if (name.isEmpty())
        return false;
    out->name = QString::fromLatin1(name.toUpper());
    out->params = head;
    out->value = line.mid(colon + 1);
    return true;
}

// Holds at most one open card. line() must be called for the logical lines in order and finish()
// once after them, so a card still open at the end is reported.
class Reader {
    Q_DECLARE_TR_FUNCTIONS(qm::vcard)
public:
    ReadResult result;

    void line(const LogicalLine &l)
    {
        RawProperty raw;
        if (!splitProperty(l.text, &raw)) {
            problem(l.line, tr("Line %1 is not a vCard property and was skipped.").arg(l.line), false);
            return;
        }
        const QByteArray upperValue = raw.value.trimmed().toUpper();
        // A BEGIN inside an open card reports the open one as cut short and starts over, dropping
        // its properties. Each card counts as 2.1 until a VERSION line says otherwise.
        if (raw.name == QLatin1String("BEGIN") && upperValue == "VCARD") {
            if (open_)
                cutShort(l.line);
            open_ = true;
            card_ = Card{};
            card_.version = Version::V21;
            card_.firstLine = l.line;
            return;
        }
        if (!open_) {
            problem(l.line, tr("Line %1 lies outside any card and was skipped.").arg(l.line), false);
            return;
        }
        if (raw.name == QLatin1String("END") && upperValue == "VCARD") {
            result.cards << card_;
            open_ = false;
            return;
        }
        if (raw.name == QLatin1String("VERSION")) {
            // Any VERSION other than 2.1 or 3.0 is taken as 4.0. Properties read before the
            // VERSION line were decoded under the version known at that point.
            card_.version = upperValue == "2.1" ? Version::V21 : upperValue == "3.0" ? Version::V30 : Version::V40;
            return;
        }
        property(raw, l.line);
    }

    void finish(int lastLine)
    {
        if (open_)
            cutShort(lastLine);
    }

private:
    void problem(int line, const QString &reason, bool left) { result.problems << Problem{line, reason, left}; }

    void cutShort(int line)
    {
        // Reported as left out, under the line where the card began.
        problem(card_.firstLine,
            tr("The card that begins on line %1 ends before END:VCARD (line %2) and was left out.")
                .arg(card_.firstLine)
                .arg(line),
            true);
    }

    void property(const RawProperty &raw, int line)
    {
        Property p;
        p.group = raw.group;
        p.name = raw.name;
        p.params = parseParams(raw.params);
        // Only the first ENCODING value counts, compared in upper case.
        const QString encoding = p.paramValues(QStringLiteral("ENCODING")).value(0).toUpper();
        // PHOTO, LOGO, SOUND and KEY are dropped when given as base64 or a data: URI; the same
        // property given as any other value is kept.
        if (isBinaryName(p.name)
            && (encoding == QLatin1String("B") || encoding == QLatin1String("BASE64")
                || raw.value.startsWith("data:"))) {
            ++result.skippedBinaries;
            return;
        }
        p.value = decodeValue(p, raw.value, encoding, line);
        // ENCODING and CHARSET are removed once the value is decoded, so write() does not emit
        // them beside plain text.
        QList<Param> kept;
        for (const Param &param : std::as_const(p.params))
            if (param.name != QLatin1String("ENCODING") && param.name != QLatin1String("CHARSET"))
                kept << param;
        p.params = kept;
        card_.properties << p;
    }

    QString decodeValue(const Property &p, const QByteArray &rawValue, const QString &encoding, int line)
    {
        const QByteArray bytes
            = encoding == QLatin1String("QUOTED-PRINTABLE") ? decodeQuotedPrintable(rawValue) : rawValue;
        const QString charset = p.paramValues(QStringLiteral("CHARSET")).value(0);
        QString text;
        bool ok = true;
        // A named charset other than UTF-8 goes through iconv. With no charset, with UTF-8, or
        // when iconv cannot open the charset, the bytes go through decodeUtf8OrLegacy. Only a
        // charset that cannot be opened is reported.
        if (!charset.isEmpty() && charset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
            text = decodeCharset(bytes, charset.toLatin1(), &ok);
        if (charset.isEmpty() || !ok || charset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
            text = decodeUtf8OrLegacy(bytes);
        if (!ok)
            problem(line,
                tr("Line %1 names an unknown character set \"%2\"; its text was read as UTF-8.").arg(line).arg(charset),
                false);
        // 2.1 values are re-escaped so Property::text and components behave the same for every
        // version.
        return card_.version == Version::V21 ? canonicalFrom21(p.name, text) : text;
    }

    bool open_ = false;
    Card card_;
};

QString paramText(const QString &value)
{
    // A value containing :, ; or , is wrapped in quotes, with any quotes inside it removed.
    if (value.contains(QLatin1Char(':')) || value.contains(QLatin1Char(';')) || value.contains(QLatin1Char(',')))
        return QLatin1Char('"') + QString(value).remove(QLatin1Char('"')) + QLatin1Char('"');
    return value;
}

bool droppedIn40(const QString &name)
{
    // Properties skipped when writing 4.0.
    static const QStringList names = {QStringLiteral("LABEL"), QStringLiteral("AGENT"), QStringLiteral("CLASS"),
        QStringLiteral("MAILER"), QStringLiteral("NAME"), QStringLiteral("PROFILE"), QStringLiteral("SORT-STRING")};
    return names.contains(name);
}

// TYPE and PREF in the form the version writes them.
QList<Param> paramsFor(const Property &p, Version version)
{
    QList<Param> out;
    QStringList types = p.paramValues(QStringLiteral("TYPE"));
    QString pref = p.paramValues(QStringLiteral("PREF")).value(0);
    // pref can come as TYPE=pref or as PREF=n. For 4.0, TYPE=pref becomes PREF=1 unless a PREF is
    // already there, and the internet and x400 types go. For 3.0, either form becomes TYPE=pref
    // and PREF is dropped. E.g. TYPE=work,pref written as 4.0 gives TYPE=work;PREF=1.
    const bool typePref = types.removeAll(QStringLiteral("pref")) > 0;
    if (version == Version::V40) {
        types.removeAll(QStringLiteral("internet"));
        types.removeAll(QStringLiteral("x400"));
        if (typePref && pref.isEmpty())
            pref = QStringLiteral("1");
    } else if (typePref || !pref.isEmpty()) {
        types << QStringLiteral("pref");
        pref.clear();
    }
    if (!types.isEmpty())
        out << Param{QStringLiteral("TYPE"), types};
    if (!pref.isEmpty())
        out << Param{QStringLiteral("PREF"), {pref}};
    // Other parameters follow TYPE and PREF in their original order.
    for (const Param &param : p.params)
        if (param.name != QLatin1String("TYPE") && param.name != QLatin1String("PREF"))
            out << param;
    return out;
}

// Builds group.NAME;PARAM=v,v:value, folds it as UTF-8 bytes and ends it with CRLF; the value is
// written as stored, already escaped.
QByteArray propertyLine(const Property &p, Version version)
{
    QString line;
    if (!p.group.isEmpty())
        line += p.group + QLatin1Char('.');
    line += p.name;
    for (const Param &param : paramsFor(p, version)) {
        QStringList values;
        for (const QString &v : param.values)
            values << paramText(v);
        line += QLatin1Char(';') + param.name + QLatin1Char('=') + values.join(QLatin1Char(','));
    }
    line += QLatin1Char(':') + p.value;
    return fold(line.toUtf8()) + "\r\n";
}

} // namespace

QStringList Property::paramValues(const QString &wanted) const
{
    for (const Param &p : params)
        if (p.name == wanted)
            return p.values;
    return {};
}

bool Property::hasType(const QString &type) const
{
    // pref also matches a PREF parameter of any value; other types are compared in lower case, the
    // case parseParams stores them in.
    if (type == QLatin1String("pref") && !paramValues(QStringLiteral("PREF")).isEmpty())
        return true;
    return paramValues(QStringLiteral("TYPE")).contains(type.toLower());
}

// Replaces the values of the first parameter with that name, or appends a new one.
void Property::setParam(const QString &wanted, const QStringList &values)
{
    for (Param &p : params)
        if (p.name == wanted) {
            p.values = values;
            return;
        }
    params << Param{wanted, values};
}

QString Property::text() const { return unescape(value); }

namespace {
QStringList splitUnescaped(const QString &value, QChar sep)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // An escaped pair is copied whole, so an escaped separator never splits. Each part is
        // unescaped only after splitting: Doe\;Jr;John split at ; gives Doe;Jr and John.
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            current += c;
            current += value.at(++i);
        } else if (c == sep) {
            parts << unescape(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts << unescape(current);
    return parts;
}
} // namespace

QStringList Property::components() const { return splitUnescaped(value, QLatin1Char(';')); }

QStringList Property::listValues() const { return splitUnescaped(value, QLatin1Char(',')); }

const Property *Card::first(const QString &name) const
{
    // Names are compared exactly; the reader stores them upper-cased.
    for (const Property &p : properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

QList<const Property *> Card::all(const QString &name) const
{
    QList<const Property *> found;
    for (const Property &p : properties)
        if (p.name == name)
            found << &p;
    return found;
}

QString Card::text(const QString &name) const
{
    const Property *p = first(name);
    return p ? p->text() : QString();
}

void Card::remove(const QString &name)
{
    properties.removeIf([&](const Property &p) { return p.name == name; });
}

ReadResult read(const QByteArray &bytes)
{
    Reader reader;
    const QList<LogicalLine> lines = logicalLines(bytes);
    for (const LogicalLine &l : lines)
        reader.line(l);
    // finish gets the number of the last logical line, or 0 for empty input, for its cut-short
    // message.
    reader.finish(lines.isEmpty() ? 0 : lines.last().line);
    return reader.result;
}

QByteArray write(const Card &card, Version version)
{
    QByteArray out = "BEGIN:VCARD\r\nVERSION:";
    // Any version other than 3.0 is written as 4.0, 2.1 included.
    out += version == Version::V30 ? "3.0\r\n" : "4.0\r\n";
    QString fn = card.text(QStringLiteral("FN"));
    // When the card's FN text is empty, a new FN built from N (empty when there is no N) is
    // written first.
    if (fn.isEmpty()) {
        const Property *n = card.first(QStringLiteral("N"));
        fn = n ? nameFromN(*n) : QString();
        out += propertyLine(Property{{}, QStringLiteral("FN"), {}, escape(fn)}, version);
    }
    // 3.0 output gets an N from the name, with the other four components empty, when the card has
    // none.
    if (version == Version::V30 && !card.first(QStringLiteral("N")))
        out += propertyLine(Property{{}, QStringLiteral("N"), {}, escape(fn) + QStringLiteral(";;;;")}, version);
    for (const Property &p : card.properties) {
        if (p.name == QLatin1String("VERSION") || (version == Version::V40 && droppedIn40(p.name)))
            continue;
        // An empty FN in the card is skipped when the built name is also empty, leaving only the
        // FN written above.
        if (p.name == QLatin1String("FN") && fn.isEmpty() && p.value.isEmpty())
            continue;
        out += propertyLine(p, version);
    }
    out += "END:VCARD\r\n";
    return out;
}

QString nameFromN(const Property &n)
{
    const QStringList c = n.components(); // family; given; additional; prefix; suffix
    const auto hasHan = [](const QString &text) {
        return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.script() == QChar::Script_Han; });
    };
    // With Han characters in the family or given name, the result is family then given with no
    // space. Otherwise it is prefix, given, additional, family and suffix joined by spaces, with
    // empty ones left out: Doe;John;;Dr.; gives Dr. John Doe.
    if (hasHan(c.value(0)) || hasHan(c.value(1)))
        return (c.value(0) + c.value(1)).trimmed();
    QStringList parts{c.value(3), c.value(1), c.value(2), c.value(0), c.value(4)};
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' ')).trimmed();
}

QString escape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Backslash, comma and semicolon get a backslash. A CRLF pair, a lone CR and a lone LF
        // each become \n, so a;b, then CRLF, then c gives a\;b\nc.
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';'))
            out += QLatin1Char('\\'), out += c;
        else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue;
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
    return out;
}

QString unescape(const QString &value)
{
    // Text without a backslash is returned as it is. Otherwise \n or \N becomes a newline, any
    // other escaped character stands for itself, and a trailing lone backslash is kept.
    if (!value.contains(QLatin1Char('\\')))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        out += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QChar(QLatin1Char('\n')) : next;
    }
    return out;
}

// Escapes each component and joins them with semicolons, the form Property::components splits.
QString joinComponents(const QStringList &components)
{
    QStringList escaped;
    for (const QString &c : components)
        escaped << escape(c);
    return escaped.join(QLatin1Char(';'));
}

QByteArray fold(const QByteArray &line)
{
    // The first piece holds 75 bytes and later ones 74, since each continuation starts with a
    // space. A cut landing on a UTF-8 continuation byte moves back to the start of that character.
    // E.g. a 160-byte ASCII line gives pieces of 75, 74 and 11 bytes.
    if (line.size() <= 75)
        return line;
    QByteArray out;
    out.reserve(line.size() + line.size() / 74 * 3);
    qsizetype pos = 0;
    int room = 75;
    while (line.size() - pos > room) {
        qsizetype cut = pos + room;
        while (cut > pos + 1 && (uchar(line.at(cut)) & 0xC0) == 0x80)
            --cut; // never inside a UTF-8 character
        out += line.mid(pos, cut - pos);
        out += "\r\n ";
        pos = cut;
        room = 74;
    }
    out += line.mid(pos);
    return out;
}

QString decodeCharset(const QByteArray &bytes, const QByteArray &charset, bool *ok)
{
    // ok is false only when iconv cannot open the charset. Invalid or incomplete input bytes are
    // skipped one at a time and conversion goes on. Any other error stops it, and what was
    // converted so far is returned. The output buffer holds four bytes per input byte plus four.
    iconv_t cd = iconv_open("UTF-8", charset.constData());
    if (cd == iconv_t(-1)) {
        *ok = false;
        return {};
    }
    *ok = true;
    QByteArray out(bytes.size() * 4 + 4, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *to = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &to, &outLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        ++in, --inLeft; // a byte the set cannot read: skip it
    }
    iconv_close(cd);
    out.truncate(qsizetype(to - out.data()));
    return QString::fromUtf8(out);
}

} // namespace qm::vcard
