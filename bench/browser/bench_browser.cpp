// The browser overlay: the time from the first "Web Browser" click to a shown page (the
// blank Home, and a local page opened as the first use), and the memory of the program
// with its engine processes, idle before the browser is opened and with 10 tabs open.
// Each figure of a first use comes from a fresh process (the engine starts once per run).
#include "benchutil.h"
#include "browserseam.h"
#include "datamodule.h"
#include "mainwindow.h"
#include "testsupport.h"
#include "webbrowser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWebEngineView>
#include <cstdio>

namespace {

// Resident and proportional memory (MB) of a process and all its descendants.
std::pair<double, double> treeMemoryMb(qint64 root)
{
    QHash<qint64, qint64> parentOf;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        parentOf[pid] = text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
    }
    double rss = 0, pss = 0;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        qint64 p = it.key();
        while (p > 1 && p != root)
            p = parentOf.value(p, 0);
        if (p != root)
            continue;
        rss += qmbench::memoryMb(it.key());
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(it.key()));
        if (rollup.open(QIODevice::ReadOnly))
            for (const QByteArray &line : rollup.readAll().split('\n'))
                if (line.startsWith("Pss:"))
                    pss += line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return {rss, pss};
}

bool waitLoaded(QWebEngineView *view, const QUrl &url)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        if (view->url() == url && !view->page()->isLoading())
            return true;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return false;
}

// The browser is linked in here and registered in place of the module.
qm::WebBrowser *browserOf(const qm::MainWindow &window) { return qobject_cast<qm::WebBrowser *>(window.browser()); }

// One run in this process: prints "home MS", "page MS" or "idle RSS PSS" / "tabs RSS PSS".
int runOnce(const QString &mode)
{
    qmtest::TempProgramFolder folder;
    const QString pagePath = folder.file(QStringLiteral("page.html"));
    QFile page(pagePath);
    page.open(QIODevice::WriteOnly);
    page.write("<html><head><title>Local page</title></head><body><h1>A local page</h1>"
               "<p>Some text on a page kept on this computer.</p></body></html>");
    page.close();
    const QUrl local = QUrl::fromLocalFile(pagePath);
    qm::MainWindow window;
    qm::DataModule data;
    window.attachData(&data);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTest::qWait(300);
    QElapsedTimer t;
    if (mode == QLatin1String("home")) {
        t.start();
        window.findChild<QPushButton *>(QStringLiteral("Button75"))->click();
        if (!waitLoaded(browserOf(window)->activeView(), QUrl(QStringLiteral("about:blank"))))
            return 1;
        QApplication::processEvents();
        std::printf("%f\n", t.nsecsElapsed() / 1e6);
    } else if (mode == QLatin1String("page")) {
        t.start();
        window.openInBrowser(local);
        if (!waitLoaded(browserOf(window)->activeView(), local))
            return 1;
        QApplication::processEvents();
        std::printf("%f\n", t.nsecsElapsed() / 1e6);
    } else {
        if (mode == QLatin1String("tabs")) {
            window.openInBrowser(local);
            // Other windows have a "New" of their own: take the browser's.
            auto *newTab = window.findChild<QWidget *>(QStringLiteral("Panel10"))
                               ->findChild<QPushButton *>(QStringLiteral("newButton"));
            for (int i = 1; i < 10; ++i) {
                newTab->click();
                window.openInBrowser(local);
            }
            for (int i = 0; i < 10; ++i)
                if (!waitLoaded(browserOf(window)->viewAt(i), local))
                    return 1;
        }
        QTest::qWait(1500);
        const auto [rss, pss] = treeMemoryMb(QApplication::applicationPid());
        std::printf("%f %f\n", rss, pss);
    }
    return 0;
}

QList<double> measure(const QString &mode, int runs)
{
    std::vector<std::vector<double>> columns;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once"), mode});
        p.waitForFinished(120000);
        const QList<QByteArray> values = p.readAllStandardOutput().trimmed().split(' ');
        columns.resize(values.size());
        for (int c = 0; c < values.size(); ++c)
            columns[c].push_back(values[c].toDouble());
    }
    QList<double> medians;
    for (const auto &c : columns)
        medians << qmbench::median(c);
    return medians;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QUILLMATE_MESSAGES", "stderr");
    QApplication app(argc, argv);
    qm::browserEntry.set(&qm::createWebBrowser);
    if (argc == 3 && QByteArray(argv[1]) == "--once")
        return runOnce(QString::fromLatin1(argv[2]));
    const int runs = 5;
    const QList<double> home = measure(QStringLiteral("home"), runs);
    const QList<double> page = measure(QStringLiteral("page"), runs);
    const QList<double> idle = measure(QStringLiteral("idle"), 3);
    const QList<double> tabs = measure(QStringLiteral("tabs"), 3);
    std::printf("Browser overlay, medians (%s); goal: first page within 1000 ms of the first click\n",
        qEnvironmentVariableIsSet("DISPLAY") ? "X display" : "offscreen");
    std::printf("  first \"Web Browser\" click to the blank Home shown: %7.1f ms\n", home.value(0));
    std::printf("  first use opening a local page to the page shown:  %7.1f ms\n", page.value(0));
    std::printf("  memory, browser not opened:   %7.1f MB resident (sum)  %7.1f MB proportional\n", idle.value(0),
        idle.value(1));
    std::printf("  memory, 10 tabs open:         %7.1f MB resident (sum)  %7.1f MB proportional "
                "(program and engine processes)\n",
        tabs.value(0), tabs.value(1));
    return 0;
}
