#include "browserrules.h"

#include <QDir>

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
        return QStringLiteral("New Page");
    return url.toString();
}

bool canCloseTab(int tabCount) { return tabCount >= 2; }

int tabAfterClose(int closedIndex) { return closedIndex > 0 ? closedIndex - 1 : 0; }

bool opensTab(WindowRequest request, bool closingTab) { return !closingTab && request != WindowRequest::Dialog; }

QUrl addressToLoad(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // No look-ups here: the text is read as typed, a bare host becoming http://host.
    return QUrl::fromUserInput(t);
}

} // namespace qm

namespace qm {

bool refusesLocalFile(const QUrl &url, const QString &programDir, bool openedByUser)
{
    if (openedByUser || !url.isLocalFile())
        return false;
    const QString dir = QDir::cleanPath(programDir) + u'/';
    const QString path = QDir::cleanPath(url.toLocalFile());
    return path.startsWith(dir) || path + u'/' == dir;
}

} // namespace qm
