#include "mailreading.h"
#include "encodedword.h"
#include "error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace qm {

namespace {

QString lineWithoutReturn(QStringView line) { return (line.endsWith(u'\r') ? line.chopped(1) : line).toString(); }

} // namespace

QString savedPartName(const QString &content)
{
    QStringView text(content);
    if (text.endsWith(u'\n'))
        text.chop(1);
    const QString last = lineWithoutReturn(text.mid(text.lastIndexOf(u'\n') + 1));
    if (last.size() < 7)
        return QString();
    const QString rest = last.mid(6);
    const qsizetype quote = rest.indexOf(u'"');
    return quote < 0 ? rest : rest.left(quote);
}

ReadView receivedMailView(const QString &content, const QString &mailbox)
{
    ReadView view;
    const QString part = savedPartName(content);
    // Only a plain name inside the mailbox: the line comes from the sender's mail.
    const bool plainName = !part.isEmpty() && QFileInfo(part).fileName() == part && part != QLatin1String("..");
    if (plainName && part.contains(QLatin1String(".tmp")) && QFileInfo(QDir(mailbox).filePath(part)).isFile()) {
        view.kind = ReadView::Browser;
        view.file = QDir(mailbox).filePath(part);
        return view;
    }
    const QString first = lineWithoutReturn(content.left(content.indexOf(u'\n')));
    if (first.toLower().contains(QLatin1String("<html>"))) {
        view.kind = ReadView::Browser;
        view.file = QDir(mailbox).filePath(kHtmlMailFile);
        QSaveFile out(view.file);
        // The text is Unicode whatever charset the page names; the byte order mark tells the engine.
        if (!out.open(QIODevice::WriteOnly) || out.write("\xEF\xBB\xBF") < 0 || out.write(content.toUtf8()) < 0
            || !out.commit())
            throw Error(QStringLiteral("Cannot write %1: %2").arg(view.file, out.errorString()));
        return view;
    }
    view.text = DecodeEncodedWord(content);
    return view;
}

} // namespace qm
