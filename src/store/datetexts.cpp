#include "datetexts.h"
#include "error.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <optional>

namespace qm {

namespace {

std::optional<QLocale> &localeOverride()
{
    static std::optional<QLocale> l;
    return l;
}

// The formats of the locale in force, worked out once: the searches read every row.
struct Formats {
    QLocale locale;
    QString shortDate, narrowDate, longTime, shortTime;
    QStringList monthNames;
};

QString widenYear(const QString &format);
QString withoutZone(const QString &format);

std::optional<Formats> &formatsCache()
{
    static std::optional<Formats> f;
    return f;
}

const Formats &formats()
{
    std::optional<Formats> &cache = formatsCache();
    if (!cache) {
        Formats f;
        f.locale = localeOverride() ? *localeOverride() : QLocale::system();
        f.narrowDate = f.locale.dateFormat(QLocale::ShortFormat);
        f.shortDate = widenYear(f.narrowDate);
        f.longTime = withoutZone(f.locale.timeFormat(QLocale::LongFormat));
        f.shortTime = f.locale.timeFormat(QLocale::ShortFormat);
        for (int m = 1; m <= 12; ++m)
            f.monthNames << f.locale.monthName(m, QLocale::ShortFormat);
        cache = f;
    }
    return *cache;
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

QString narrowShortDateFormat() { return formats().narrowDate; }

// Pieces shared by the fast date and time readers below. t is the reading position.
int runAt(const QString &format, int f)
{
    int run = 1;
    while (f + run < format.size() && format.at(f + run) == format.at(f))
        ++run;
    return run;
}

// Reads up to maxDigits digits; returns how many were read.
int readNumber(const QString &text, int &t, int maxDigits, int *value)
{
    int digits = 0;
    *value = 0;
    while (t < text.size() && digits < maxDigits && text.at(t).isDigit()) {
        *value = *value * 10 + text.at(t).digitValue();
        ++t;
        ++digits;
    }
    return digits;
}

// A separator of the format, repeated run times.
bool matchLiteral(const QString &text, int &t, QChar c, int run)
{
    for (int i = 0; i < run; ++i, ++t)
        if (t >= text.size() || text.at(t) != c)
            return false;
    return true;
}

// A word of the locale (a month name, AM or PM), without regard to case.
bool matchWord(const QString &text, int &t, const QString &word)
{
    if (word.isEmpty() || text.mid(t, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    t += word.size();
    return true;
}

// Reads a date written in an all-numeric format (d, dd, M, MM, yy, yyyy and separators)
// without the general parser, which is far too slow for a search that reads every row.
// Returns false when the format has other fields (month names and the like).
bool parseNumericDate(const QString &text, const QString &format, QDate *out)
{
    int day = -1, month = -1, year = -1;
    bool twoDigitYear = false;
    int t = 0;
    *out = QDate();
    for (int f = 0; f < format.size();) {
        const QChar c = format.at(f);
        const int run = runAt(format, f);
        f += run;
        if (c == u'M' && run == 3) {
            // An abbreviated month name of the locale.
            month = -1;
            for (int m = 1; m <= 12 && month < 0; ++m)
                if (matchWord(text, t, formats().monthNames[m - 1]))
                    month = m;
            if (month < 0)
                return true;
        } else if (c == u'd' || c == u'M' || c == u'y') {
            if ((c != u'y' && run > 2) || (c == u'y' && run != 2 && run != 4))
                return false;
            int value;
            const int digits = readNumber(text, t, c == u'y' ? run : 2, &value);
            if (digits == 0 || (c == u'y' && digits != run))
                return true;
            if (c == u'd')
                day = value;
            else if (c == u'M')
                month = value;
            else {
                year = value;
                twoDigitYear = run == 2;
            }
        } else if (c.isLetter() || c == u'\'') {
            return false;
        } else if (!matchLiteral(text, t, c, run)) {
            return true;
        }
    }
    if (t != text.size() || day < 0 || month < 0 || year < 0)
        return true;
    if (twoDigitYear)
        year += 1900; // as the general parser reads "yy"; the caller moves it into 1930..2029
    *out = QDate(year, month, day);
    return true;
}

// The locale's parser where the fast one cannot serve.
QDate parseDate(const QString &text, const QString &format)
{
    QDate d;
    if (parseNumericDate(text, format, &d))
        return d;
    return formats().locale.toDate(text, lenient(format));
}

// The same for times: h, hh, H, HH, m, mm, s, ss, the AM/PM marker and separators.
bool parseNumericTime(const QString &text, const QString &format, QTime *out)
{
    const QLocale &l = formats().locale;
    int hour = -1, minute = 0, second = 0;
    int pm = -1; // -1 no marker in the format, 0 am, 1 pm
    bool twelve = false;
    int t = 0;
    *out = QTime();
    for (int f = 0; f < format.size();) {
        const QChar c = format.at(f);
        int run = runAt(format, f);
        if (c == u'h' || c == u'H' || c == u'm' || c == u's') {
            if (run > 2)
                return false;
            int value;
            if (readNumber(text, t, 2, &value) == 0)
                return true;
            if (c == u'h' || c == u'H') {
                hour = value;
                twelve = c == u'h';
            } else if (c == u'm') {
                minute = value;
            } else {
                second = value;
            }
        } else if (c == u'A' || c == u'a') {
            if (f + 1 < format.size() && (format.at(f + 1) == u'P' || format.at(f + 1) == u'p'))
                run = 2;
            if (matchWord(text, t, l.amText()))
                pm = 0;
            else if (matchWord(text, t, l.pmText()))
                pm = 1;
            else
                return true;
        } else if (c.isLetter() || c == u'\'') {
            return false;
        } else if (c == u' ') {
            // Blanks in the format match any run of blanks, none included.
            while (t < text.size() && text.at(t).isSpace())
                ++t;
        } else if (!matchLiteral(text, t, c, run)) {
            return true;
        }
        f += run;
    }
    if (t != text.size() || hour < 0)
        return true;
    if (pm >= 0 || twelve) {
        if (hour < 1 || hour > 12 || pm < 0)
            return true;
        hour = hour % 12 + (pm == 1 ? 12 : 0);
    }
    *out = QTime(hour, minute, second);
    return true;
}

QDate parseIsoDate(const QString &text)
{
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return {};
    return QDate::fromString(text, Qt::ISODate);
}

// HH:mm:ss exactly, as the program stores times.
QTime parseIsoTime(const QString &text)
{
    if (text.size() != 8 || text.at(2) != u':' || text.at(5) != u':')
        return {};
    for (int i : {0, 1, 3, 4, 6, 7})
        if (!text.at(i).isDigit())
            return {};
    const auto two = [&](int i) { return text.at(i).digitValue() * 10 + text.at(i + 1).digitValue(); };
    return QTime(two(0), two(3), two(6));
}

const QDate kTimeOnlyDate(1899, 12, 30);

} // namespace

QLocale DateTexts::locale() { return formats().locale; }
void DateTexts::setLocale(const QLocale &l)
{
    localeOverride() = l;
    formatsCache().reset();
}

void DateTexts::resetLocale()
{
    localeOverride().reset();
    formatsCache().reset();
}

namespace {

QString widenYear(const QString &f)
{
    // "yy" alone is a two-digit year; "yyyy" already has four.
    return replaceRun(f, u'y', 2, QStringLiteral("yyyy"));
}

QString withoutZone(const QString &f)
{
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

} // namespace

QString DateTexts::shortDateFormat() { return formats().shortDate; }
QString DateTexts::longTimeFormat() { return formats().longTime; }

QString DateTexts::dateToText(const QDate &date) { return date.toString(Qt::ISODate); }
QString DateTexts::timeToText(const QTime &time) { return time.toString(QStringLiteral("HH:mm:ss")); }
QString DateTexts::dateTimeToText(const QDateTime &moment)
{
    return dateToText(moment.date()) + u' ' + timeToText(moment.time());
}

bool DateTexts::isStoredDate(const QString &text) { return parseIsoDate(text).isValid(); }
bool DateTexts::isStoredTime(const QString &text) { return parseIsoTime(text).isValid(); }

QString DateTexts::showDate(const QDate &date) { return locale().toString(date, shortDateFormat()); }
QString DateTexts::showTime(const QTime &time) { return locale().toString(time, longTimeFormat()); }
QString DateTexts::showDateTime(const QDateTime &moment)
{
    return showDate(moment.date()) + u' ' + showTime(moment.time());
}

QDate DateTexts::textToDate(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return {};
    QDate d = parseIsoDate(text); // dates the database filled
    if (d.isValid())
        return d;
    d = parseDate(text, shortDateFormat());
    if (d.isValid())
        return d;
    // Texts written with a two-digit year: read them in the window 1930..2029.
    const QString narrow = narrowShortDateFormat();
    if (narrow != shortDateFormat()) {
        d = parseDate(text, narrow);
        if (d.isValid() && d.year() < 1930)
            d = d.addYears(100);
        if (d.isValid())
            return d;
    }
    return parseDate(text, QStringLiteral("yyyy-M-d"));
}

QTime DateTexts::textToTime(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return {};
    if (const QTime iso = parseIsoTime(text); iso.isValid())
        return iso;
    const Formats &fm = formats();
    const QLocale &l = fm.locale;
    for (const QString &f : {fm.longTime, fm.shortTime, QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        QTime t;
        if (!parseNumericTime(text, f, &t))
            t = l.toTime(text, lenient(f));
        if (t.isValid())
            return t;
    }
    return {};
}

bool DateTexts::readDateTime(const QString &raw, QDate *date, QTime *time)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return false;
    *date = textToDate(text);
    *time = QTime(0, 0);
    if (date->isValid())
        return true;
    // A date and a time: try each split at a space, date first.
    for (int i = text.indexOf(u' '); i > 0; i = text.indexOf(u' ', i + 1)) {
        *date = textToDate(text.left(i));
        if (!date->isValid())
            continue;
        *time = textToTime(text.mid(i + 1));
        if (time->isValid())
            return true;
    }
    *time = textToTime(text);
    *date = kTimeOnlyDate;
    return time->isValid();
}

QDateTime DateTexts::textToDateTime(const QString &text)
{
    QDate d;
    QTime t;
    return readDateTime(text, &d, &t) ? QDateTime(d, t) : QDateTime();
}

QDate DateTexts::toDate(const QString &text)
{
    const QDate d = textToDate(text);
    if (!d.isValid())
        throw Error(QCoreApplication::translate("qm", "'%1' is not a valid date").arg(text));
    return d;
}

QTime DateTexts::toTime(const QString &text)
{
    const QTime t = textToTime(text);
    if (!t.isValid())
        throw Error(QCoreApplication::translate("qm", "'%1' is not a valid time").arg(text));
    return t;
}

QDateTime DateTexts::toDateTime(const QString &text)
{
    const QDateTime m = textToDateTime(text);
    if (!m.isValid())
        throw Error(QCoreApplication::translate("qm", "'%1' is not a valid date and time").arg(text));
    return m;
}

QString DateTexts::display(const QVariant &stored)
{
    const QString text = stored.toString();
    if (const QTime t = parseIsoTime(text); t.isValid())
        return showTime(t);
    static const QRegularExpression iso(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}:\\d{2}(?::\\d{2})?))?$"));
    const auto m = iso.match(text);
    if (!m.hasMatch())
        return text;
    const QDate d = QDate::fromString(m.captured(1), Qt::ISODate);
    if (!d.isValid())
        return text;
    if (m.captured(2).isEmpty())
        return showDate(d);
    const QTime t = QTime::fromString(m.captured(2),
        m.captured(2).size() == 5 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
    return t.isValid() ? showDateTime(QDateTime(d, t)) : text;
}

} // namespace qm
