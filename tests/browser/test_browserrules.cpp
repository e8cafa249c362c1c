// The browser's tab rules: captions, the tab left active after a close, which window
// requests become tabs, what GO loads, and the program folder kept from pages.
#include "browserrules.h"

#include <QtTest>

using namespace qm;

Q_DECLARE_METATYPE(qm::WindowRequest)

class BrowserRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void caption_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::newRow("long") << "Welcome to the news site"
                              << "Welcome ..";
        QTest::newRow("exactly 10") << "0123456789"
                                    << "0123456789";
        QTest::newRow("11") << "0123456789A"
                            << "01234567..";
        QTest::newRow("short") << "News"
                               << "News";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("wide characters") << "网页标题网页标题网页标题"
                                         << "网页标题网页标题..";
    }
    void caption()
    {
        QFETCH(QString, title);
        QFETCH(QString, caption);
        QCOMPARE(tabCaption(title), caption);
        QVERIFY(tabCaption(title).size() <= 10);
    }

    void newTabCaptions()
    {
        QCOMPARE(newTabCaption(QUrl()), QStringLiteral("New Page"));
        QCOMPARE(newTabCaption(QUrl("about:blank")), QStringLiteral("New Page"));
        QCOMPARE(newTabCaption(QUrl("http://127.0.0.1:8000/a")), QStringLiteral("http://127.0.0.1:8000/a"));
    }

    void closing_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("closed");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("active");
        QTest::newRow("only tab") << 1 << 0 << false << 0;
        QTest::newRow("first of two") << 2 << 0 << true << 0;
        QTest::newRow("second of three") << 3 << 1 << true << 0;
        QTest::newRow("last of three") << 3 << 2 << true << 1;
    }
    void closing()
    {
        QFETCH(int, tabs);
        QFETCH(int, closed);
        QFETCH(bool, closes);
        QFETCH(int, active);
        QCOMPARE(canCloseTab(tabs), closes);
        if (closes)
            QCOMPARE(tabAfterClose(closed), active);
    }

    void windowRequests_data()
    {
        QTest::addColumn<WindowRequest>("request");
        QTest::addColumn<bool>("closingTab");
        QTest::addColumn<bool>("opens");
        QTest::newRow("link to a new window") << WindowRequest::Tab << false << true;
        QTest::newRow("window with a menu bar") << WindowRequest::Window << false << true;
        QTest::newRow("pop-up without a menu bar") << WindowRequest::Dialog << false << false;
        QTest::newRow("while a tab closes") << WindowRequest::Tab << true << false;
        QTest::newRow("pop-up while a tab closes") << WindowRequest::Dialog << true << false;
    }
    void windowRequests()
    {
        QFETCH(WindowRequest, request);
        QFETCH(bool, closingTab);
        QFETCH(bool, opens);
        QCOMPARE(opensTab(request, closingTab), opens);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks") << "   "
                                << "";
        QTest::newRow("full") << "http://127.0.0.1:8000/a?b=1"
                              << "http://127.0.0.1:8000/a?b=1";
        QTest::newRow("no scheme") << "127.0.0.1:8000/a"
                                   << "http://127.0.0.1:8000/a";
        QTest::newRow("blank page") << "about:blank"
                                    << "about:blank";
        QTest::newRow("local file") << "file:///tmp/a b.html"
                                    << "file:///tmp/a%20b.html";
    }
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        const QUrl u = addressToLoad(text);
        QCOMPARE(u.isValid(), !url.isEmpty());
        if (!url.isEmpty())
            QCOMPARE(u.toString(QUrl::FullyEncoded), url);
    }

    void programFolderFiles_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<bool>("refused");
        QTest::newRow("database from a page") << "file:///opt/qm/data/orgdb.db" << false << true;
        QTest::newRow("folder itself") << "file:///opt/qm" << false << true;
        QTest::newRow("through ..") << "file:///opt/other/../qm/data/friend.dat" << false << true;
        QTest::newRow("typed by the user") << "file:///opt/qm/data/orgdb.db" << true << false;
        QTest::newRow("a sibling folder") << "file:///opt/qm2/x.html" << false << false;
        QTest::newRow("elsewhere") << "file:///home/u/page.html" << false << false;
        QTest::newRow("web page") << "http://127.0.0.1/opt/qm/data" << false << false;
    }
    void programFolderFiles()
    {
        QFETCH(QString, url);
        QFETCH(bool, byUser);
        QFETCH(bool, refused);
        QCOMPARE(refusesLocalFile(QUrl(url), QStringLiteral("/opt/qm"), byUser), refused);
    }
};

QTEST_GUILESS_MAIN(BrowserRulesTest)
#include "test_browserrules.moc"
