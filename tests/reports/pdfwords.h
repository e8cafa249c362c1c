/*
 * Runs pdftotext -bbox on a PDF, scans its HTML output for page and word tags, and builds one list
 * of words per page, each box converted from points to millimetres. Each word joins the last page
 * opened. texts and findWord then read a page back as plain strings or find the n-th word with a
 * given text.
 */
#pragma once
// Reads a PDF back as words with their boxes in millimetres, through `pdftotext -bbox`.
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextDocumentFragment>

namespace qmtest {

struct PdfWord {
    QString text;
    double left, top, right, bottom; // mm from the page's top-left corner
};
using PdfPage = QList<PdfWord>;

inline QList<PdfPage> pdfWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // If pdftotext cannot run or takes longer than 60 s, the output is empty and no pages come
    // back.
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<PdfPage> pages;
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    // A point is 1/72 inch, so 72 pt becomes 25.4 mm.
    const double mm = 25.4 / 72;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            pages.append(PdfPage());
            continue;
        }
        if (pages.isEmpty())
            continue;
        // Decodes entities such as &amp; in the word text.
        const QString text = QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText();
        pages.last().append(PdfWord{text, m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm,
            m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm});
    }
    return pages;
}

inline QStringList texts(const PdfPage &page)
{
    QStringList out;
    for (const PdfWord &w : page)
        out << w.text;
    return out;
}

// occurrence counts from 0; the pointer is into page, and it is null when fewer words match.
inline const PdfWord *findWord(const PdfPage &page, const QString &text, int occurrence = 0)
{
    for (const PdfWord &w : page)
        if (w.text == text && occurrence-- == 0)
            return &w;
    return nullptr;
}

} // namespace qmtest
