// The browser overlay with the real web engine, driven through the main window, on pages
// served by a small HTTP server on 127.0.0.1 that the test starts itself.
#include "browserseam.h"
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
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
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

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Copies a folder with everything in it.
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir())
            copyTree(entry.filePath(), target);
        else
            QFile::copy(entry.filePath(), target);
    }
}

// An installed copy in a temporary prefix P: the program in P/bin, the manual in
// P/share/quillmate/app, the user's files in XDG_DATA_HOME/quillmate.
class InstalledCopy {
public:
    InstalledCopy() : dataHome_(qgetenv("XDG_DATA_HOME"))
    {
        for (const char *sub : {"bin", "share/quillmate/app", "xdg/quillmate"})
            QDir(root_.path()).mkpath(QLatin1String(sub));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_.filePath(QStringLiteral("xdg"))));
        setInstalledProgramDir(root_.filePath(QStringLiteral("bin")));
    }
    ~InstalledCopy()
    {
        if (dataHome_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome_);
    }

private:
    QTemporaryDir root_;
    QByteArray dataHome_;
};

// Answers every page dialog (prompts with "typed") while it runs, and notes how each was
// shown.
class DialogAnswerer : public QObject {
public:
    int answered = 0;
    QList<Qt::WindowModality> modalities;
    QList<QWidget *> windows; // the window each dialog belongs to

    DialogAnswerer()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            modalities << d->windowModality();
            windows << (d->parentWidget() ? d->parentWidget()->window() : nullptr);
            if (auto *input = qobject_cast<QInputDialog *>(d))
                input->setTextValue(QStringLiteral("typed"));
            ++answered;
            // A box is answered by its button, as a user does.
            auto *box = qobject_cast<QMessageBox *>(d);
            if (box && box->button(QMessageBox::Ok))
                box->button(QMessageBox::Ok)->click();
            else
                d->accept();
        });
        timer_.start(20);
    }

private:
    QTimer timer_;
};

// A small tmpfs mounted for the test's life: a disk that fills up.
class SmallDisk {
public:
    explicit SmallDisk(const QString &dir) : dir_(dir)
    {
        QDir().mkpath(dir);
        mounted_ = QProcess::execute(QStringLiteral("mount"),
                       {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=64k"),
                           QStringLiteral("tmpfs"), dir})
            == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dir_});
    }
    bool mounted() const { return mounted_; }

private:
    QString dir_;
    bool mounted_ = false;
};

// Records the name the save dialog proposes.
class ProposalUi : public RecordingUi {
public:
    QStringList proposed;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        proposed << dir;
        return RecordingUi::saveFileName(caption, dir, filter);
    }
};

} // namespace

class BrowserTest : public QObject {
    Q_OBJECT

    std::unique_ptr<qmtest::TempProgramFolder> folder;
    std::unique_ptr<qmtest::ScopedUi> ui;
    std::unique_ptr<DataModule> data;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PageServer> server;
    std::unique_ptr<InstalledCopy> installed;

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
    // The line above a tab's page, as the user sees it ("" when hidden).
    QString notice(int i) const
    {
        auto *label = tabs()->widget(i)->findChild<QLabel *>(QStringLiteral("pageNotice"));
        return label && !label->isHidden() ? label->text() : QString();
    }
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
    void initTestCase() { browserEntry.set(&createWebBrowser); }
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
        installed.reset();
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
        browserEntry.set(nullptr);
        click(QStringLiteral("Button75")); // "Web Browser"
        browserEntry.set(&createWebBrowser);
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
        QCOMPARE(data->database.scalar("select link from links where kind = 'test'").toString(), shownUrl);
        click(QStringLiteral("Button8"));
        auto *grid = window->findChild<DBGrid *>(QStringLiteral("DBGrid8"));
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->model()->rowCount(), 1);
    }

    void aNoteDoubleClickedLoadsItsPage()
    {
        data->database.exec("insert into links (name, kind, link) values ('first', 'Other', ?)",
            {server->url("/first").toString()});
        data->database.exec("insert into links (name, kind, link) values ('empty', 'Other', '')");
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

    // A local page opened by the program may not read the user's files, by any road to
    // them, nor any other file; links into the data folder are refused; in either layout.
    void localPagesReadNoOtherFile_data()
    {
        QTest::addColumn<bool>("installedCopy");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("linkRefused");
        for (const bool inst : {false, true}) {
            const char *layout = inst ? "installed, " : "build folder, ";
            QTest::addRow("%sthrough /proc/self/root", layout) << inst << "root" << true;
            QTest::addRow("%sthrough /proc/self/cwd", layout) << inst << "cwd" << true;
            QTest::addRow("%sthrough a link to the folder", layout) << inst << "link" << true;
            QTest::addRow("%sanother file beside the page", layout) << inst << "other" << false;
        }
    }
    void localPagesReadNoOtherFile()
    {
        QFETCH(bool, installedCopy);
        QFETCH(QString, way);
        QFETCH(bool, linkRefused);
        if (installedCopy)
            installed = std::make_unique<InstalledCopy>();
        const QString data = dataDir();
        const QByteArray database = "SQLite format 3" + QByteArray(4000, 'x');
        if (installedCopy)
            writeFile(data + QStringLiteral("/orgdb.db"), database);
        writeFile(data + QStringLiteral("/secret.html"), page("Secret", "the user's own"));
        QTemporaryDir elsewhere;
        writeFile(elsewhere.filePath(QStringLiteral("other.html")), page("Other", "<p>someone else's</p>"));
        QVERIFY(QFile::link(data, elsewhere.filePath(QStringLiteral("link"))));
        QDir::setCurrent(data);
        QString road; // the folder as the page names it
        if (way == QLatin1String("root"))
            road = QStringLiteral("/proc/self/root") + data;
        else if (way == QLatin1String("cwd"))
            road = QStringLiteral("/proc/self/cwd");
        else if (way == QLatin1String("link"))
            road = elsewhere.filePath(QStringLiteral("link"));
        else
            road = elsewhere.path();
        const QString file = way == QLatin1String("other") ? QStringLiteral("other.html") : QStringLiteral("orgdb.db");
        const QString target
            = way == QLatin1String("other") ? QStringLiteral("other.html") : QStringLiteral("secret.html");
        const QString local = elsewhere.filePath(QStringLiteral("page.html"));
        writeFile(local,
            page("Local",
                QStringLiteral("<a id=l href='%1'>secret</a>")
                    .arg(QUrl::fromLocalFile(road + u'/' + target).toString())
                    .toUtf8()));
        window->openInBrowser(QUrl::fromLocalFile(local));
        QWebEngineView *view = browser()->activeView();
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Local"), 10000);
        // The page's script asks for the file as XMLHttpRequest does.
        const QString read = QUrl::fromLocalFile(road + u'/' + file).toString();
        const QVariant xhr = run(view,
            QStringLiteral("(function() { try { var x = new XMLHttpRequest(); x.open('GET', '%1', false); x.send(); "
                           "return x.responseText.length; } catch (e) { return -1; } })()")
                .arg(read));
        QVERIFY2(xhr.toInt() <= 0, qPrintable(QStringLiteral("read %1 characters of %2").arg(xhr.toInt()).arg(read)));
        // Nor through a frame: it shows nothing of the file, or what it shows stays closed.
        const QString title = way == QLatin1String("other") ? QStringLiteral("Other") : QStringLiteral("Secret");
        run(view,
            QStringLiteral("window.framed = 'waiting'; var f = document.createElement('iframe'); f.onload = function() "
                           "{ try { framed = f.contentDocument.title; } catch (e) { framed = 'closed'; } }; "
                           "f.src = '%1'; document.body.appendChild(f); true")
                .arg(QUrl::fromLocalFile(road + u'/' + target).toString()));
        // A refused frame need not report itself loaded: waiting is an answer too.
        (void)QTest::qWaitFor(
            [&] { return run(view, QStringLiteral("window.framed")).toString() != QLatin1String("waiting"); }, 5000);
        QVERIFY(run(view, QStringLiteral("window.framed")).toString() != title);
        // A link from the page into the data folder is refused too; to another file it is not.
        run(view, QStringLiteral("document.getElementById('l').click(); true"));
        if (linkRefused) {
            QTest::qWait(1500);
            QVERIFY2(view->title() != QStringLiteral("Secret"), qPrintable(view->title()));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Other"), 10000);
        }
    }

    // The manual is a local page too: its pictures and its links still work.
    void theManualShowsItsPictures_data()
    {
        QTest::addColumn<bool>("installedCopy");
        QTest::newRow("build folder") << false;
        QTest::newRow("installed") << true;
    }
    void theManualShowsItsPictures()
    {
        QFETCH(bool, installedCopy);
        if (installedCopy)
            installed = std::make_unique<InstalledCopy>();
        copyTree(QStringLiteral(QM_MANUAL_DIR), appDir());
        window->openInBrowser(QUrl::fromLocalFile(appDir() + QStringLiteral("/Quillhelp.html")));
        QWebEngineView *view = browser()->activeView();
        QTRY_VERIFY_WITH_TIMEOUT(!view->page()->isLoading() && view->url().isLocalFile(), 10000);
        const QString shown = QStringLiteral("document.images.length > 0 && Array.from(document.images).every(i => "
                                             "i.complete && i.naturalWidth > 0)");
        QTRY_VERIFY_WITH_TIMEOUT(run(view, shown).toBool(), 10000);
        // A chapter reached by its link shows its picture as well.
        run(view, QStringLiteral("document.querySelector('a[href$=\".html\"]').click(); true"));
        QTRY_VERIFY_WITH_TIMEOUT(view->url().path().contains(QStringLiteral("/help/")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!view->page()->isLoading(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(run(view, shown).toBool(), 10000);
    }

    // A page that opens windows in a loop, or a chain of pages each opening the next, gets
    // 5 tabs and a line that says the rest were refused.
    void windowsOpenedInALoopStopAtFive_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("a loop on load") << "/loop";
        QTest::newRow("a chain of pages") << "/chain";
    }
    void windowsOpenedInALoopStopAtFive()
    {
        QFETCH(QString, path);
        server->pages["/loop"] = page("Loop", "<script>for (let i = 0; i < 12; ++i) window.open('/first');</script>");
        server->pages["/chain"] = page("Chain", "<script>window.open('/chain');</script>");
        window->openInBrowser(server->url(path));
        QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 6, 10000);
        QTest::qWait(2000);
        QCOMPARE(tabs()->count(), 6);
        const int refusedIn = path == QLatin1String("/loop") ? 0 : 5;
        QTRY_COMPARE_WITH_TIMEOUT(notice(refusedIn), QStringLiteral("This page tried to open more windows."), 10000);
        // The ones let through each show their page in a tab of their own.
        for (int i = 1; i < 6; ++i)
            QTRY_COMPARE_WITH_TIMEOUT(browser()->viewAt(i)->url(),
                server->url(path == QLatin1String("/loop") ? "/first" : "/chain"), 10000);
        QCOMPARE(notice(1), QString());
    }

    // alert(), confirm() or prompt() in a loop: two boxes, each modal to the browser's
    // window only, then the page is silenced, answers as a dismissed box would, the tab
    // says so, and the main window is usable again.
    void dialogsInALoopAreSuppressed_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("shownAnswer");
        QTest::addColumn<QString>("suppressedAnswer");
        QTest::newRow("alert") << "alert('again')"
                               << "undefined"
                               << "undefined";
        QTest::newRow("confirm") << "confirm('again?')"
                                 << "true"
                                 << "false";
        QTest::newRow("prompt") << "prompt('again?', 'x')"
                                << "\"typed\""
                                << "null";
    }
    void dialogsInALoopAreSuppressed()
    {
        QFETCH(QString, call);
        QFETCH(QString, shownAnswer);
        QFETCH(QString, suppressedAnswer);
        server->pages["/dialogs"] = page("Dialogs", "<button id=b>go</button>");
        openPage(QStringLiteral("/dialogs"));
        DialogAnswerer answerer;
        QWebEngineView *view = browser()->activeView();
        // The answers are kept as texts: undefined, true, "typed", null.
        view->page()->runJavaScript(QStringLiteral("var answers = []; for (let i = 0; i < 100; ++i) "
                                                   "answers.push(String(JSON.stringify(%1))); "
                                                   "document.title = 'done'; true")
                                        .arg(call));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("done"), 30000);
        QCOMPARE(answerer.answered, 2);
        for (int i = 0; i < answerer.answered; ++i) {
            QCOMPARE(answerer.modalities[i], Qt::WindowModal);
            QCOMPARE(answerer.windows[i], window.get());
        }
        const QStringList answers = run(view, QStringLiteral("answers")).toStringList();
        QCOMPARE(answers.size(), 100);
        QCOMPARE(answers.mid(0, 2), QStringList(2, shownAnswer));
        QCOMPARE(answers.mid(2), QStringList(98, suppressedAnswer));
        QCOMPARE(notice(0), QStringLiteral("This page tried to show more dialog boxes; they were not shown."));
        // The main window answers at once.
        QVERIFY(!QApplication::activeModalWidget());
        click(QStringLiteral("Button1"));
        QVERIFY(!qmtest::child<QWidget>(window.get(), "Panel10")->isVisible());
        // The line goes with the page.
        click(QStringLiteral("Button75"));
        openPage(QStringLiteral("/first"));
        QCOMPARE(notice(0), QString());
    }

    // A failed save says why and leaves no half-written file: a full disk, a folder that
    // does not exist.
    void aSaveThatFailsSaysSoAndLeavesNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("full disk, complete") << "full/page.html";
        QTest::newRow("full disk, one file") << "full/page.mhtml";
        QTest::newRow("missing folder, complete") << "missing/page.html";
        QTest::newRow("missing folder, one file") << "missing/page.mhtml";
    }
    void aSaveThatFailsSaysSoAndLeavesNothing()
    {
        QFETCH(QString, file);
        SmallDisk disk(folder->file(QStringLiteral("full")));
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root");
        // Far more than the disk holds, in a page and in a picture of its own.
        QByteArray text;
        for (int i = 0; i < 4000; ++i)
            text += "<p>line " + QByteArray::number(i) + " of a long page that fills the disk</p>";
        server->pages["/big"] = page("Big", text);
        openPage(QStringLiteral("/big"));
        ui->ui.fileAnswers << folder->file(file);
        click(QStringLiteral("saveButton"));
        QTRY_COMPARE_WITH_TIMEOUT(ui->ui.messages.size(), 1, 20000);
        QVERIFY2(ui->ui.messages[0].startsWith(QStringLiteral("The page could not be saved: ")),
            qPrintable(ui->ui.messages[0]));
        QTest::qWait(500);
        QCOMPARE(ui->ui.messages.size(), 1);
        const QDir saved = QFileInfo(folder->file(file)).dir();
        QCOMPARE(saved.exists() ? saved.entryList(QDir::AllEntries | QDir::NoDotAndDotDot) : QStringList(),
            QStringList());
    }

    // A title with characters a file name cannot hold is offered as a name that can.
    void saveOffersANameTheFolderCanHold()
    {
        server->pages["/acdc"] = page("AC/DC tour", "<p>dates</p>");
        openPage(QStringLiteral("/acdc"));
        QTRY_COMPARE_WITH_TIMEOUT(browser()->activeView()->title(), QStringLiteral("AC/DC tour"), 10000);
        ProposalUi proposal;
        Ui::install(&proposal);
        click(QStringLiteral("saveButton"));
        Ui::install(&ui->ui);
        QCOMPARE(proposal.proposed.size(), 1);
        QCOMPARE(QFileInfo(proposal.proposed[0]).fileName(), QStringLiteral("AC_DC tour.html"));
        QCOMPARE(QFileInfo(proposal.proposed[0]).absolutePath(), QDir::homePath());
    }

    // "Web Browser" only brings the browser forward: what the URL box holds stays.
    void theBrowserButtonKeepsTheUrlBox()
    {
        openPage(QStringLiteral("/first"));
        urlBox()->setText(QStringLiteral("half-typed address"));
        click(QStringLiteral("Button1"));
        QVERIFY(!qmtest::child<QWidget>(window.get(), "Panel10")->isVisible());
        click(QStringLiteral("Button75"));
        QVERIFY(qmtest::child<QWidget>(window.get(), "Panel10")->isVisible());
        QCOMPARE(urlBox()->text(), QStringLiteral("half-typed address"));
        QCOMPARE(browser()->activeView()->url(), server->url("/first"));
    }

    // The second of four tabs, opened by a script, closes itself while the third is
    // active: the third stays active.
    void aPageClosingATabLeftOfTheActiveKeepsTheActive()
    {
        openPage(QStringLiteral("/links"));
        for (int i = 1; i <= 3; ++i) {
            run(browser()->viewAt(0), QStringLiteral("window.open('/first'); true"));
            QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), i + 1, 10000);
        }
        for (int i = 1; i <= 3; ++i)
            QTRY_COMPARE_WITH_TIMEOUT(browser()->viewAt(i)->url(), server->url("/first"), 10000);
        QTabBar *bar = tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        QCOMPARE(tabs()->currentIndex(), 2);
        QWebEngineView *third = browser()->viewAt(2);
        QWebEngineView *fourth = browser()->viewAt(3);
        run(browser()->viewAt(1), QStringLiteral("window.close(); true"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 3, 10000);
        QCOMPARE(browser()->activeView(), third);
        QCOMPARE(browser()->viewAt(2), fourth);
        // A tab right of the active one closing itself leaves the active alone too.
        run(fourth, QStringLiteral("window.close(); true"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 2, 10000);
        QCOMPARE(browser()->activeView(), third);
    }
};

QTEST_MAIN(BrowserTest)
#include "test_browser.moc"
