// "Search everything" in the real main window: Ctrl+K, typing, the grouped results, the
// keys and the mouse, and each kind of hit opened where it lives.
#include "datamodule.h"
#include "librarypanel.h"
#include "linkedmodules.h"
#include "mainwindowfixture.h"
#include "recordquery.h"
#include "searcheverythingbox.h"
#include "searchindex.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace qm;

// Registering SearchKind as a metatype lets it serve as a QTest data column read back with QFETCH,
// as eachKindOpensWhereItLives does.
Q_DECLARE_METATYPE(qm::SearchKind)

namespace {

// Maps each search kind to the data module query whose current row is checked after a hit opens.
// Received and sent mail both map to mailQuery. The null after the switch is reached only for a
// value outside the listed kinds, which no data row passes.
RecordQuery *queryOf(DataModule &d, SearchKind kind)
{
    switch (kind) {
    case SearchKind::Plan:
        return d.planQuery;
    case SearchKind::Memo:
        return d.memoQuery;
    case SearchKind::Diary:
        return d.diaryQuery;
    case SearchKind::Contact:
        return d.linkmanQuery;
    case SearchKind::Alert:
        return d.awakeQuery;
    case SearchKind::Appointment:
        return d.appointQuery;
    case SearchKind::WebsiteNote:
        return d.linksQuery;
    case SearchKind::Mail:
        return d.mailQuery;
    case SearchKind::Library:
        return d.docQuery;
    }
    return nullptr;
}

// Closes each mail window that opens while it lives, noting its name and the subject it showed.
class MailWindowCatcher : public QObject {
public:
    // Polls every 10 ms for the active modal dialog instead of waiting on the call that opens it,
    // so a mail window that holds the event loop is still seen and closed. The timer is a child of
    // the catcher, so it stops when the catcher goes out of scope at the end of the test function.
    MailWindowCatcher()
    {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!window)
                return;
            // A received mail opens for reading, a sent one in the "Send mail" window.
            auto *subject = window->findChild<QLineEdit *>(QStringLiteral("subjectEdit"));
            if (!subject)
                subject = window->findChild<QLineEdit *>(QStringLiteral("subjectField"));
            // A window whose subject is still empty is skipped now and looked at again on a later
            // tick.
            if (!subject || subject->text().isEmpty()) // the reading window fills in as the mail is read
                return;
            // Noted as "objectName: subject", e.g. "readMailWindow: Zanzibar", the exact form of
            // the data rows' mailShown column.
            subjects << window->objectName() + QStringLiteral(": ") + subject->text();
            // Rejecting closes the window and lets the test go on. The window is then no longer
            // the active modal widget, so it is noted only once.
            window->reject();
        });
        timer->start(10);
    }
    // Entries in the order the windows were caught. The list stays empty when no mail window
    // opens.
    QStringList subjects;
};

// Rows before the one looked for, so that opening it has to move.
void addRows(Database &db, const QString &insert, const QString &word)
{
    // The searched word goes in third, so in a freshly made table it gets rowid 3, which the test
    // reads back. Opening the hit must therefore move the query off its first row.
    for (const QString &w : {QStringLiteral("first"), QStringLiteral("second"), word, QStringLiteral("last")})
        db.exec(insert, {w});
}

} // namespace

class SearchWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { linkModulesIn(); }

    void theBoxIsNamedAndReachedWithCtrlK()
    {
        qmtest::ShownMainWindow shown;
        auto *edit = shown.window.findChild<QLineEdit *>(QStringLiteral("searchEverything"));
        QVERIFY(edit);
        QCOMPARE(edit->placeholderText(), QStringLiteral("Search everything"));
        QCOMPARE(edit->accessibleName(), QStringLiteral("Search everything"));
        // Ctrl+K goes to the window's shortcut only once the window is active. QTRY_VERIFY waits
        // because focus moves as the event loop runs.
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        QTest::keyClick(&shown.window, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(edit->hasFocus());
    }

    void eachKindOpensWhereItLives_data()
    {
        QTest::addColumn<SearchKind>("kind");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("panel");
        // The mail window opened (its name and subject), or the song in the player (its file).
        QTest::addColumn<QString>("mailShown");
        QTest::addColumn<QString>("songPlayed");
        // Each row gives the insert SQL with "?" for the word, the objectName of the panel
        // expected after Return, and the mail window or song file expected. An empty string means
        // none may appear.
        QTest::newRow("plan") << SearchKind::Plan << "insert into plan (name) values (?)"
                              << "Panel1" << QString() << QString();
        QTest::newRow("memo") << SearchKind::Memo << "insert into workMemo (title) values (?)"
                              << "Panel2" << QString() << QString();
        QTest::newRow("diary") << SearchKind::Diary << "insert into diary (content) values (?)"
                               << "Panel3" << QString() << QString();
        QTest::newRow("contact") << SearchKind::Contact << "insert into linkman (name) values (?)"
                                 << "Panel4" << QString() << QString();
        QTest::newRow("alert") << SearchKind::Alert
                               << "insert into awake (date, time, content) values ('2099-01-01', '10:00:00', ?)"
                               << "Panel5" << QString() << QString();
        QTest::newRow("appointment") << SearchKind::Appointment
                                     << "insert into appointment (date, time, content) values ('2099-01-01', "
                                        "'10:00:00', ?)"
                                     << "Panel7" << QString() << QString();
        // Kind '0' is a received mail, the rows mailQuery selects; kind '1' is a sent one.
        QTest::newRow("received mail") << SearchKind::Mail << "insert into mail (subject, kind) values (?, '0')"
                                       << "Panel6" << "readMailWindow: Zanzibar" << QString();
        // A sent mail is listed in the Send Box, which is not the box shown at first.
        QTest::newRow("sent mail") << SearchKind::Mail << "insert into mail (subject, kind) values (?, '1')"
                                   << "Panel6" << "TmailFrm: Zanzibar" << QString();
        // The file name is the word plus ".mp3" in the folder '/nowhere', so the player must be
        // handed "/nowhere/Zanzibar.mp3". Kind 'Music' matches docQuery's filter.
        QTest::newRow("library") << SearchKind::Library
                                 << "insert into doc (fname, path, kind) values (? || '.mp3', '/nowhere', 'Music')"
                                 << "Panel12" << QString() << "/nowhere/Zanzibar.mp3";
    }
    void eachKindOpensWhereItLives()
    {
        QFETCH(SearchKind, kind);
        QFETCH(QString, insert);
        QFETCH(QString, panel);
        QFETCH(QString, mailShown);
        QFETCH(QString, songPlayed);
        MailWindowCatcher mailWindows;
        // Runs against the data module: it inserts the four rows, then reopens each query that is
        // already active, so it shows the rows added after it opened.
        qmtest::ShownMainWindow shown([&](DataModule &d) {
            addRows(d.database, insert, QStringLiteral("Zanzibar"));
            for (RecordQuery *q : d.queries())
                if (q->isActive())
                    q->reopen();
        });
        auto *box = shown.window.findChild<SearchEverythingBox *>();
        QVERIFY(box);
        QTest::keyClicks(box->edit(), QStringLiteral("zanz"));
        // At least a group heading and one hit. The first top-level item must be the heading named
        // for this row's kind.
        QTRY_VERIFY(box->results()->topLevelItemCount() >= 2);
        QCOMPARE(box->results()->topLevelItem(0)->text(0), searchKindName(kind));
        // The first hit is already current, so Return opens it without any arrow key.
        QVERIFY(box->results()->currentItem());
        QTest::keyClick(box->edit(), Qt::Key_Return);
        QCOMPARE(shown.window.currentPanel()->objectName(), panel);
        RecordQuery *q = queryOf(shown.data, kind);
        // Reads rowid 3 from the kind's table, or from "mail" for both mail rows. Comparing it
        // with 3 confirms the word's row is where addRows put it.
        const qint64 wanted
            = shown.data.database
                  .scalar(QStringLiteral("select rowid from %1 where rowid = 3")
                              .arg(searchKind(kind).kind == SearchKind::Mail ? "mail" : searchKind(kind).table))
                  .toLongLong();
        QCOMPARE(wanted, 3);
        // The query must now stand on the hit's row: moved from the first row to the third.
        QCOMPARE(q->rowidAt(q->recNo()), wanted);
        // Only the two mail rows expect exactly one caught window. Every other row expects none.
        QCOMPARE(mailWindows.subjects, mailShown.isEmpty() ? QStringList() : QStringList{mailShown});
        auto *library = shown.window.findChild<LibraryPanel *>(QStringLiteral("Panel12"));
        // When the library panel is absent the expected file is empty. For rows other than library
        // the player must hold no file at all.
        QCOMPARE(library ? library->player()->fileName() : QString(), songPlayed);
        // The player took the song: the tray's "Play Music" acts from now on.
        auto *playItem = shown.window.findChild<QMenu *>(QStringLiteral("pmPopIcon"))->findChild<QAction *>("N8");
        // Enabled only in the library row, where a song was handed to the player.
        QCOMPARE(playItem->isEnabled(), !songPlayed.isEmpty());
    }

    void keysAndMouseWorkTheList()
    {
        // Two memos and one plan contain the word. The current-item checks below show the plan
        // group listed first.
        qmtest::ShownMainWindow shown([](DataModule &d) {
            d.database.exec("insert into workMemo (title) values ('Kilimanjaro one')");
            d.database.exec("insert into workMemo (title) values ('Kilimanjaro two')");
            d.database.exec("insert into plan (name) values ('Kilimanjaro trip')");
            d.memoQuery->reopen();
            d.planQuery->reopen();
        });
        auto *box = shown.window.findChild<SearchEverythingBox *>();
        QTest::keyClicks(box->edit(), QStringLiteral("kilim"));
        // The plan heading and "Kilimanjaro trip", then the "Memos" heading and its two memos, the
        // first of them "Kilimanjaro two".
        QTRY_COMPARE(box->results()->topLevelItemCount(), 5); // two headings, three hits
        // The results tree lives in a popup window of its own, so visibility is checked on that
        // window.
        QWidget *popup = box->results()->window();
        QVERIFY(popup->isVisible());
        // Down passes over the "Memos" heading; Up comes back.
        QCOMPARE(box->results()->currentItem()->data(0, Qt::AccessibleTextRole).toString(), "Kilimanjaro trip");
        QTest::keyClick(box->edit(), Qt::Key_Down);
        QCOMPARE(box->results()->currentItem()->data(0, Qt::AccessibleTextRole).toString(), "Kilimanjaro two");
        QTest::keyClick(box->edit(), Qt::Key_Up);
        QCOMPARE(box->results()->currentItem()->data(0, Qt::AccessibleTextRole).toString(), "Kilimanjaro trip");
        // Escape hides the popup but keeps the typed text, so the next keystrokes append to
        // "kilim".
        QTest::keyClick(box->edit(), Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
        // A newer keystroke replaces the list; a click opens a hit.
        QTest::keyClicks(box->edit(), QStringLiteral(" o"));
        // The longer text leaves one heading and one hit, so topLevelItem(1) is the hit.
        QTRY_COMPARE(box->results()->topLevelItemCount(), 2);
        QTreeWidgetItem *hit = box->results()->topLevelItem(1);
        // The click goes to the viewport at the centre of the hit's rectangle, because a tree
        // widget takes its mouse events through its viewport.
        QTest::mouseClick(box->results()->viewport(), Qt::LeftButton, {}, box->results()->visualItemRect(hit).center());
        QCOMPARE(shown.window.currentPanel()->objectName(), QStringLiteral("Panel2"));
        // Panel2 is the memo panel, as in the "memo" data row. The memo query now stands on the
        // clicked hit.
        QCOMPARE(shown.data.memoQuery->text("TITLE"), QStringLiteral("Kilimanjaro one"));
    }
};

QTEST_MAIN(SearchWindowTest)
#include "test_search_window.moc"
