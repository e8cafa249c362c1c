// The longest stall of the window thread while a large mail is opened from the Receive
// Box, from the click on "Edit" to the mail shown (its page loaded, or its text all in the
// content box): a 50 MB HTML body, a 50 MB text body, and a crafted 300 KB body of encoded
// words. A 1 ms timer on the window thread measures the gaps; the anchor is 100 ms. Beside
// the HTML mail, the same page loaded by a bare web view: the engine's own stalls.
// Run under a display (xvfb-run -a).
#include "benchutil.h"
#include "datamodule.h"
#include "mailpanel.h"
#include "mailreading.h"
#include "mailwebview.h"
#include "mailwindow.h"
#include "programfolder.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>

using namespace qm;

namespace {

// A newsletter as large mail of today is: a few megabytes of report, and pictures pasted
// into it as base64 data, 50 MB in all.
QString htmlBody(qsizetype bytes)
{
    QString html = QStringLiteral("<html><head><title>report</title></head><body>\r\n");
    const QString row
        = QStringLiteral("<p>Row %1 of the quarterly figures: <b>%2</b> orders, <i>%3</i> returns.</p>\r\n");
    for (int i = 0; html.size() < bytes / 10; ++i)
        html += row.arg(i).arg(i * 7 % 1000).arg(i % 13);
    QByteArray picture(3 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 7919) >> 3);
    const QString data = QString::fromLatin1(picture.toBase64());
    while (html.size() < bytes)
        html += QStringLiteral("<p><img alt=\"chart\" src=\"data:image/jpeg;base64,%1\"></p>\r\n").arg(data);
    return html + QStringLiteral("</body></html>\r\n");
}

QString textBody(qsizetype bytes)
{
    QString text;
    for (int i = 0; text.size() < bytes; ++i)
        text += QStringLiteral("Line %1 of the quarterly report, with the figures of every branch office.\r\n").arg(i);
    return text;
}

// Encoded words as a hostile sender writes them: long runs of adjacent words in changing
// charsets, words never closed, and lone "=?" starts, about 300 KB in all.
QString craftedBody()
{
    QString text;
    while (text.size() < 300 * 1024) {
        for (int i = 0; i < 40; ++i)
            text += (i % 2 ? QStringLiteral("=?utf-8?Q?caf=C3=A9?= ") : QStringLiteral("=?iso-8859-1?B?Y2Fm6Q==?= "));
        text += QStringLiteral("=?gb2312?Q?") + QStringLiteral("=?").repeated(50) + QStringLiteral("\r\n");
    }
    return text;
}

struct Opening {
    double stallMs = 0; // the longest gap between two ticks
    double shownMs = 0; // from the click to the mail shown
    bool pageFailed = false; // the engine could not show the page
};

constexpr double kGiveUpMs = 180000;

Opening openOnce(MailPanel &panel)
{
    Opening o;
    bool watched = false, pageEnded = false;
    QElapsedTimer clock, sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        o.stallMs = qMax(o.stallMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
        MailWindow *w = panel.mailWindow();
        if (!w || !w->isVisible())
            return;
        if (!watched) {
            watched = true;
            QObject::connect(w, &MailWindow::pageFinished, w, [&](bool ok) {
                pageEnded = true;
                o.pageFailed = !ok;
            });
        }
        const bool waiting = w->isLoading() || (w->pageInFront() && !pageEnded);
        if (waiting && clock.nsecsElapsed() / 1e6 < kGiveUpMs)
            return;
        if (o.shownMs == 0)
            o.shownMs = clock.nsecsElapsed() / 1e6;
        o.pageFailed = o.pageFailed || waiting;
        w->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
    });
    QTimer::singleShot(0, &panel, [&] {
        clock.start();
        panel.findChild<QPushButton *>(QStringLiteral("editButton"))->click();
    });
    sinceTick.start();
    ticker.start();
    while (o.shownMs == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ticker.stop();
    return o;
}

// The longest stall of the window thread while a bare web view (no mail window) loads
// file: what the web engine itself costs the thread it runs on.
double bareViewStall(const QString &file)
{
    QWebEngineView view;
    view.resize(660, 420);
    view.show();
    bool done = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&] { done = true; });
    double stall = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        stall = qMax(stall, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    sinceTick.start();
    ticker.start();
    view.load(QUrl::fromLocalFile(file));
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return stall;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    mailViewEntry.set(&createMailWebView);
    qmtest::TempProgramFolder folder;
    qmtest::ScopedUi ui;
    DataModule data(folder.databasePath());
    MailPanel panel(&data);
    panel.resize(900, 600);
    panel.show();
    const std::pair<const char *, QString> mails[] = {{"50 MB HTML body", htmlBody(50 << 20)},
        {"50 MB text body", textBody(50 << 20)}, {"crafted 300 KB encoded body", craftedBody()}};
    data.database.exec(QStringLiteral("insert into mail (subject, content) values ('small', '<html>hi</html>')"));
    data.mailQuery->reopen();
    openOnce(panel); // starts the web engine on a small page first
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(); // e.g. "text"
    for (const auto &[name, body] : mails) {
        if (!QString::fromLatin1(name).contains(only))
            continue;
        data.database.exec(QStringLiteral("delete from mail"));
        data.database.exec(QStringLiteral("insert into mail (subject, content) values ('big', ?)"), {body});
        data.mailQuery->reopen();
        std::vector<double> stalls, shown;
        int failed = 0;
        for (int i = 0; i < 3; ++i) {
            const Opening o = openOnce(panel);
            stalls.push_back(o.stallMs);
            shown.push_back(o.shownMs);
            failed += o.pageFailed;
        }
        std::printf("%-28s longest window stall %6.1f ms (anchor 100 ms); shown after %6.0f ms (medians of 3)%s\n",
            name, qmbench::median(stalls), qmbench::median(shown),
            failed ? " - the web engine could not show the page" : "");
        if (body.startsWith(QLatin1String("<html>")))
            std::printf("%-28s a bare web view loading the same page: longest stall %6.1f ms\n", "",
                bareViewStall(QDir(mailViewDir()).filePath(kHtmlMailFile)));
        std::fflush(stdout);
    }
    if (!ui.ui.errors.isEmpty())
        std::printf("errors: %s\n", qPrintable(ui.ui.errors.join(QStringLiteral("; "))));
    return 0;
}
