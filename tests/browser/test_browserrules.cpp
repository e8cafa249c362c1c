// The browser's tab rules: captions, the tab left active after a close, which window
// requests become tabs, what GO loads, the limits on windows and dialogs, saved pages'
// names, and the folders kept from pages.
#include "browserrules.h"

#include <QtTest>

using namespace qm;

// Registering both enums lets QTest data columns and QFETCH carry WindowRequest and FileRequest
// values, which they hold as QVariant.
Q_DECLARE_METATYPE(qm::WindowRequest)
Q_DECLARE_METATYPE(qm::FileRequest)

class BrowserRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows expect titles of up to 10 characters to stay unchanged and longer ones to keep their
    // first 8 characters plus "..": "0123456789A" has 11, so it becomes "01234567..". Length
    // counts QString characters, so the 12 Chinese characters keep 8 as well.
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
        // The bound is checked apart from the exact caption, so every row, empty included, also
        // proves the 10-character ceiling.
        QVERIFY(tabCaption(title).size() <= 10);
    }

    // An empty URL and about:blank both read as "New Page"; any other address is shown whole, and
    // the 23-character one here gets no 10-character cut.
    void newTabCaptions()
    {
        QCOMPARE(newTabCaption(QUrl()), QStringLiteral("New Page"));
        QCOMPARE(newTabCaption(QUrl("about:blank")), QStringLiteral("New Page"));
        QCOMPARE(newTabCaption(QUrl("http://127.0.0.1:8000/a")), QStringLiteral("http://127.0.0.1:8000/a"));
    }

    // A window's only tab cannot be closed. After a close the rows expect the tab left of the
    // closed one to become active, or index 0 when the first tab goes: closed 0 of 2 gives 0, and
    // closed 2 of 3 gives 1.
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
        // tabAfterClose is only checked when a close is allowed, so the only-tab row skips it.
        if (closes)
            QCOMPARE(tabAfterClose(closed), active);
    }

    // Link targets and windows with a menu bar become tabs, while menu-less pop-ups never do;
    // neither kind opens while a tab is closing.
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
        // A row whose expected URL is empty asserts only invalidity; the string comparison runs
        // just for rows that expect a load.
        QCOMPARE(u.isValid(), !url.isEmpty());
        if (!url.isEmpty())
            QCOMPARE(u.toString(QUrl::FullyEncoded), url);
    }

    // The interceptor hands in the resolved path beside the one the address names.
    void localFiles_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<FileRequest>("request");
        QTest::addColumn<QString>("pageFolder");
        QTest::addColumn<bool>("refused");
        // Short aliases keep each row readable; the row names show typed as an address the user
        // typed, read as a page reading a file, frame as a page framing one, and part as a picture
        // or style sheet.
        const FileRequest typed = FileRequest::Typed, page = FileRequest::Page, frame = FileRequest::Frame,
                          read = FileRequest::Read, part = FileRequest::Part;
        const QString web; // the asking page is not local
        // A non-empty pageFolder marks the asking page as a local file in that folder; rows using
        // home test what such a page may reach.
        const QString home = "/home/u/pages";
        // Refusal goes by the resolved path as well as the asked one. "through .." names
        // /opt/other but resolves into /opt/qm, and a link under /home/u that resolves to
        // /opt/qm/data is refused too.
        QTest::newRow("database from a page") << "/opt/qm/data/orgdb.db"
                                              << "/opt/qm/data/orgdb.db" << page << web << true;
        QTest::newRow("folder itself") << "/opt/qm"
                                       << "/opt/qm" << page << web << true;
        QTest::newRow("through ..") << "/opt/other/../qm/data/friend.dat"
                                    << "/opt/qm/data/friend.dat" << page << web << true;
        // Typed requests are never refused in these rows, even into a closed folder or /proc.
        QTest::newRow("typed by the user") << "/opt/qm/data/orgdb.db"
                                           << "/opt/qm/data/orgdb.db" << typed << web << false;
        QTest::newRow("typed, in /proc") << "/proc/self/status"
                                         << "/proc/1/status" << typed << web << false;
        // Folders match by whole path segments: /opt/qm2 is not inside /opt/qm, and /process is
        // not /proc.
        QTest::newRow("a sibling folder") << "/opt/qm2/x.html"
                                          << "/opt/qm2/x.html" << page << web << false;
        QTest::newRow("elsewhere") << "/home/u/page.html"
                                   << "/home/u/page.html" << page << web << false;
        QTest::newRow("through /proc/self/root") << "/proc/self/root/opt/qm/data/orgdb.db"
                                                 << "/opt/qm/data/orgdb.db" << page << web << true;
        QTest::newRow("through /proc/self/cwd") << "/proc/self/cwd/data/orgdb.db"
                                                << "/opt/qm/data/orgdb.db" << part << home << true;
        QTest::newRow("a link to the folder") << "/home/u/link/orgdb.db"
                                              << "/opt/qm/data/orgdb.db" << read << home << true;
        // Any /proc path is refused for page requests, whether it is the asked path or only the
        // resolved one; the "/proc resolved" row shows this with an ordinary asked path.
        QTest::newRow("anything in /proc") << "/proc/self/environ"
                                           << "/proc/4242/environ" << page << web << true;
        QTest::newRow("/proc resolved") << "/home/u/p"
                                        << "/proc/self/maps" << page << web << true;
        QTest::newRow("a name that starts like /proc") << "/process/a.html"
                                                       << "/process/a.html" << page << web << false;
        QTest::newRow("installed data folder") << "/home/u/.local/share/quillmate/orgdb.db"
                                               << "/home/u/.local/share/quillmate/orgdb.db" << page << web << true;
        // The open /opt/qm/app lies inside the closed /opt/qm, and the closed /srv/open/data lies
        // inside the open /srv/open. The rows expect the innermost listed folder to decide, so the
        // manual's picture loads and /srv/open/data/a is refused.
        QTest::newRow("the manual's picture") << "/opt/qm/app/help/plans.png"
                                              << "/opt/qm/app/help/plans.png" << part << "/opt/qm/app" << false;
        QTest::newRow("the manual's folder") << "/opt/qm/app"
                                             << "/opt/qm/app" << page << web << false;
        QTest::newRow("a link in the manual to the data") << "/opt/qm/app/x.db"
                                                          << "/opt/qm/data/orgdb.db" << part << "/opt/qm/app" << true;
        QTest::newRow("data inside an open folder") << "/srv/open/data/a"
                                                    << "/srv/open/data/a" << page << web << true;
        QTest::newRow("next to data inside an open folder") << "/srv/open/b"
                                                            << "/srv/open/b" << page << web << false;
        // What a local page may do with the user's other files.
        QTest::newRow("a local page reads a file beside it") << "/home/u/pages/notes.txt"
                                                             << "/home/u/pages/notes.txt" << read << home << true;
        // A local page may not read or frame files, even one beside it. It may load parts only
        // from its own folder or below, judged by the resolved path. It may still navigate to
        // another local page.
        QTest::newRow("a local page reads /etc/passwd") << "/etc/passwd"
                                                        << "/etc/passwd" << read << home << true;
        QTest::newRow("a local page frames a file beside it") << "/home/u/pages/other.html"
                                                              << "/home/u/pages/other.html" << frame << home << true;
        QTest::newRow("a local page's picture beside it") << "/home/u/pages/a.png"
                                                          << "/home/u/pages/a.png" << part << home << false;
        QTest::newRow("a saved page's parts") << "/home/u/pages/page_files/a.css"
                                              << "/home/u/pages/page_files/a.css" << part << home << false;
        QTest::newRow("a local page's picture elsewhere") << "/home/u/photos/a.png"
                                                          << "/home/u/photos/a.png" << part << home << true;
        QTest::newRow("a picture linked out of the page's folder") << "/home/u/pages/a.png"
                                                                   << "/home/u/photos/a.png" << part << home << true;
        QTest::newRow("a local page's link to another") << "/home/u/other.html"
                                                        << "/home/u/other.html" << page << home << false;
    }
    void localFiles()
    {
        QFETCH(QString, asked);
        QFETCH(QString, resolved);
        QFETCH(FileRequest, request);
        QFETCH(QString, pageFolder);
        QFETCH(bool, refused);
        // The closed and open lists are set fresh for each row, so the expectations above depend
        // on exactly these folders.
        LocalFileRule rule;
        rule.closed = QStringList{"/opt/qm", "/home/u/.local/share/quillmate", "/srv/open/data"};
        rule.open = QStringList{"/opt/qm/app", "/srv/open"};
        QCOMPARE(refusesLocalFile(asked, resolved, rule, request, pageFolder), refused);
    }

    // When a page closes a tab, the active index moves left by one if the closed tab lay to its
    // left, stays put if it lay to its right, and falls to the left neighbour when the active tab
    // itself closes, with 0 staying 0.
    void pageClosesATab_data()
    {
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("after");
        QTest::newRow("left of the active") << 1 << 2 << 1;
        QTest::newRow("first, the last active") << 0 << 3 << 2;
        QTest::newRow("right of the active") << 3 << 1 << 1;
        QTest::newRow("the active itself") << 2 << 2 << 1;
        QTest::newRow("the active first") << 0 << 0 << 0;
    }
    void pageClosesATab()
    {
        QFETCH(int, closed);
        QFETCH(int, active);
        QFETCH(int, after);
        QCOMPARE(tabAfterPageClose(closed, active), after);
    }

    // Each step: the time of an attempt and whether it is allowed (it is recorded either way).
    void attemptLimit_data()
    {
        // An attempt is allowed while fewer than most recorded attempts are younger than span
        // milliseconds, and one exactly span old no longer counts. In the pause row, at time 10001
        // the attempts at 0 and 1 are 10001 and 10000 old, so none count and the attempt is
        // allowed.
        QTest::addColumn<int>("most");
        QTest::addColumn<int>("span");
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QList<bool>>("allowed");
        QTest::newRow("five windows at once, the sixth refused")
            << 5 << 10000 << QList<int>{0, 1, 2, 3, 4, 5, 6} << QList<bool>{true, true, true, true, true, false, false};
        QTest::newRow("one every 3 s goes on")
            << 5 << 10000 << QList<int>{0, 3000, 6000, 9000, 12000, 15000, 18000, 21000}
            << QList<bool>{true, true, true, true, true, true, true, true};
        // Refused attempts are recorded too, so a loop trying every second always has at least
        // five attempts within the last 10 s, and every one stays refused.
        QTest::newRow("a loop that keeps trying each second stays refused")
            << 5 << 10000
            << QList<int>{0, 0, 0, 0, 0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000, 12000}
            << (QList<bool>(5, true) + QList<bool>(12, false));
        // By 12000 the five attempts at 0 have aged out, leaving only 4000 and 8000, so the limit
        // of five is not reached.
        QTest::newRow("tries every 4 s: under five within the span")
            << 5 << 10000 << QList<int>{0, 0, 0, 0, 0, 4000, 8000, 12000}
            << QList<bool>{true, true, true, true, true, false, false, true};
        QTest::newRow("after a pause of the span, allowed again")
            << 5 << 10000 << QList<int>{0, 0, 0, 0, 0, 1, 10001}
            << QList<bool>{true, true, true, true, true, false, true};
        QTest::newRow("two dialogs within 5 s, the third suppressed")
            << 2 << 5000 << QList<int>{0, 4000, 4500} << QList<bool>{true, true, false};
        QTest::newRow("dialogs 5 s apart all show")
            << 2 << 5000 << QList<int>{0, 5000, 10000, 15000} << QList<bool>{true, true, true, true};
    }
    void attemptLimit()
    {
        QFETCH(int, most);
        QFETCH(int, span);
        QFETCH(QList<int>, times);
        QFETCH(QList<bool>, allowed);
        AttemptLimit limit(most, span);
        // allows is asked before record, so each step sees only earlier attempts. The looping rows
        // rely on a refused attempt still being recorded.
        for (int i = 0; i < times.size(); ++i) {
            QCOMPARE(limit.allows(times[i]), allowed[i]);
            limit.record(times[i]);
        }
    }
    void limitsOfWindowsAndDialogs()
    {
        // Five allowed attempts at 100 and a refusal at 10099 pin the window limit to five per
        // 10000 ms. At 10099 those attempts are 9999 ms old; at 10100 they are exactly the span
        // old and drop out.
        AttemptLimit windows = windowOpenLimit();
        for (int i = 0; i < 5; ++i) {
            QVERIFY(windows.allows(100));
            windows.record(100);
        }
        QVERIFY(!windows.allows(10099));
        QVERIFY(windows.allows(10100));
        // With dialogs recorded at 0 and 4999, another at 4999 is refused. By 9999 the later one
        // is 5000 ms old, and a dialog is allowed again.
        AttemptLimit dialogs = pageDialogLimit();
        dialogs.record(0);
        dialogs.record(4999);
        QVERIFY(!dialogs.allows(4999));
        QVERIFY(dialogs.allows(9999));
    }

    // Each character a removable disk cannot hold, and each control character, becomes "_".
    // Leading dots are dropped so no hidden file results, blanks and dots are trimmed at both
    // ends, and a title left empty becomes "page".
    void fileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "News of the day"
                               << "News of the day";
        QTest::newRow("a slash") << "AC/DC tour"
                                 << "AC_DC tour";
        QTest::newRow("what removable disks cannot hold") << "a\\b:c*d?e\"f<g>h|i"
                                                          << "a_b_c_d_e_f_g_h_i";
        // QChar(0x7f) is appended on its own; the tab, newline and DEL each map to one "_", giving
        // "a_b_c_".
        QTest::newRow("control characters") << QString("a\tb\nc") + QChar(0x7f) << "a_b_c_";
        QTest::newRow("leading dots: no hidden file") << "..secret"
                                                      << "secret";
        QTest::newRow("blanks and dots at the ends") << "  title. "
                                                     << "title";
        QTest::newRow("only dots") << ".."
                                   << "page";
        QTest::newRow("empty") << ""
                               << "page";
        QTest::newRow("non-ASCII kept") << "Café 网页"
                                        << "Café 网页";
    }
    void fileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(fileNameForTitle(title), name);
    }
    void longTitlesFitAFileName()
    {
        // 4-byte characters: the cut never splits one, and the name keeps room for ".mhtml".
        const QString title = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(300);
        // Each emoji is 4 UTF-8 bytes and two UTF-16 units, so 300 of them make 1200 bytes. The
        // name must fall between 191 and 200 bytes, which a cut at a whole character, 50 emoji,
        // satisfies.
        const QString name = fileNameForTitle(title);
        QVERIFY(name.toUtf8().size() <= 200);
        QVERIFY(name.toUtf8().size() > 190);
        // A round trip through UTF-8 changes a string that holds a lone surrogate, so this
        // equality shows no character was split.
        QCOMPARE(QString::fromUtf8(name.toUtf8()), name);
        QVERIFY(!name.back().isHighSurrogate());
        // Plain ASCII has one byte per character, so a 5000-character title is cut to exactly 200.
        QCOMPARE(fileNameForTitle(QString(5000, u'x')).size(), 200);
    }
};

// The GUI-less main runs the tests under a QCoreApplication. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(BrowserRulesTest)
#include "test_browserrules.moc"
