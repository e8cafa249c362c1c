/*
 * Turns a received mail's stored text into what the reading window shows. savedPartName takes an
 * attachment's name from the content's last line. receivedMailView shows that part when it is a
 * plain-named ".tmp" file in the mailbox, copying an HTML part into the view folder first.
 * Otherwise it writes HTML content out as a page, and anything else becomes decoded text.
 */
#include "mailreading.h"
#include "encodedword.h"
#include "error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qm {

namespace {

// Drops one trailing carriage return, so CRLF lines compare like LF lines.
QString lineWithoutReturn(QStringView line) { return (line.endsWith(u'\r') ? line.chopped(1) : line).toString(); }

} // namespace

QString savedPartName(const QString &content)
{
    QStringView text(content);
    // Without this chop, content ending in a line break would make the empty text after it the
    // last line.
    if (text.endsWith(u'\n'))
        text.chop(1);
    const QString last = lineWithoutReturn(text.mid(text.lastIndexOf(u'\n') + 1));
    if (last.size() < 7)
        return QString();
    // Index 6 is the seventh character: for `File "a.tmp" extracted`, rest is `a.tmp" extracted`
    // and the quote at 5 leaves "a.tmp".
    const QString rest = last.mid(6);
    const qsizetype quote = rest.indexOf(u'"');
    return quote < 0 ? rest : rest.left(quote);
}

bool looksLikeHtml(const QByteArray &start)
{
    // Only the first kilobyte is lowered and searched; a marker further on is not seen.
    QByteArray head = start.left(1024).toLower();
    if (head.startsWith("\xef\xbb\xbf"))
        head.remove(0, 3);
    head = head.trimmed();
    return head.startsWith("<!doctype html") || head.contains("<html") || head.contains("<body");
}

namespace {

void writeView(const QString &file, const QByteArray &bytes)
{
    // The folder is made first. QSaveFile renames its temporary only on commit, so a failed write
    // leaves an earlier page as it was.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) < 0 || !out.commit())
        throw Error(QCoreApplication::translate("qm", "Cannot write %1: %2").arg(file, out.errorString()));
}

// A saved part's first kilobyte, or nothing when it cannot be read.
QByteArray startOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(1024) : QByteArray();
}

} // namespace

ReadView receivedMailView(const QString &content, const QString &mailbox, const QString &viewDir,
    const QString &partType)
{
    ReadView view;
    const QString part = savedPartName(content);
    // Only a plain name inside the mailbox: the line comes from the sender's mail.
    const bool plainName = !part.isEmpty() && QFileInfo(part).fileName() == part && part != QLatin1String("..")
        && !part.contains(QLatin1Char('/')) && !part.contains(QLatin1Char('\\'));
    const QString partFile = QDir(mailbox).filePath(part);
    if (plainName && part.contains(QLatin1String(".tmp")) && QFileInfo(partFile).isFile()) {
        view.kind = ReadView::Browser;
        view.file = partFile;
        // Only the type before any parameter counts: "Text/HTML; charset=utf-8" compares as
        // "text/html", ignoring case.
        const bool html = partType.isEmpty() ? looksLikeHtml(startOf(partFile))
                                             : partType.section(QLatin1Char(';'), 0, 0)
                                                   .trimmed()
                                                   .compare(QLatin1String("text/html"), Qt::CaseInsensitive)
                == 0;
        if (html) {
            // Its name says nothing of its type: the engine reads a copy named as a page.
            QFile f(partFile);
            if (!f.open(QIODevice::ReadOnly))
                throw Error(QCoreApplication::translate("qm", "Cannot read %1: %2").arg(partFile, f.errorString()));
            view.file = QDir(viewDir).filePath(kHtmlMailFile);
            writeView(view.file, f.readAll());
        }
        return view;
    }
    // With no line break, indexOf gives -1 and left(-1) returns the whole content as the first
    // line.
    const QString first = lineWithoutReturn(content.left(content.indexOf(u'\n')));
    if (first.toLower().contains(QLatin1String("<html>")) || looksLikeHtml(content.left(1024).toUtf8())) {
        view.kind = ReadView::Browser;
        view.file = QDir(viewDir).filePath(kHtmlMailFile);
        // The text is Unicode whatever charset the page names; the byte order mark tells the engine.
        writeView(view.file, "\xEF\xBB\xBF" + content.toUtf8());
        return view;
    }
    view.text = DecodeEncodedWord(content);
    return view;
}

} // namespace qm
