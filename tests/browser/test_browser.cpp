// The browser overlay with the real web engine, driven through the main window, on pages
// served by a small HTTP server on 127.0.0.1 that the test starts itself.
#include "browserloader.h"
#include "datamodule.h"
#include "dbgrid.h"
#include "mainwindow.h"
#include "nextdialog.h"
#include "programfolder.h"
#include "testsupport.h"
#include "webbrowser.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

using namespace qm;

using qmtest::onNextDialog;

namespace {

// Serves fixed pages by path and remembers every request target ("/form?q=1").
class PageServer : public QObject {
public:
    QMap<QString, QByteArray> pages;
    QStringList requests;

    PageServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    bool served(const QString &target) const { return requests.contains(target); }

private:
    void serve(QTcpSocket *s)
    {
        QByteArray &buffer = buffers_[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QString target = QString::fromLatin1(buffer.split(' ').value(1));
        buffers_.remove(s);
        if (target != QLatin1String("/favicon.ico"))
            requests << target;
        const QString path = target.section(u'?', 0, 0);
        const bool found = pages.contains(path);
        const QByteArray body = found ? pages.value(path) : QByteArray("not here");
        s->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
            + QByteArray("Content-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: ")
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> buffers_;
};

QByteArray page(const char *title, const char *body)
{
    return QByteArray("<html><head><title>") + title + "</title></head><body>" + body + "</body></html>";
}

} // namespace

class BrowserTest : public QObject {
    Q_OBJECT

    std::unique_ptr<qmtest::TempProgramFolder> folder;
    std::unique_ptr<qmtest::ScopedUi> ui;
    std::unique_ptr<DataModule> data;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PageServer> server;

    WebBrowser *browser() const { return qobject_cast<WebBrowser *>(window->browser()); }
    QTabWidget *tabs() const { return window->findChild<QTabWidget *>(QStringLiteral("Page2")); }
    QLineEdit *urlBox() const { return window->findChild<QLineEdit *>(QStringLiteral("edURL")); }
    // The browser's own buttons: other panels have buttons of the same names.
    QPushButton *barButton(const QString &name) const
    {
        return window->findChild<QWidget *>(QStringLiteral("Panel10"))->findChild<QPushButton *>(name);
    }
    void click(const QString &name)
    {
        QPushButton *b = barButton(name);
        if (!b)
            b = window->findChild<QPushButton *>(name);
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QString tabText(int i) const { return tabs()->tabText(i); }
    QVariant run(QWebEngineView *view, const QString &script)
    {
        QVariant result;
        bool done = false;
        view->page()->runJavaScript(script, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
        return result;
    }
    // Opens the browser on a page of the server and waits until it is shown.
    void openPage(const QString &path)
    {
        window->openInBrowser(server->url(path));
        QTRY_COMPARE_WITH_TIMEOUT(browser()->activeView()->url(), server->url(path), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!browser()->activeView()->page()->isLoading(), 10000);
    }

private Q_SLOTS:
    // The browser is linked into this test: the main window makes it through the factory
    // instead of loading the module.
    void initTestCase() { setBrowserFactory(&createWebBrowser); }
    void init()
    {
        folder = std::make_unique<qmtest::TempProgramFolder>();
        ui = std::make_unique<qmtest::ScopedUi>();
        window = std::make_unique<MainWindow>();
        window->trayAvailable = [] { return false; };
        data = std::make_unique<DataModule>();
        window->attachData(data.get());
        server = std::make_unique<PageServer>();
        server->pages["/first"] = page("First", "<p>first page</p>");
        server->pages["/second"] = page("Second page long title", "<p>second</p>");
        server->pages["/links"] = page("Links",
            "<a id=blank target=_blank href='/second'>new window</a>"
            "<a id=plain href='/second'>same window</a>");
        server->pages["/form"] = page("Form",
            "<form action='/submitted'><input id=q name=q></form>"
            "<script>var keys = 0; addEventListener('keydown', () => ++keys, true);</script>");
        server->pages["/submitted"] = page("Submitted", "thanks");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        window.reset();
        data.reset();
        server.reset();
        ui.reset();
        // The engine writes its last browsing data a moment after the profile is gone.
        const QString path = folder->path();
        QTest::qWait(300);
        folder.reset();
        for (int i = 0; i < 50 && QDir(path).exists(); ++i) {
            QTest::qWait(100);
            QDir(path).removeRecursively();
        }
    }

    void aMissingModuleIsReportedAndTheProgramGoesOn()
    {
        // Without a registered factory the module is looked for beside this test's
        // executable, where the build never puts it.
        setBrowserFactory(nullptr);
        click(QStringLiteral("Button75")); // "Web Browser"
        setBrowserFactory(&createWebBrowser);
        QCOMPARE(ui->ui.errors.size(), 1);
        QVERIFY2(ui->ui.errors[0].startsWith(QStringLiteral("The web browser cannot be started: ")),
            qPrintable(ui->ui.errors[0]));
        QVERIFY2(ui->ui.errors[0].contains(QStringLiteral("libquillmate-browser.so")), qPrintable(ui->ui.errors[0]));
        QVERIFY(!browser());
        QVERIFY(!window->findChild<QWidget *>(QStringLiteral("Panel10"))->isVisible());
        // A later try with the browser at hand works.
        click(QStringLiteral("Button75"));
        QVERIFY(browser());
        QTRY_COMPARE_WITH_TIMEOUT(browser()->activeView()->url(), QUrl("about:blank"), 10000);
    }

    void firstUseStartsTheEngineAndShowsABlankHome()
    {
        QVERIFY(!browser()); // start-up made nothing of the engine
        QVERIFY(!tabs());
        click(QStringLiteral("Button75")); // "Web Browser"
        QVERIFY(qmtest::child<QWidget>(window.get(), "Panel10")->isVisible());
        QVERIFY(tabs());
        QCOMPARE(tabs()->count(), 1);
        QCOMPARE(tabText(0), QStringLiteral("Home"));
        QCOMPARE(browser()->activeView()->objectName(), QStringLiteral("Web"));
        QTRY_COMPARE_WITH_TIMEOUT(browser()->activeView()->url(), QUrl("about:blank"), 10000);
        QVERIFY(urlBox()->text().isEmpty());
        // Browsing data stays in the program's data folder.
        QCOMPARE(browser()->profile()->persistentStoragePath(), browserProfileDir());
        QVERIFY(browserProfileDir().startsWith(folder->path()));
        QVERIFY(!browser()->profile()->isOffTheRecord());
        // Another menu panel hides the browser again.
        click(QStringLiteral("Button1"));
        QVERIFY(!qmtest::child<QWidget>(window.get(), "Panel10")->isVisible());
    }

    void enterReachesFormsInPages()
    {
        openPage(QStringLiteral("/form"));
        QWebEngineView *view = browser()->activeView();
        QTRY_VERIFY(view->focusProxy());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        view->focusProxy()->setFocus();
        QTRY_VERIFY(view->focusProxy()->hasFocus());
        QTRY_VERIFY_WITH_TIMEOUT(run(view,
                                     QStringLiteral("document.getElementById('q').focus(); "
                                                    "document.hasFocus() && document.activeElement.id == 'q'"))
                                     .toBool(),
            10000);
        // Keys come in through the window, as the platform delivers a user's keys. The
        // engine drops keys for a moment after a page is shown: Shift (which types
        // nothing) until the page sees a key.
        auto press = [this](Qt::Key key) { QTest::keyClick(window->windowHandle(), key); };
        QTRY_VERIFY_WITH_TIMEOUT((press(Qt::Key_Shift), run(view, QStringLiteral("keys")).toInt() > 0), 10000);
        for (Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_C})
            press(key);
        QTRY_COMPARE_WITH_TIMEOUT(run(view, QStringLiteral("document.getElementById('q').value")).toString(),
            QStringLiteral("abc"), 5000);
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(server->served(QStringLiteral("/submitted?q=abc")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(view->url(), server->url(QStringLiteral("/submitted?q=abc")), 10000);
    }

    void goLoadsTheBoxAndNothingWhenEmpty()
    {
        openPage(QStringLiteral("/first"));
        QTRY_COMPARE_WITH_TIMEOUT(tabText(0), QStringLiteral("First"), 10000);
        const int served = server->requests.size();
        urlBox()->clear();
        click(QStringLiteral("goButton"));
        QTest::qWait(500);
        QCOMPARE(server->requests.size(), served);
        QCOMPARE(browser()->activeView()->url(), server->url("/first"));
        // Enter in the box is GO.
        QTest::keyClicks(urlBox(), server->url("/second").toString());
        QTest::keyClick(urlBox(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(browser()->activeView()->url(), server->url("/second"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tabText(0), QStringLiteral("Second p.."), 10000);
        click(QStringLiteral("backButton"));
        QTRY_COMPARE_WITH_TIMEOUT(browser()->activeView()->url(), server->url("/first"), 10000);
    }

    void newCloseAndPicking()
    {
        openPage(QStringLiteral("/first"));
        urlBox()->setText(QStringLiteral("typed"));
        click(QStringLiteral("closeButton")); // the last tab is never closed
        QCOMPARE(tabs()->count(), 1);
        click(QStringLiteral("newButton"));
        click(QStringLiteral("newButton"));
        QCOMPARE(tabs()->count(), 3);
        QCOMPARE(tabs()->currentIndex(), 2);
        QCOMPARE(tabText(2), QStringLiteral("New Page"));
        QCOMPARE(urlBox()->text(), QStringLiteral("typed")); // "New" leaves the box alone
        // The user picks a tab: the box shows its address.
        QTabBar *bar = tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(urlBox()->text(), server->url("/first").toString());
        // "Close" on the second of three activates the first.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QWebEngineView *third = browser()->viewAt(2);
        click(QStringLiteral("closeButton"));
        QCOMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(browser()->viewAt(1), third);
        // Closing the first of two activates the remaining one; Home goes like any tab.
        click(QStringLiteral("closeButton"));
        QCOMPARE(tabs()->count(), 1);
        QCOMPARE(browser()->activeView(), third);
        QVERIFY(barButton(QStringLiteral("closeButton"))->isEnabled());
    }

    void linkToANewWindowOpensATab()
    {
        openPage(QStringLiteral("/links"));
        run(browser()->activeView(), QStringLiteral("document.getElementById('blank').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 2, 10000);
        QCOMPARE(tabs()->currentIndex(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(browser()->viewAt(1)->url(), server->url("/second"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tabText(1), QStringLiteral("Second p.."), 10000);
        QCOMPARE(tabText(0), QStringLiteral("Links"));
        // A plain window.open is a tab too.
        run(browser()->viewAt(0), QStringLiteral("window.open('/first'); true"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 3, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(browser()->viewAt(2)->url(), server->url("/first"), 10000);
    }

    void popUpWithoutMenuBarIsRefused_data()
    {
        QTest::addColumn<QString>("features");
        QTest::newRow("menubar=no") << "menubar=no";
        QTest::newRow("a size") << "width=300,height=200";
        QTest::newRow("popup") << "popup";
    }
    void popUpWithoutMenuBarIsRefused()
    {
        QFETCH(QString, features);
        openPage(QStringLiteral("/links"));
        run(browser()->activeView(), QStringLiteral("window.open('/second', 'pop', '%1'); true").arg(features));
        QTest::qWait(1500);
        QCOMPARE(tabs()->count(), 1);
        QVERIFY(!server->served(QStringLiteral("/second")));
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(), [](QWidget *w) { return w->isVisible(); }), 1);
    }

    void aPageClosesItsOwnTabButNotTheLast()
    {
        openPage(QStringLiteral("/links"));
        run(browser()->activeView(), QStringLiteral("window.open('/first'); true"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(browser()->viewAt(1)->url(), server->url("/first"), 10000);
        run(browser()->viewAt(1), QStringLiteral("window.close(); true"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 1, 10000);
        QCOMPARE(tabs()->currentIndex(), 0);
        // A page opened by a script may close itself; in the only tab it cannot.
        run(browser()->viewAt(0), QStringLiteral("window.open('/first'); true"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(browser()->viewAt(1)->url(), server->url("/first"), 10000);
        tabs()->setCurrentIndex(0);
        click(QStringLiteral("closeButton"));
        QCOMPARE(tabs()->count(), 1);
        run(browser()->viewAt(0), QStringLiteral("window.close(); true"));
        QTest::qWait(1000);
        QCOMPARE(tabs()->count(), 1);
    }

    void collectPassesTheAddressAndTheNoteShowsAtOnce()
    {
        openPage(QStringLiteral("/second"));
        QTRY_COMPARE_WITH_TIMEOUT(browser()->activeView()->title(), QStringLiteral("Second page long title"), 10000);
        QString shownUrl, shownName, shownKind, name;
        onNextDialog([&](QDialog *d) {
            name = d->objectName();
            shownName = d->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text();
            shownUrl = d->findChild<QLineEdit *>(QStringLiteral("Edit2"))->text();
            shownKind = d->findChild<QLineEdit *>(QStringLiteral("Edit3"))->text();
            QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("Edit3")), QStringLiteral("test"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Button63")), Qt::LeftButton);
        });
        click(QStringLiteral("collectButton"));
        QCOMPARE(name, QStringLiteral("TfrmFavor"));
        QCOMPARE(shownUrl, server->url("/second").toString());
        QVERIFY(shownName.isEmpty());
        QVERIFY(shownKind.isEmpty());
        QCOMPARE(data->ADOConnection1.scalar("select link from links where kind = 'test'").toString(), shownUrl);
        click(QStringLiteral("Button8"));
        auto *grid = window->findChild<DBGrid *>(QStringLiteral("DBGrid8"));
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->model()->rowCount(), 1);
    }

    void aNoteDoubleClickedLoadsItsPage()
    {
        data->ADOConnection1.exec("insert into links (name, kind, link) values ('first', 'Other', ?)",
            {server->url("/first").toString()});
        data->ADOConnection1.exec("insert into links (name, kind, link) values ('empty', 'Other', '')");
        click(QStringLiteral("Button8"));
        click(QStringLiteral("Button99")); // All
        auto *grid = window->findChild<DBGrid *>(QStringLiteral("DBGrid8"));
        QTRY_COMPARE(grid->model()->rowCount(), 2);
        auto doubleClick = [grid](int row) {
            const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        };
        // An empty address shows the browser without loading anything.
        doubleClick(1);
        QVERIFY(qmtest::child<QWidget>(window.get(), "Panel10")->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(browser()->activeView()->url(), QUrl("about:blank"), 10000);
        click(QStringLiteral("Button8"));
        QVERIFY(!qmtest::child<QWidget>(window.get(), "Panel10")->isVisible());
        doubleClick(0);
        QVERIFY(qmtest::child<QWidget>(window.get(), "Panel10")->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(browser()->activeView()->url(), server->url("/first"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(server->served(QStringLiteral("/first")), 10000);
        QCOMPARE(urlBox()->text(), server->url("/first").toString());
    }

    void saveKeepsThePageOrSaysWhy_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("saved");
        QTest::newRow("complete") << "kept/page.html" << true;
        QTest::newRow("one file") << "kept/page.mhtml" << true;
        QTest::newRow("folder cannot be made") << "afile/page.html" << false;
    }
    void saveKeepsThePageOrSaysWhy()
    {
        QFETCH(QString, file);
        QFETCH(bool, saved);
        QDir(folder->path()).mkpath(QStringLiteral("kept"));
        QFile blocker(folder->file(QStringLiteral("afile"))); // a file where a folder would go
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        openPage(QStringLiteral("/first"));
        ui->ui.fileAnswers << folder->file(file);
        click(QStringLiteral("saveButton"));
        if (saved) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile(folder->file(file)).size() > 0, 10000);
            QFile f(folder->file(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().contains("first page"));
            QVERIFY(ui->ui.messages.isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(ui->ui.messages.size(), 1, 10000);
            QVERIFY2(ui->ui.messages[0].startsWith(QStringLiteral("The page could not be saved: ")),
                qPrintable(ui->ui.messages[0]));
        }
    }

    void pagesCannotReachTheProgramFolder()
    {
        QFile secret(folder->file(QStringLiteral("data/secret.html")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("<html><head><title>Secret</title></head></html>");
        secret.close();
        const QString local = QUrl::fromLocalFile(folder->file(QStringLiteral("data/page.html"))).toString();
        QFile pageFile(folder->file(QStringLiteral("data/page.html")));
        QVERIFY(pageFile.open(QIODevice::WriteOnly));
        pageFile.write("<html><body><a id=l href='secret.html'>secret</a></body></html>");
        pageFile.close();
        // The program opens a local page itself; a link from it into the folder is refused.
        window->openInBrowser(QUrl(local));
        QTRY_COMPARE_WITH_TIMEOUT(browser()->activeView()->url(), QUrl(local), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!browser()->activeView()->page()->isLoading(), 10000);
        run(browser()->activeView(), QStringLiteral("document.getElementById('l').click(); true"));
        QTest::qWait(1500);
        QVERIFY(browser()->activeView()->title() != QStringLiteral("Secret"));
    }
};

QTEST_MAIN(BrowserTest)
#include "test_browser.moc"
