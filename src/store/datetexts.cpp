#include "datetexts.h"
#include "error.h"

#include <QRegularExpression>
#include <optional>

namespace qm {

namespace {

std::optional<QLocale> &localeOverride()
{
    static std::optional<QLocale> l;
    return l;
}

// Replaces each run of exactly n letters ch in a format by repl; longer runs are left.
QString replaceRun(const QString &format, QChar ch, int n, const QString &repl)
{
    QString out;
    bool quoted = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        int j = i;
        while (j < format.size() && format.at(j) == c)
            ++j;
        const int run = j - i;
        if (!quoted && c == ch && run == n)
            out += repl;
        else
            out += format.mid(i, run);
        i = j;
    }
    return out;
}

// Formats for reading: accept one or two digits wherever the format writes two.
QString lenient(QString f)
{
    for (QChar c : {u'd', u'M', u'h', u'H', u'm', u's'})
        f = replaceRun(f, c, 2, QString(c));
    return f;
}

QString narrowShortDateFormat() { return DateTexts::locale().dateFormat(QLocale::ShortFormat); }

const QDate kTimeOnlyDate(1899, 12, 30);

} // namespace

QLocale DateTexts::locale() { return localeOverride() ? *localeOverride() : QLocale::system(); }
void DateTexts::setLocale(const QLocale &l) { localeOverride() = l; }
void DateTexts::resetLocale() { localeOverride().reset(); }

QString DateTexts::shortDateFormat()
{
    QString f = narrowShortDateFormat();
    // "yy" alone is a two-digit year; "yyyy" already has four.
    return replaceRun(f, u'y', 2, QStringLiteral("yyyy"));
}

QString DateTexts::longTimeFormat()
{
    QString f = locale().timeFormat(QLocale::LongFormat);
    // Drop the time-zone name (t, tt, ttt, tttt) and the spaces around it.
    static const QRegularExpression zone(QStringLiteral("\\s*\\(?t+\\)?\\s*"));
    QString out;
    bool quoted = false;
    int start = 0;
    for (int i = 0; i <= f.size(); ++i) {
        if (i == f.size() || f.at(i) == u'\'') {
            QString part = f.mid(start, i - start);
            if (!quoted)
                part.replace(zone, QStringLiteral(" "));
            out += part;
            if (i < f.size())
                out += f.at(i);
            quoted = !quoted;
            start = i + 1;
        }
    }
    return out.trimmed();
}

QString DateTexts::dateToText(const QDate &date) { return locale().toString(date, shortDateFormat()); }
QString DateTexts::timeToText(const QTime &time) { return locale().toString(time, longTimeFormat()); }
QString DateTexts::dateTimeToText(const QDateTime &moment)
{
    return dateToText(moment.date()) + u' ' + timeToText(moment.time());
}

QDate DateTexts::textToDate(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return {};
    const QLocale l = locale();
    QDate d = l.toDate(text, lenient(shortDateFormat()));
    if (d.isValid())
        return d;
    // Texts written with a two-digit year: read them in the window 1930..2029.
    const QString narrow = narrowShortDateFormat();
    if (narrow != shortDateFormat()) {
        d = l.toDate(text, lenient(narrow));
        if (d.isValid() && d.year() < 1930)
            d = d.addYears(100);
        if (d.isValid())
            return d;
    }
    d = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    return d;
}

QTime DateTexts::textToTime(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return {};
    const QLocale l = locale();
    for (const QString &f :
        {longTimeFormat(), l.timeFormat(QLocale::ShortFormat), QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        const QTime t = l.toTime(text, lenient(f));
        if (t.isValid())
            return t;
    }
    return {};
}

QDateTime DateTexts::textToDateTime(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return {};
    const QDate d = textToDate(text);
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    // A date and a time: try each split at a space, date first.
    for (int i = text.indexOf(u' '); i > 0; i = text.indexOf(u' ', i + 1)) {
        const QDate date = textToDate(text.left(i));
        if (!date.isValid())
            continue;
        const QTime time = textToTime(text.mid(i + 1));
        if (time.isValid())
            return QDateTime(date, time);
    }
    const QTime t = textToTime(text);
    if (t.isValid())
        return QDateTime(kTimeOnlyDate, t);
    return {};
}

QDate DateTexts::toDate(const QString &text)
{
    const QDate d = textToDate(text);
    if (!d.isValid())
        throw Error(QStringLiteral("'%1' is not a valid date").arg(text));
    return d;
}

QTime DateTexts::toTime(const QString &text)
{
    const QTime t = textToTime(text);
    if (!t.isValid())
        throw Error(QStringLiteral("'%1' is not a valid time").arg(text));
    return t;
}

QDateTime DateTexts::toDateTime(const QString &text)
{
    const QDateTime m = textToDateTime(text);
    if (!m.isValid())
        throw Error(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return m;
}

QString DateTexts::display(const QVariant &stored)
{
    const QString text = stored.toString();
    static const QRegularExpression iso(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}:\\d{2}(?::\\d{2})?))?$"));
    const auto m = iso.match(text);
    if (!m.hasMatch())
        return text;
    const QDate d = QDate::fromString(m.captured(1), Qt::ISODate);
    if (!d.isValid())
        return text;
    if (m.captured(2).isEmpty())
        return dateToText(d);
    const QTime t = QTime::fromString(m.captured(2),
        m.captured(2).size() == 5 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
    return t.isValid() ? dateTimeToText(QDateTime(d, t)) : text;
}

} // namespace qm
