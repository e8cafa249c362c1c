// Opens a 5 MB HTML mail from the Receive Box, as "Edit" does, and times it from the click
// to the page shown in the mail window's browser view (the web engine linked in, as the
// module would hold it). The first opening includes starting the web engine. Beside it, a
// bare web view on the default profile loading the same file.
#include "benchutil.h"
#include "datamodule.h"
#include "mailpanel.h"
#include "mailwebview.h"
#include "mailwindow.h"
#include "testsupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>

using namespace qm;

namespace {

QString bigHtmlMail(int bytes)
{
    QString html = QStringLiteral("<html><head><title>report</title></head><body>\r\n");
    int row = 0;
    while (html.size() < bytes) {
        html += QStringLiteral("<p>Row %1 of the quarterly figures: <b>%2</b> orders, <i>%3</i> returns, "
                               "<a href=\"https://example.org/%1\">details</a>.</p>\r\n")
                    .arg(row)
                    .arg(row * 7 % 1000)
                    .arg(row % 13);
        ++row;
    }
    return html + QStringLiteral("</body></html>\r\n");
}

// Milliseconds from the click on "Edit" to the page shown.
double openOnce(MailPanel &panel)
{
    QElapsedTimer clock;
    double ms = -1;
    QTimer::singleShot(0, &panel, [&] {
        MailWindow *w = panel.mailWindow();
        if (!w)
            return;
        auto finish = [&, w] {
            ms = clock.nsecsElapsed() / 1e6;
            w->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
        };
        if (w->pageLoaded())
            finish();
        else
            QObject::connect(w, &MailWindow::pageFinished, w, finish);
    });
    clock.start();
    panel.findChild<QPushButton *>(QStringLiteral("editButton"))->click();
    return ms;
}

// Milliseconds for a bare web view to load the file.
double bareLoad(const QString &file)
{
    QWebEngineView view;
    view.resize(660, 420);
    view.show();
    QEventLoop loop;
    QObject::connect(&view, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    view.load(QUrl::fromLocalFile(file));
    loop.exec();
    return clock.nsecsElapsed() / 1e6;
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
    const QString html = bigHtmlMail(5 * 1024 * 1024);
    data.database.exec(QStringLiteral("insert into mail (subject, content) values ('big', ?)"), {html});
    data.mailQuery->reopen();
    MailPanel panel(&data);
    panel.resize(900, 600);
    panel.show();

    std::printf("5 MB HTML mail (%.1f MB of text), from Edit to the page shown:\n", html.toUtf8().size() / 1048576.0);
    std::printf("  first opening (web engine started): %.0f ms\n", openOnce(panel));
    std::vector<double> times;
    for (int i = 0; i < 5; ++i)
        times.push_back(openOnce(panel));
    std::printf("  later openings, median of 5:        %.0f ms (min %.0f, max %.0f)\n", qmbench::median(times),
        *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
    std::vector<double> bare;
    for (int i = 0; i < 5; ++i)
        bare.push_back(bareLoad(folder.file(QStringLiteral("data/mailview/MyEmail.htm"))));
    std::printf("  a bare web view loading the file, median of 5: %.0f ms\n", qmbench::median(bare));
    std::printf("  resident memory afterwards:         %.0f MB\n",
        qmbench::memoryMb(QCoreApplication::applicationPid()));
    if (!ui.ui.errors.isEmpty())
        std::printf("  errors: %s\n", qPrintable(ui.ui.errors.join(QStringLiteral("; "))));
    return 0;
}
