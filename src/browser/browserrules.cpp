#include "browserrules.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace qm {

QString tabCaption(const QString &title)
{
    constexpr int longest = 10;
    if (title.size() <= longest)
        return title;
    return title.left(longest - 2) + QStringLiteral("..");
}

QString newTabCaption(const QUrl &url)
{
    if (url.isEmpty() || url == QUrl(QStringLiteral("about:blank")))
        return QCoreApplication::translate("qm", "New Page");
    return url.toString();
}

bool canCloseTab(int tabCount) { return tabCount >= 2; }

int tabAfterClose(int closedIndex) { return closedIndex > 0 ? closedIndex - 1 : 0; }

int tabAfterPageClose(int closedIndex, int activeIndex)
{
    if (closedIndex == activeIndex)
        return tabAfterClose(closedIndex);
    return closedIndex < activeIndex ? activeIndex - 1 : activeIndex;
}

bool opensTab(WindowRequest request, bool closingTab) { return !closingTab && request != WindowRequest::Dialog; }

QUrl addressToLoad(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // No look-ups here: the text is read as typed, a bare host becoming http://host.
    return QUrl::fromUserInput(t);
}

bool AttemptLimit::allows(qint64 nowMs)
{
    while (!times_.isEmpty() && times_.first() <= nowMs - span_)
        times_.removeFirst();
    return times_.size() < most_;
}

void AttemptLimit::record(qint64 nowMs)
{
    times_.append(nowMs);
    // A page that keeps trying holds no more than the span's worth.
    while (times_.size() > most_)
        times_.removeFirst();
}

QString fileNameForTitle(const QString &title)
{
    static const QString unfit = QStringLiteral("/\\:*?\"<>|");
    constexpr int mostBytes = 200; // room for an extension within the 255 bytes of a name
    QString name;
    for (const QChar c : title.left(mostBytes + 100))
        name += (c.category() == QChar::Other_Control || unfit.contains(c)) ? QChar(u'_') : c;
    // Never half a character.
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    while (name.toUtf8().size() > mostBytes)
        name.chop(name.back().isLowSurrogate() ? 2 : 1);
    // No hidden file, nothing a desktop trims away.
    auto trimmable = [](QChar c) { return c.isSpace() || c == u'.'; };
    while (!name.isEmpty() && trimmable(name.front()))
        name.remove(0, 1);
    while (!name.isEmpty() && trimmable(name.back()))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("page") : name;
}

} // namespace qm

namespace qm {

namespace {
bool inside(const QString &path, const QString &dir)
{
    if (dir.isEmpty())
        return false;
    return path == dir || path.startsWith(dir.endsWith(u'/') ? dir : dir + u'/');
}
} // namespace

bool refusesLocalFile(const QString &asked, const QString &path, const LocalFileRule &rule, FileRequest request,
    const QString &pageFolder)
{
    if (request == FileRequest::Typed)
        return false;
    const QString proc = QStringLiteral("/proc");
    if (inside(QDir::cleanPath(asked), proc) || inside(path, proc))
        return true;
    // The nearest folder named decides: an open part of a closed folder stays open, a
    // closed folder inside an open one stays closed.
    qsizetype closed = -1, open = -1;
    for (const QString &dir : rule.closed)
        if (inside(path, dir))
            closed = std::max(closed, dir.size());
    for (const QString &dir : rule.open)
        if (inside(path, dir))
            open = std::max(open, dir.size());
    if (closed > open)
        return true;
    if (pageFolder.isEmpty())
        return false;
    switch (request) {
    case FileRequest::Read:
    case FileRequest::Frame:
        return true;
    case FileRequest::Part:
        return !inside(path, pageFolder);
    default:
        return false;
    }
}

} // namespace qm
