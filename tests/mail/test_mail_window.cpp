// The mailboxes and the mail window: the choice of view when a mail is opened, the safety
// of the browser view (real web engine, a loopback HTTP listener that must hear nothing),
// Delete, the page switch, composing, Save, Attach, and Send's checks, failures and success
// against a real Postfix on loopback that delivers into a real Dovecot.
#include "accountsecurity.h"
#include "browserseam.h"
#include "datamodule.h"
#include "datetexts.h"
#include "dbgrid.h"
#include "dovecotserver.h"
#include "freshdata.h"
#include "mailaccountdialog.h"
#include "mailpanel.h"
#include "mailreading.h"
#include "mailsender.h"
#include "mailstore.h"
#include "mailwebview.h"
#include "mailwindow.h"
#include "mimemessage.h"
#include "postfixserver.h"
#include "progresswindow.h"
#include "readmail.h"
#include "readmailwindow.h"
#include "rowlocate.h"
#include "secretstore.h"
#include "shellopen.h"
#include "testsupport.h"

#include "reportprinting.h"
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

using namespace qm;
using namespace qmtest;

namespace {

// Counts every connection made to it on 127.0.0.1; answers each request with a small page.
class LoopbackListener : public QTcpServer {
public:
    // Incremented once per accepted socket, before anything is read from it, so any request at all
    // (style sheet, image, frame or script) raises it; the HTML test expects it to stay 0.
    int connections = 0;
    LoopbackListener()
    {
        // Port 0 lets the system pick a free port, which url() reads back through serverPort(), so
        // no fixed port can clash; if listening fails, isListening() is false and the HTML test
        // stops there.
        listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains every queued socket, since more than one connection can wait behind a single
            // newConnection signal.
            while (QTcpSocket *s = nextPendingConnection()) {
                ++connections;
                // A fixed HTTP/1.0 reply sent without reading the request: the page never matters,
                // only that a connection was made.
                s->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>remote</p>");
                s->disconnectFromHost();
                // Each socket is freed once its peer has gone, through deleteLater on
                // disconnected.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path);
    }
};

// Asks the page for its plain text, which arrives through an asynchronous callback, and waits up
// to 10 s for it; on timeout it returns "(no text)", so callers' contains() checks fail with a
// readable value.
QString pageText(QWebEngineView *view)
{
    // Held in a shared_ptr that the callback captures: if the wait times out and this function
    // returns, a late callback still writes into live storage.
    auto text = std::make_shared<std::optional<QString>>();
    view->page()->toPlainText([text](const QString &t) { *text = t; });
    if (!QTest::qWaitFor([&] { return text->has_value(); }, 10000))
        return QStringLiteral("(no text)");
    return **text;
}

} // namespace

// Runs each slot against a fresh database and a shown MailPanel; the helpers drive the panel's
// modal windows from zero-delay timers that fire inside each window's own event loop.
class MailWindowTest : public QObject, qmtest::FreshData {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    // Each slot with a _data twin runs once per row the twin adds, and QFETCH or QTEST reads that
    // row's columns by name.
    void readView_data();
    void readView();
    void recordedPartTypeIsPreferred_data();
    void recordedPartTypeIsPreferred();
    void largeBodyLoadsWhileTheWindowAnswers_data();
    void largeBodyLoadsWhileTheWindowAnswers();
    void closingWhileLoadingIsSafe();
    void htmlMailRunsNoScriptAndLoadsNothing();
    void deleteSelectedRows();
    void pageSwitchListsOneKind();
    void newWithoutAccountOpensTheAccountDialog();
    void newThenCloseLeavesNoRow();
    void frameCloseLeavesTheRowInEditing();
    void saveTwiceAndAddressBook();
    void attachTwiceKeepsBoth();
    void largeAttachmentsAreWarnedOf();
    void severalAttachmentsArriveWhole();
    void sendChecksInOrder_data();
    void sendChecksInOrder();
    void unreachableServerKeepsTheMail();
    void failedSendKeepsTheMail_data();
    void failedSendKeepsTheMail();
    void sentMailGoesToTheSendBox();
    void partlySentNamesTheRefused();
    void missingAttachmentKeepsTheMail();
    void editsWhileSendingAreNotWhatIsStored();
    void receivedMailOpensToRead_data();
    void receivedMailOpensToRead();
    void replyAllAndForward();
    void editAsNewOpensTheMailWindow();
    void attachmentSavedByTheMenuIsTheSame();
    void attachmentsOpenWithTheDesktop();
    void attachedMessageReadsAsAMail();
    void displayNameGoesInFrom();
    void testConnectionSaysWhatWorked();
    void addressBoxCompletes();
    void listShowsTheMailsOwnDate_data();
    void listShowsTheMailsOwnDate();
    void listIsNewestFirstAndUnreadBold();
    void printsTheSelectedMailOnOnePage();

private:
    // Stores a message as a receive run does (parsed, its parts saved in the mailbox);
    // lists the Receive Box and returns the row's rowid.
    qint64 receiveMessage(const QByteArray &message);
    // Double-clicks the Receive Box's row of rowid and runs act on the reading window.
    void withReadWindow(qint64 rowid, const std::function<void(ReadMailWindow *)> &act);
    // Presses button on a window and runs act on the "Send mail" window it opens.
    void withComposeFrom(QPushButton *button, const std::function<void(MailWindow *)> &act);
    // Starts the Dovecot and Postfix pair the first time a test sends.
    bool startServers();
    // Opens a new mail, fills it and presses Send; then runs check on the open window.
    // prepare runs on the window before Send is pressed.
    void writeAndSend(const QString &to, const QString &subject, const QString &content,
        const std::function<void(MailWindow *)> &check, const std::function<void(MailWindow *)> &prepare = {});
    // Inserts a row straight into the mail table, bypassing receiving, and leaves the mail query
    // on it so that editButton opens it.
    qint64 addMail(const QString &kind, const QString &subject, const QString &content);
    void addAccount(const QString &user, const QString &smtp);
    // The first column of the query's single result, as an int, for count(*) checks.
    int count(const QString &sql) { return data->database.scalar(sql).toInt(); }
    // Reads the committed row from the database, not the query's edit buffer, so it shows what a
    // close or save really left stored.
    QString storedContent(qint64 rowid)
    {
        return data->database.scalar(QStringLiteral("select content from mail where rowid = ?"), {rowid}).toString();
    }
    // Clicks a panel button whose handler shows the mail window modally, runs act on the
    // open window and closes it with done() if act left it open (a failed check).
    void withMailWindow(const char *button, const std::function<void(MailWindow *)> &act)
    {
        withMailWindow([this, button] { clickPanel(button); }, act);
    }
    // The general form: open may be any action that ends with the mail window shown modally, such
    // as a double-click on a grid.
    void withMailWindow(const std::function<void()> &open, const std::function<void(MailWindow *)> &act);
    void clickPanel(const char *name) { panel->findChild<QPushButton *>(QString::fromLatin1(name))->click(); }
    // findChild returns null when no child has that name; QPushButton is the default type because
    // most lookups are buttons.
    template <typename T = QPushButton> T *control(MailWindow *w, const char *name)
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }

    // Installed as the process-wide secret store in init and uninstalled in cleanup; addAccount
    // writes each account's password into it.
    std::unique_ptr<MemorySecretStore> secrets;
    // Stands in for the desktop: it records each path or link handed over instead of opening it,
    // and init empties the record before each test.
    RecordingShellOpen shell;
    // Rebuilt for every test on the fresh data, resized and shown so that its grids lay out rows.
    std::unique_ptr<MailPanel> panel;
    // Shared by withMailWindow and withReadWindow, each resetting it; withComposeFrom keeps its
    // own flag so it can run nested inside withReadWindow without resetting this one.
    bool windowSeen = false;
    // Started by startServers and kept for the rest of the run, unlike the per-test database;
    // cleanupTestCase tears them down.
    std::unique_ptr<DovecotServer> dovecot;
    std::unique_ptr<PostfixServer> postfix;
};

// Runs once before all tests, so every reading and mail window built later gets the view that
// createMailWebView makes.
void MailWindowTest::initTestCase() { mailViewEntry.set(&createMailWebView); }

void MailWindowTest::cleanupTestCase()
{
    postfix.reset(); // before the maildirs it delivers into
    dovecot.reset();
    // Removes the CA setting made by startServers, which names the certificate of a server that is
    // now gone.
    qunsetenv("QUILLMATE_EXTRA_CA");
}

bool MailWindowTest::startServers()
{
    // The servers are shared by every sending test: the first call starts them, and later calls
    // return at once.
    if (postfix)
        return true;
    dovecot = std::make_unique<DovecotServer>();
    postfix = std::make_unique<PostfixServer>(*dovecot);
    // Each address becomes both a login on the mailbox server and a mailbox the SMTP server
    // delivers to, both with the password "pw" that addAccount also stores.
    for (const char *user : {"ann@quill.test", "bob@quill.test"}) {
        dovecot->addUser(QString::fromLatin1(user), QStringLiteral("pw"));
        postfix->addMailbox(QString::fromLatin1(user));
    }
    // The mailbox server starts first, since the SMTP server was built on it and delivers into it.
    if (!dovecot->start()) {
        qWarning("%s", qPrintable(dovecot->error()));
        return false;
    }
    if (!postfix->start()) {
        qWarning("%s", qPrintable(postfix->error()));
        return false;
    }
    // Points the application at the SMTP server's CA file so that its certificate can be checked;
    // set only once both servers are up.
    qputenv("QUILLMATE_EXTRA_CA", QFile::encodeName(postfix->caFile()));
    return true;
}

void MailWindowTest::writeAndSend(const QString &to, const QString &subject, const QString &content,
    const std::function<void(MailWindow *)> &check, const std::function<void(MailWindow *)> &prepare)
{
    // The button that opens a new mail; an account must exist already, or the account dialog comes
    // up instead and the window is never seen.
    withMailWindow("Button51", [&](MailWindow *w) {
        QTest::keyClicks(control<QComboBox>(w, "toBox")->lineEdit(), to);
        QTest::keyClicks(control<QLineEdit>(w, "subjectEdit"), subject);
        QTest::keyClicks(control<QPlainTextEdit>(w, "contentMemo"), content);
        if (prepare)
            prepare(w);
        // Send starts the sender and returns, so the checks that follow run while the mail is
        // still on its way.
        control(w, "sendButton")->click();
        // While the mail goes the window answers, but neither a second Send nor a close.
        QVERIFY(w->sender()->running());
        QVERIFY(!control(w, "sendButton")->isEnabled());
        // close() is the frame's close; during a send it must be refused, which the visibility
        // check after it shows.
        w->close();
        QVERIFY(w->isVisible());
        // check usually waits for the window to close itself on success, or for the failure
        // message; whatever it leaves open is ended by withMailWindow.
        check(w);
    });
}

void MailWindowTest::init()
{
    // The database comes first, then the secret and shell doubles, then the panel that is built on
    // that data.
    openFreshData();
    secrets = std::make_unique<MemorySecretStore>(true);
    SecretStore::install(secrets.get());
    // shell is a plain member that outlives each test, so its record is emptied here.
    shell.opened.clear();
    ShellOpen::install(&shell);
    panel = std::make_unique<MailPanel>(data.get());
    // A real size and show() let the grids lay out rows, so visualRect gives points that mouse
    // clicks can hit.
    panel->resize(900, 600);
    panel->show();
}

void MailWindowTest::cleanup()
{
    // The panel goes first, while the stores it may use are still installed and the database is
    // still open.
    panel.reset();
    ShellOpen::install(nullptr);
    SecretStore::install(nullptr);
    closeFreshData();
}

qint64 MailWindowTest::addMail(const QString &kind, const QString &subject, const QString &content)
{
    data->database.exec(QStringLiteral("insert into mail (kind, subject, \"from\", content) values (?, ?, 'a@b.c', ?)"),
        {kind, subject, content});
    // The largest rowid in the table is the row just inserted.
    const qint64 rowid = data->database.scalar(QStringLiteral("select max(rowid) from mail")).toLongLong();
    // The query is reopened so that it sees the new row; only then can it move to it.
    data->mailQuery->reopen();
    moveToRowid(data->mailQuery, rowid); // the Receive Box lists the newest first
    return rowid;
}

void MailWindowTest::addAccount(const QString &user, const QString &smtp)
{
    data->database.exec(QStringLiteral("insert into account (\"user\", pop, smtp) values (?, '127.0.0.1', ?)"),
        {user, smtp});
    // The password goes under the key made from the user and the POP host, the same key that
    // failedSendKeepsTheMail overwrites with its own password.
    secrets->write(accountSecretKey(user, QStringLiteral("127.0.0.1")), QStringLiteral("pw"));
    // Reopened so that the panel sees the new account; the From field of New and Reply is then
    // filled with this user.
    data->accountQuery->reopen();
}

void MailWindowTest::withMailWindow(const std::function<void()> &open, const std::function<void(MailWindow *)> &act)
{
    // Reset on every call, so a window seen by an earlier call cannot make this one pass.
    windowSeen = false;
    // Queued before open() runs: open() blocks in the window's modal loop, and that loop fires
    // this timer once the window is shown.
    QTimer::singleShot(0, this, [this, act] {
        MailWindow *w = panel->mailWindow();
        if (w && w->isVisible()) {
            windowSeen = true;
            act(w);
        }
        // Closes whatever act left open, including a window left behind when a failing QVERIFY
        // returned from act early, so that open() can return.
        if (panel->mailWindow() && panel->mailWindow()->isVisible())
            panel->mailWindow()->done(QDialog::Rejected);
    });
    open();
    // Fails if the timer found no visible window, for example when open() showed nothing modal.
    QVERIFY(windowSeen);
    // The panel drops its window once it closes; a window still held here would carry over into
    // the next call.
    QVERIFY(!panel->mailWindow());
}

qint64 MailWindowTest::receiveMessage(const QByteArray &message)
{
    // Parsed into the mailbox folder, so the part files land where the windows look for them.
    ReceivedMail mail = parseMessage(message, mailboxDir());
    // The Message-ID read from the headers is put on the mail before it is stored.
    mail.msgid = readHeaders(message).messageId;
    storeReceivedMail(data->database, {mail});
    auto *pages = panel->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    // setCurrentIndex emits nothing when the index does not change, so when the Receive Box is
    // already in front the page switch is called directly to reopen its list.
    if (pages->currentIndex() != 0)
        pages->setCurrentIndex(0);
    else
        panel->pageChanged(0);
    // The stored mail has the largest rowid, which the callers use to find its row in the list.
    return data->database.scalar(QStringLiteral("select max(rowid) from mail")).toLongLong();
}

void MailWindowTest::withReadWindow(qint64 rowid, const std::function<void(ReadMailWindow *)> &act)
{
    auto *grid = panel->findChild<DBGrid *>(QStringLiteral("DBGrid10"));
    // Finds the list row by rowid, because the Receive Box is sorted by date rather than by
    // insertion; row stays -1 when the mail is not listed.
    int row = -1;
    for (int r = 0; r < data->mailQuery->recordCount(); ++r)
        if (data->mailQuery->rowidAt(r) == rowid)
            row = r;
    QVERIFY(row >= 0);
    windowSeen = false;
    QTimer::singleShot(0, this, [this, act] {
        ReadMailWindow *w = panel->readWindow();
        if (w && w->isVisible()) {
            windowSeen = true;
            // The body loads after the window is shown, so act runs only once loading has ended,
            // with up to 20 s allowed.
            QTRY_VERIFY_WITH_TIMEOUT(!w->isLoading(), 20000);
            act(w);
        }
        if (panel->readWindow() && panel->readWindow()->isVisible())
            panel->readWindow()->done(QDialog::Rejected);
    });
    // Double-clicks the centre of the row's first cell in the grid's viewport, the widget that
    // receives a table's mouse events.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    QVERIFY(windowSeen);
    QVERIFY(!panel->readWindow());
}

void MailWindowTest::withComposeFrom(QPushButton *button, const std::function<void(MailWindow *)> &act)
{
    // A local flag, not windowSeen, because this runs nested inside withReadWindow's act and must
    // not reset the outer flag.
    bool seen = false;
    // Capturing by reference is sound here because the timer fires inside button->click(), while
    // these locals are still alive.
    QTimer::singleShot(0, this, [&] {
        MailWindow *w = panel->mailWindow();
        if (w && w->isVisible()) {
            seen = true;
            QTRY_VERIFY_WITH_TIMEOUT(!w->isLoading(), 20000);
            act(w);
        }
        if (panel->mailWindow() && panel->mailWindow()->isVisible())
            panel->mailWindow()->done(QDialog::Rejected);
    });
    button->click();
    // Unlike withMailWindow, this does not check that the panel released the window, and the
    // reading window behind it stays open.
    QVERIFY(seen);
}

namespace {

// A plain-text mail with a named From, two To addresses and one Cc; its Date of 09:30 at +0100 is
// 08:30 UTC.
const QByteArray kPlainMail = "From: Carol Jones <carol@example.test>\r\n"
                              "To: Ann <ann@quill.test>, Dan <dan@example.test>\r\n"
                              "Cc: eve@example.test\r\n"
                              "Date: Mon, 14 Dec 2026 09:30:00 +0100\r\n"
                              "Subject: Plans for Friday\r\n"
                              "Message-ID: <plain@example.test>\r\n"
                              "Content-Type: text/plain; charset=utf-8\r\n\r\n"
                              "Shall we meet at ten?\r\nCarol\r\n";

// An HTML-only mail whose From name is an encoded word and whose subject already starts with "Re:
// "; 22:00 at -0500 is 03:00 UTC on the next day.
const QByteArray kHtmlMail = "From: =?utf-8?Q?Bj=C3=B6rn?= <bjorn@example.test>\r\n"
                             "To: ann@quill.test\r\n"
                             "Date: Sun, 13 Dec 2026 22:00:00 -0500\r\n"
                             "Subject: Re: Menu\r\n"
                             "Message-ID: <html@example.test>\r\n"
                             "Content-Type: text/html; charset=utf-8\r\n\r\n"
                             "<html><body><p>Soup <b>and</b> bread.</p></body></html>\r\n";

// A mail with a text and the given attachments (name, type, bytes).
QByteArray mailWithAttachments(const QList<std::tuple<QByteArray, QByteArray, QByteArray>> &parts,
    const QByteArray &id = "<att@example.test>")
{
    // Boundary b: the text part comes first, then one base64 part per attachment, each written by
    // toBase64 on a single line.
    QByteArray m = "From: Carol Jones <carol@example.test>\r\nTo: ann@quill.test\r\n"
                   "Date: Mon, 14 Dec 2026 09:30:00 +0100\r\nSubject: The report\r\nMessage-ID: "
        + id
        + "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
          "--b\r\nContent-Type: text/plain\r\n\r\nSee attached.\r\n";
    for (const auto &[name, type, bytes] : parts) {
        m += "--b\r\nContent-Type: " + type + "\r\nContent-Disposition: attachment; filename=\"" + name
            + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + bytes.toBase64() + "\r\n";
    }
    // The closing delimiter ends the multipart body after the last part.
    return m + "--b--\r\n";
}

// 70000 bytes made from (i*7 + i/256) & 0xff: i=1 gives 7 and i=256 gives (1792+1)&0xff = 1, so
// each 256-byte block is a shifted run that holds all 256 byte values, NUL included.
QByteArray binaryBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes += char((i * 7 + i / 256) & 0xff);
    return bytes;
}

} // namespace

// Each row gives a raw message, the header texts the reading window must show, the sending moment
// in UTC, whether the body is shown as a page, and the subject a reply must carry.
void MailWindowTest::receivedMailOpensToRead_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QDateTime>("sent");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("asPage");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("replySubject");
    // A plain body: asPage is false, so the body goes to the read-only memo.
    QTest::newRow("plain") << kPlainMail << "Carol Jones <carol@example.test>"
                           << "Ann <ann@quill.test>, Dan <dan@example.test>"
                           << "eve@example.test" << QDateTime(QDate(2026, 12, 14), QTime(8, 30), Qt::UTC)
                           << "Plans for Friday" << false << "Shall we meet at ten?"
                           << "Re: Plans for Friday";
    // The subject already begins with "Re: ", so the reply keeps it as it is instead of adding a
    // second prefix; Cc is empty.
    QTest::newRow("html") << kHtmlMail << QString::fromUtf8("Björn <bjorn@example.test>") << "ann@quill.test"
                          << "" << QDateTime(QDate(2026, 12, 14), QTime(3, 0), Qt::UTC) << "Re: Menu" << true
                          << "Soup and bread."
                          << "Re: Menu";
}

void MailWindowTest::receivedMailOpensToRead()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, from);
    QFETCH(QDateTime, sent);
    QFETCH(bool, asPage);
    QFETCH(QString, body);
    // An account is needed for the reply's From; its SMTP address is never used, because nothing
    // is sent.
    addAccount(QStringLiteral("ann@quill.test"), QStringLiteral("127.0.0.1:1"));
    const qint64 rowid = receiveMessage(message);
    // A freshly received mail counts once as unread.
    QCOMPARE(count(QStringLiteral("select count(*) from mailunread")), 1);
    withReadWindow(rowid, [&](ReadMailWindow *w) {
        QCOMPARE(w->objectName(), QStringLiteral("readMailWindow"));
        // Read-only: nothing to type into, no address box, no Send.
        QVERIFY(!w->findChild<QComboBox *>());
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("sendButton")));
        for (QLineEdit *e : w->findChildren<QLineEdit *>())
            QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
        // The From field shows the display name decoded, next to the address.
        QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("fromField"))->text(), from);
        QTEST(w->findChild<QLineEdit *>(QStringLiteral("toField"))->text(), "to");
        QTEST(w->findChild<QLineEdit *>(QStringLiteral("ccField"))->text(), "cc");
        QTEST(w->findChild<QLineEdit *>(QStringLiteral("subjectField"))->text(), "subject");
        // The Date header is shown in local time: the expected UTC moment is converted and
        // formatted the same way.
        QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("dateField"))->text(),
            DateTexts::showDateTime(sent.toLocalTime()));
        QCOMPARE(w->pageInFront(), asPage);
        if (asPage) {
            QTRY_VERIFY_WITH_TIMEOUT(w->pageLoaded(), 20000);
            auto *view = w->findChild<QWebEngineView *>(QStringLiteral("mailView"));
            const QString text = pageText(view);
            // The text is there but no '<' is: the HTML was rendered rather than shown as source.
            QVERIFY2(text.contains(body) && !text.contains(u'<'), qPrintable(text));
        } else {
            auto *memo = w->findChild<QPlainTextEdit *>(QStringLiteral("contentMemo"));
            QVERIFY(memo->isReadOnly());
            // startsWith, because the memo holds the whole body, which goes on past the first
            // line.
            QVERIFY2(memo->toPlainText().startsWith(body), qPrintable(memo->toPlainText()));
        }
        QVERIFY(w->findChild<QListWidget *>(QStringLiteral("attachmentList"))->isHidden());
        // Reply: the "Send mail" window, filled, in the Send Box.
        withComposeFrom(w->findChild<QPushButton *>(QStringLiteral("replyButton")), [&](MailWindow *m) {
            QCOMPARE(m->objectName(), QStringLiteral("TmailFrm"));
            QCOMPARE(control<QComboBox>(m, "toBox")->currentText(), from);
            QTEST(control<QLineEdit>(m, "subjectEdit")->text(), "replySubject");
            QCOMPARE(control<QLineEdit>(m, "fromEdit")->text(), QStringLiteral("ann@quill.test"));
            const QString text = control<QPlainTextEdit>(m, "contentMemo")->toPlainText();
            // The original body comes back quoted with "> " after a line made of the sender's From
            // and " wrote:".
            QVERIFY2(text.contains(QStringLiteral("> ") + body), qPrintable(text));
            QVERIFY2(text.contains(from + QStringLiteral(" wrote:")), qPrintable(text));
            // Close, not Save, so no Send Box row is made; the row count at the end relies on
            // this.
            control(m, "closeButton")->click();
        });
        QVERIFY(w->isVisible()); // reading goes on after the reply
    });
    // Opened: no longer unread. The reply closed unsent left no row.
    QCOMPARE(count(QStringLiteral("select count(*) from mailunread")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 1);
    // The UI double recorded no error at any point of the test.
    QCOMPARE(ui->ui.errors, QStringList());
}

void MailWindowTest::replyAllAndForward()
{
    // The account's address also appears in the mail's To, which the Cc check below depends on.
    addAccount(QStringLiteral("ann@quill.test"), QStringLiteral("127.0.0.1:1"));
    const qint64 plain = receiveMessage(kPlainMail);
    withReadWindow(plain, [&](ReadMailWindow *w) {
        withComposeFrom(w->findChild<QPushButton *>(QStringLiteral("replyAllButton")), [&](MailWindow *m) {
            QCOMPARE(control<QComboBox>(m, "toBox")->currentText(), QStringLiteral("Carol Jones <carol@example.test>"));
            // Everyone else, but not the account's own address.
            QCOMPARE(control<QLineEdit>(m, "ccEdit")->text(),
                QStringLiteral("Dan <dan@example.test>, eve@example.test"));
            control(m, "closeButton")->click();
        });
    });
    // A PDF header followed by the 70000 binary bytes, so that any change to the bytes in transit
    // would show.
    const QByteArray pdf = "%PDF-1.4\n" + binaryBytes();
    const qint64 withPdf = receiveMessage(mailWithAttachments({{"report.pdf", "application/pdf", pdf}}));
    withReadWindow(withPdf, [&](ReadMailWindow *w) {
        withComposeFrom(w->findChild<QPushButton *>(QStringLiteral("forwardButton")), [&](MailWindow *m) {
            QCOMPARE(control<QLineEdit>(m, "subjectEdit")->text(), QStringLiteral("Fwd: The report"));
            QCOMPARE(control<QComboBox>(m, "toBox")->currentText(), QString());
            // Forwarding writes the attachment to a file and puts its path in the attach field;
            // the file must hold the original bytes exactly.
            const QString attached = control<QLineEdit>(m, "attachEdit")->text();
            QCOMPARE(QFileInfo(attached).fileName(), QStringLiteral("report.pdf"));
            QFile f(attached);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), pdf);
            // The forwarded body carries the original text.
            QVERIFY(control<QPlainTextEdit>(m, "contentMemo")->toPlainText().contains(QStringLiteral("See attached.")));
            control(m, "closeButton")->click();
        });
    });
    QCOMPARE(ui->ui.errors, QStringList());
}

void MailWindowTest::editAsNewOpensTheMailWindow()
{
    const qint64 rowid = receiveMessage(kPlainMail);
    bool seen = false;
    // The "Send mail" window comes up once the reading window has closed.
    QTimer poll;
    poll.setInterval(20);
    // Ignores every tick until the reading window is gone and a visible mail window exists, then
    // stops, so the checks run only once.
    connect(&poll, &QTimer::timeout, this, [&] {
        MailWindow *m = panel->mailWindow();
        if (panel->readWindow() || !m || !m->isVisible())
            return;
        poll.stop();
        seen = true;
        QTRY_VERIFY_WITH_TIMEOUT(!m->isLoading(), 20000);
        // Edit as new puts the same row into Edit: the current row is the received mail.
        QCOMPARE(data->mailQuery->rowidAt(data->mailQuery->recNo()), rowid);
        QCOMPARE(data->mailQuery->state(), RecordQuery::Edit);
        QCOMPARE(control<QLineEdit>(m, "subjectEdit")->text(), QStringLiteral("Plans for Friday"));
        QVERIFY(control<QPlainTextEdit>(m, "contentMemo")->toPlainText().startsWith(QStringLiteral("Shall we meet")));
        control(m, "closeButton")->click();
    });
    poll.start();
    // Inside the reading window only the button is clicked; the poll, started before it, picks up
    // the mail window that comes afterwards.
    withReadWindow(rowid,
        [&](ReadMailWindow *w) { w->findChild<QPushButton *>(QStringLiteral("editAsNewButton"))->click(); });
    QVERIFY(seen);
    // After the mail window's Close, the query is back in Browse.
    QCOMPARE(data->mailQuery->state(), RecordQuery::Browse);
}

void MailWindowTest::attachmentSavedByTheMenuIsTheSame()
{
    const QByteArray bytes = binaryBytes();
    // A binary attachment and a short text one, so that the list holds two items and the first one
    // is binary.
    const qint64 rowid = receiveMessage(
        mailWithAttachments({{"photo.jpg", "image/jpeg", bytes}, {"notes.txt", "text/plain", "first notes"}}));
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("copy.jpg"));
    // Queues the path the file dialog double will answer with when Save as asks.
    ui->ui.fileAnswers << target;
    withReadWindow(rowid, [&](ReadMailWindow *w) {
        auto *list = w->findChild<QListWidget *>(QStringLiteral("attachmentList"));
        QVERIFY(list->isVisible());
        QCOMPARE(list->count(), 2);
        // The item's text starts with the file name followed by a bracketed part, and the item has
        // an icon.
        QVERIFY(list->item(0)->text().startsWith(QStringLiteral("photo.jpg (")));
        QVERIFY(!list->item(0)->icon().isNull());
        // The body shows no part lines: the attachments are in the row.
        QVERIFY(!w->findChild<QPlainTextEdit *>(QStringLiteral("contentMemo"))
                     ->toPlainText()
                     .contains(QStringLiteral("extracted")));
        // The context menu of the first item, and its "Save as…".
        bool menuSeen = false;
        // Fires inside the popup's own loop, started by the context-menu handler; if no popup is
        // active, the flag stays false and the check after the emit fails.
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menuSeen = true;
            QAction *save = menu->findChild<QAction *>(QStringLiteral("saveAction"));
            QVERIFY(save);
            QCOMPARE(save->text(), QString::fromUtf8("Save as…"));
            // The menu is closed first, then the action is triggered; its file prompt is answered
            // from the queued answers.
            menu->close();
            save->trigger();
        });
        const QPoint at = list->visualItemRect(list->item(0)).center();
        // Emitted directly, as the list would do on a right-click at the item's centre.
        Q_EMIT list->customContextMenuRequested(at);
        QVERIFY(menuSeen);
    });
    QFile copy(target);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The copy holds the decoded attachment, byte for byte the same as the 70000 bytes sent.
    QCOMPARE(copy.readAll(), bytes);
    // Saving raised no message.
    QCOMPARE(ui->ui.messages, QStringList());
}

void MailWindowTest::attachmentsOpenWithTheDesktop()
{
    // A document, a program and a calendar file, one case for each way of opening an attachment.
    const qint64 rowid = receiveMessage(mailWithAttachments(
        {{"a.pdf", "application/pdf", "%PDF-1.4\n"}, {"setup.exe", "application/octet-stream", "MZ\x90"},
            {"party.ics", "text/calendar",
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:p1@t\r\n"
                "DTSTAMP:20261201T000000Z\r\nDTSTART:20261220T180000Z\r\nDTEND:20261220T200000Z\r\n"
                "SUMMARY:Party at Carol's\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"}}));
    withReadWindow(rowid, [&](ReadMailWindow *w) {
        auto *list = w->findChild<QListWidget *>(QStringLiteral("attachmentList"));
        QCOMPARE(list->count(), 3);
        const QList<MailAttachment> shown = w->shownAttachments();
        // A double-click opens a document with the desktop's program.
        const QPoint first = list->visualItemRect(list->item(0)).center();
        // A single click first, as a real double-click delivers its first press before the
        // double-click event.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
        // The shell double records each open as the folder, "|" and the file name; the folder is
        // the one where the shown attachment was written.
        QCOMPARE(shell.opened, QStringList{QFileInfo(shown[0].path).path() + u'|' + QStringLiteral("a.pdf")});
        // A program only after a warning, and not when it is declined.
        ui->ui.answer = false;
        w->openAttachment(1);
        QCOMPARE(ui->ui.questions.size(), 1);
        QVERIFY(ui->ui.questions[0].contains(QStringLiteral("setup.exe")));
        QCOMPARE(shell.opened.size(), 1);
        ui->ui.answer = true;
        w->openAttachment(1);
        QCOMPARE(shell.opened.size(), 2);
        QVERIFY(shell.opened[1].endsWith(QStringLiteral("|setup.exe")));
        // A calendar is offered to ours.
        QVERIFY(w->attachmentActions(2).contains(QStringLiteral("addToCalendarAction")));
        QVERIFY(!w->attachmentActions(0).contains(QStringLiteral("addToCalendarAction")));
        // The import gives one information message and no error; afterwards one appointment row
        // exists.
        w->importAttachment(2);
        QVERIFY2(ui->ui.errors.isEmpty(), qPrintable(ui->ui.errors.join(u'\n')));
        QVERIFY2(ui->ui.messages.size() == 1, qPrintable(ui->ui.messages.join(u'\n')));
    });
    QCOMPARE(count(QStringLiteral("select count(*) from appointment")), 1);
    QCOMPARE(ui->ui.errors, QStringList());
}

void MailWindowTest::attachedMessageReadsAsAMail()
{
    // The inner mail has its own text and its own attachment; it is embedded whole as a
    // message/rfc822 part.
    const QByteArray inner
        = "From: Dan <dan@example.test>\r\nTo: carol@example.test\r\n"
          "Date: Fri, 11 Dec 2026 10:00:00 +0000\r\nSubject: Old news\r\n"
          "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=in\r\n\r\n"
          "--in\r\nContent-Type: text/plain\r\n\r\nThe inner text.\r\n"
          "--in\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=list.txt\r\n\r\n"
          "milk\r\n--in--\r\n";
    const QByteArray outer
        = "From: Carol Jones <carol@example.test>\r\nTo: ann@quill.test\r\nSubject: Fwd: Old news\r\n"
          "Message-ID: <outer@x>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=out\r\n\r\n"
          "--out\r\nContent-Type: text/plain\r\n\r\nHere it is.\r\n"
          "--out\r\nContent-Type: message/rfc822\r\n\r\n"
        + inner + "--out--\r\n";
    // The outer mail has a text part and one attached message, so one attachment is listed.
    const qint64 rowid = receiveMessage(outer);
    withReadWindow(rowid, [&](ReadMailWindow *w) {
        QCOMPARE(w->shownAttachments().size(), 1);
        // The attached mail is listed under its subject with .eml added.
        QCOMPARE(w->shownAttachments()[0].name, QStringLiteral("Old news.eml"));
        bool seen = false;
        // Opening the attachment shows a nested reading window modally; this timer inspects it
        // from inside that loop and closes it.
        QTimer::singleShot(0, this, [&] {
            ReadMailWindow *in = w->attachedMailWindow();
            if (!in)
                return;
            seen = true;
            QTRY_VERIFY_WITH_TIMEOUT(!in->isLoading(), 20000);
            QCOMPARE(in->objectName(), QStringLiteral("readMailWindow"));
            QCOMPARE(in->findChild<QLineEdit *>(QStringLiteral("fromField"))->text(),
                QStringLiteral("Dan <dan@example.test>"));
            QCOMPARE(in->findChild<QLineEdit *>(QStringLiteral("subjectField"))->text(), QStringLiteral("Old news"));
            QVERIFY(in->findChild<QPlainTextEdit *>(QStringLiteral("contentMemo"))
                        ->toPlainText()
                        .startsWith(QStringLiteral("The inner text.")));
            QCOMPARE(in->shownAttachments().size(), 1);
            QFile list(in->shownAttachments()[0].path);
            QVERIFY(list.open(QIODevice::ReadOnly));
            // The inner attachment holds only the part's text: the CRLF before the next boundary
            // belongs to the delimiter, not to the part.
            QCOMPARE(list.readAll(), QByteArray("milk"));
            in->done(QDialog::Rejected);
        });
        w->openAttachment(0);
        QVERIFY(seen);
    });
    QCOMPARE(ui->ui.errors, QStringList());
}

namespace {

// A plain mail with that Date: header and subject.
QByteArray datedMail(const QByteArray &date, const QByteArray &subject)
{
    // The Message-ID is built from the subject, so every subject gives its own id; the body is
    // always "Hello.".
    return "From: Carol Jones <carol@example.test>\r\nTo: ann@quill.test\r\nDate: " + date + "\r\nSubject: " + subject
        + "\r\nMessage-ID: <" + subject + "@example.test>\r\n\r\nHello.\r\n";
}

// The process's time zone set for a while, as the user's desktop would have it.
struct ScopedTimeZone {
    // The old TZ value; a null value means TZ was unset, which the destructor restores by
    // unsetting it rather than setting it empty.
    QByteArray old;
    explicit ScopedTimeZone(const char *zone) : old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // tzset makes the C library read TZ again at once instead of keeping the zone it loaded
        // before.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (old.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", old);
        tzset();
    }
};

} // namespace

void MailWindowTest::displayNameGoesInFrom()
{
    // The account's user is the address that the From field must show next to the display name.
    addAccount(QStringLiteral("carol@example.test"), QStringLiteral("127.0.0.1:1"));
    MailAccountDialog *dialog = panel->accountDialog();
    dialog->show();
    // The name is typed into the account dialog and saved, and the dialog is then only hidden.
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("nameEdit")), QStringLiteral("Carol Jones"));
    dialog->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
    dialog->hide();
    QCOMPARE(ui->ui.messages, QStringList());
    // rowidAt(0) is the only account row.
    QCOMPARE(accountDisplayName(data->database, data->accountQuery->rowidAt(0)), QStringLiteral("Carol Jones"));
    withMailWindow("Button51", [&](MailWindow *w) {
        QCOMPARE(control<QLineEdit>(w, "fromEdit")->text(), QStringLiteral("Carol Jones <carol@example.test>"));
        control(w, "closeButton")->click();
    });
    // A name with a comma is quoted, since a bare comma would split the address list; an empty
    // name leaves the bare address.
    QCOMPARE(fromWithName(QStringLiteral("Jones, Carol"), QStringLiteral("carol@example.test")),
        QStringLiteral("\"Jones, Carol\" <carol@example.test>"));
    QCOMPARE(fromWithName(QString(), QStringLiteral("carol@example.test")), QStringLiteral("carol@example.test"));
}

void MailWindowTest::testConnectionSaysWhatWorked()
{
    // Both servers are needed: the POP test goes to the mailbox server and the SMTP test to the
    // SMTP server.
    QVERIFY(startServers());
    addAccount(QStringLiteral("ann@quill.test"), postfix->server());
    MailAccountDialog *dialog = panel->accountDialog();
    dialog->show();
    // selectAll and typing replace the preset POP host with the mailbox server's address.
    auto *pop = dialog->findChild<QLineEdit *>(QStringLiteral("popEdit"));
    pop->selectAll();
    QTest::keyClicks(pop, dovecot->server()); // without STLS: the POP3 login is not sent
    // Each run clears the recorded UI and presses Test; testing() is true right after the click
    // because the work runs off the window thread, and then the run waits up to 60 s for it to end
    // and for its single message.
    auto test = [&] {
        ui->ui.clear();
        dialog->findChild<QPushButton *>(QStringLiteral("testButton"))->click();
        QVERIFY(dialog->testing()); // off the window thread
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->testing(), 60000);
        QTRY_COMPARE(ui->ui.messages.size(), 1);
    };
    // The mailbox count before testing, so the end can show that testing delivered nothing.
    const qsizetype delivered = dovecot->messages(QStringLiteral("ann@quill.test")).size();
    test();
    // The message has one line per protocol, POP3 first and SMTP second.
    QStringList told = ui->ui.messages.value(0).split(u'\n');
    QCOMPARE(told.size(), 2);
    // The POP3 line reports that the login was refused because the server offers no encryption.
    QVERIFY2(told[0].startsWith(QStringLiteral("POP3 ") + dovecot->server() + QStringLiteral(": failed: "))
            && told[0].contains(QStringLiteral("offers no encryption")),
        qPrintable(told[0]));
    // 235 is the SMTP reply for a successful login.
    QVERIFY2(told[1].startsWith(QStringLiteral("SMTP ") + postfix->server() + QStringLiteral(": logged in: 235")),
        qPrintable(told[1]));
    // A wrong password: the server's refusal, and nothing is sent.
    auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("passwordEdit"));
    password->selectAll();
    QTest::keyClicks(password, QStringLiteral("wrong"));
    test();
    told = ui->ui.messages.value(0).split(u'\n');
    // 535 is the SMTP refusal of a login; value(1) gives an empty string rather than failing when
    // the line is missing.
    QVERIFY2(told.value(1).startsWith(QStringLiteral("SMTP ") + postfix->server() + QStringLiteral(": failed: "))
            && told.value(1).contains(QStringLiteral("535")),
        qPrintable(told.value(1)));
    QCOMPARE(dovecot->messages(QStringLiteral("ann@quill.test")).size(), delivered); // no mail went
    dialog->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
}

void MailWindowTest::addressBoxCompletes()
{
    addAccount(QStringLiteral("ann@quill.test"), QStringLiteral("127.0.0.1:1"));
    // Completion draws on two sources: a contact and the To and Cc of a stored mail.
    data->database.exec(QStringLiteral("insert into linkman (name, email) values ('Frank', 'frank@example.test')"));
    data->linkmanQuery->reopen();
    data->database.exec(
        QStringLiteral("insert into mail (kind, \"to\", cc, subject) values "
                       "('1', 'Dan Brown <dan@example.test>, ann@quill.test', 'eve@example.test', 's')"));
    withMailWindow("Button51", [&](MailWindow *w) {
        QLineEdit *to = control<QComboBox>(w, "toBox")->lineEdit();
        QCompleter *completer = to->completer();
        QVERIFY(completer);
        // Lists every completion currently on offer from the completer's model, column 0.
        auto offered = [&] {
            QStringList all;
            QAbstractItemModel *m = completer->completionModel();
            for (int r = 0; r < m->rowCount(); ++r)
                all << m->index(r, 0).data().toString();
            return all;
        };
        QTest::keyClicks(to, QStringLiteral("dan"));
        // Only the full address taken from the stored mail's To matches the typed prefix.
        QCOMPARE(offered(), QStringList{QStringLiteral("Dan Brown <dan@example.test>")});
        // After a comma the next address is completed, and the first one stays.
        to->setText(QStringLiteral("Dan Brown <dan@example.test>"));
        // Typing after a comma completes only the part after the last comma.
        QTest::keyClicks(to, QStringLiteral(", fr"));
        QCOMPARE(offered(), QStringList{QStringLiteral("frank@example.test")});
        // pathFromIndex joins the chosen completion onto the text before the comma, so accepting
        // it keeps the first address.
        QCOMPARE(completer->pathFromIndex(completer->completionModel()->index(0, 0)),
            QStringLiteral("Dan Brown <dan@example.test>, frank@example.test"));
        // With one more letter no known address matches, so nothing is offered.
        QTest::keyClicks(to, QStringLiteral("x"));
        QCOMPARE(offered(), QStringList());
        control(w, "closeButton")->click();
    });
}

void MailWindowTest::listShowsTheMailsOwnDate_data()
{
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<QDateTime>("tokyo"); // the wall time in Tokyo (UTC+9, no summer time)
    const QDate day(2026, 12, 14);
    // 09:30 at +0100 is 08:30 UTC; nine hours later gives 17:30 in Tokyo.
    QTest::newRow("Berlin") << QByteArray("Mon, 14 Dec 2026 09:30:00 +0100") << QDateTime(day, QTime(17, 30));
    // 19:05 at -0500 is 00:05 UTC on the next day, so 09:05 in Tokyo.
    QTest::newRow("New York") << QByteArray("Sun, 13 Dec 2026 19:05:00 -0500") << QDateTime(day, QTime(9, 5));
    // 06:00 at +0530 is 00:30 UTC, so 09:30 in Tokyo.
    QTest::newRow("Kolkata") << QByteArray("Mon, 14 Dec 2026 06:00:00 +0530") << QDateTime(day, QTime(9, 30));
    // 01:00 at +1100 is 14:00 UTC on the day before, so 23:00 in Tokyo; a bracketed zone comment
    // follows the offset.
    QTest::newRow("Sydney (summer)") << QByteArray("Tue, 15 Dec 2026 01:00:00 +1100 (AEDT)")
                                     << QDateTime(day, QTime(23, 0));
    // PST stands for -0800: 00:15 becomes 08:15 UTC and 17:15 in Tokyo.
    QTest::newRow("Los Angeles, obsolete zone")
        << QByteArray("Mon, 14 Dec 2026 00:15:00 PST") << QDateTime(day, QTime(17, 15));
}

void MailWindowTest::listShowsTheMailsOwnDate()
{
    QFETCH(QByteArray, date);
    QFETCH(QDateTime, tokyo);
    // Tokyo has no summer time, so each expected value is a fixed nine hours after UTC.
    ScopedTimeZone zone("Asia/Tokyo");
    const qint64 rowid = receiveMessage(datedMail(date, "dated"));
    // The moment of download stays in the row; the list shows the mail's own date.
    QVERIFY(!data->database.scalar(QStringLiteral("select \"date\" from mail where rowid = ?"), {rowid}).isNull());
    // Finds the mail's row in the list by rowid, since the list is sorted by date.
    int row = -1;
    for (int r = 0; r < data->mailQuery->recordCount(); ++r)
        if (data->mailQuery->rowidAt(r) == rowid)
            row = r;
    // The listed date is the header's moment in local time, formatted the way DateTexts shows it.
    QCOMPARE(panel->listedDate(row), DateTexts::showDateTime(tokyo));
}

void MailWindowTest::listIsNewestFirstAndUnreadBold()
{
    // A mail received before dates were kept: its download moment, and read.
    data->database.exec(QStringLiteral("insert into mail (kind, subject, \"from\", content, \"date\") "
                                       "values ('0', 'older', 'a@b.c', 'x', '2026-12-10 12:00:00')"));
    // Received in an order unlike their dates, so the order of the list below can only come from
    // the dates.
    const qint64 middle = receiveMessage(datedMail("Fri, 11 Dec 2026 12:00:00 +0000", "middle"));
    const qint64 newest = receiveMessage(datedMail("Sat, 12 Dec 2026 12:00:00 +0000", "newest"));
    const qint64 oldest = receiveMessage(datedMail("Mon, 07 Dec 2026 12:00:00 +0000", "oldest"));
    QStringList order;
    for (int r = 0; r < data->mailQuery->recordCount(); ++r)
        order << data->mailQuery->displayAt(r, data->mailQuery->fieldIndex(QStringLiteral("SUBJECT")));
    // Newest first by each mail's own date; the row inserted directly is placed by its stored
    // download moment, which falls between middle and oldest.
    QCOMPARE(order, (QStringList{"newest", "middle", "older", "oldest"}));
    // Without a header date the list shows the stored moment: row 2 is the row inserted directly.
    QCOMPARE(panel->listedDate(2), DateTexts::showDateTime(QDateTime(QDate(2026, 12, 10), QTime(12, 0))));
    // Row 0 was just received, so it is unread and bold; the row inserted directly has no unread
    // mark.
    QCOMPARE(panel->listedBold(0), true);
    QCOMPARE(panel->listedBold(2), false); // received before: read
    // Only the opening matters here; the empty act leaves the reading window for the helper to
    // close.
    withReadWindow(newest, [](ReadMailWindow *) {});
    QCOMPARE(panel->listedBold(0), false);
    // Row 1, middle, is still unread.
    QCOMPARE(panel->listedBold(1), true);
    // The marks go with their mails.
    data->database.exec(QStringLiteral("delete from mail where rowid in (?, ?)"), {middle, oldest});
    QCOMPARE(count(QStringLiteral("select count(*) from mailunread")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from maildate")), 1);
}

void MailWindowTest::printsTheSelectedMailOnOnePage()
{
    const QByteArray longFrom = "From: Carolina Josephine Montgomery-Fitzgerald "
                                "<carolina.josephine.montgomery-fitzgerald@example.test>\r\n";
    receiveMessage(datedMail("Fri, 11 Dec 2026 12:00:00 +0000", "first"));
    // The long From is placed ahead of the mail's own From header.
    receiveMessage(longFrom + datedMail("Sat, 12 Dec 2026 12:00:00 +0000", "second"));
    receiveMessage(datedMail("Sun, 13 Dec 2026 12:00:00 +0000", "third"));
    auto *grid = panel->findChild<DBGrid *>(QStringLiteral("DBGrid10"));
    // The list is newest first, so row 1 is second, between third (row 0) and first (row 2).
    grid->selectRow(1); // "second": the list is newest first
    std::unique_ptr<RecordQuery> selected = panel->selectedMails();
    QVERIFY(selected);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("mail.pdf"));
    // Only the selection is printed; the call is expected to return 1.
    QCOMPARE(writeReportPdf(ReportKind::Mail, selected.get(), pdf), 1);
    QProcess text;
    // pdftotext with -layout keeps columns side by side, "-" sends the text to standard output,
    // and each page ends with a form feed.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QCOMPARE(printed.count(u'\f'), 1); // one page
    QVERIFY2(printed.contains(QStringLiteral("second")) && !printed.contains(QStringLiteral("first"))
            && !printed.contains(QStringLiteral("third")),
        qPrintable(printed));
    // The header block: each label on a line of its own, its value beside it.
    const QStringList lines = printed.split(u'\n', Qt::SkipEmptyParts);
    // The first line that holds what, with the runs of layout spaces collapsed by simplified().
    auto lineWith = [&](const QString &what) {
        for (const QString &l : lines)
            if (l.contains(what))
                return l.simplified();
        return QString();
    };
    const QString fromLine = lineWith(QStringLiteral("montgomery-fitzgerald@example.test"));
    QVERIFY2(fromLine.startsWith(QStringLiteral("From Carolina Josephine")), qPrintable(fromLine));
    // The long From must not run into the Date value on the same printed line.
    QVERIFY2(!fromLine.contains(QStringLiteral("Date")), qPrintable(fromLine));
    const QString dateLine = lineWith(QStringLiteral("Date"));
    // The Date value is the header's 12:00 UTC shown in local time.
    QCOMPARE(dateLine,
        QStringLiteral("Date ")
            + DateTexts::showDateTime(QDateTime(QDate(2026, 12, 12), QTime(12, 0), Qt::UTC).toLocalTime())
                  .simplified());
    QVERIFY2(lineWith(QStringLiteral("Subject")).endsWith(QStringLiteral("second")), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("Hello.")), qPrintable(printed));
}

void MailWindowTest::readView_data()
{
    // kind "0" is the Receive Box and "1" the Send Box; the other columns describe the part file,
    // the expected view and its text.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("partFile"); // made in the mailbox before opening
    QTest::addColumn<QString>("shownFile"); // the page shown, or "" for the text view
    QTest::addColumn<QString>("shownText"); // what the page or the text view shows
    QTest::addColumn<QByteArray>("partBytes"); // the part file's bytes (a small page when empty)

    // A body as receiving leaves it: the text, then a line naming the part file extracted into the
    // mailbox.
    const QString partLine = QStringLiteral("see the page\r\n\r\nFile \"page.tmp\" extracted\r\n");
    // An HTML part is shown rendered, from a page of its own beside no attachment.
    QTest::newRow("page.tmp present") << "0" << partLine << "page.tmp"
                                      << "MyEmail.htm"
                                      << "saved part" << QByteArray();
    // A BOM and blank lines at the start of the part do not hide its HTML: it is still rendered
    // into the page.
    QTest::newRow("HTML alternative after a BOM and blank lines")
        << "0" << QStringLiteral("plain words\r\n\r\nFile \"text_1.tmp\" extracted\r\n") << "text_1.tmp"
        << "MyEmail.htm"
        << "rendered words"
        << QByteArray("\xEF\xBB\xBF\r\n\r\n<!DOCTYPE html>\n<html><body><p>rendered words</p></body></html>");
    // A part with no HTML is shown as its own file, not through the page.
    QTest::newRow("a text part is shown as it is")
        << "0" << QStringLiteral("see\r\n\r\nFile \"text_2.tmp\" extracted\r\n") << "text_2.tmp"
        << "text_2.tmp"
        << "just text" << QByteArray("just text, no page\n");
    // With no part file, a body starting with a doctype is rendered itself.
    QTest::newRow("<!DOCTYPE html> body")
        << "0" << QStringLiteral("<!DOCTYPE html>\r\n<html><body><p>doc type</p></body></html>") << ""
        << "MyEmail.htm"
        << "doc type" << QByteArray();
    // The part line comes from the sender: a name with a folder part is never opened.
    QTest::newRow("a part outside the mailbox")
        << "0" << QStringLiteral("look\r\n\r\nFile \"../page.tmp\" extracted\r\n") << "../page.tmp"
        << "" << QStringLiteral("look\r\n\r\nFile \"../page.tmp\" extracted\r\n") << QByteArray();
    // The page of an HTML mail never replaces an attachment that carries its name.
    QTest::newRow("an attachment named MyEmail.htm")
        << "0" << QStringLiteral("<html><body>the mail</body></html>\r\n\r\nFile \"MyEmail.htm\" extracted")
        << "MyEmail.htm"
        << "MyEmail.htm"
        << "the mail" << QByteArray("the attachment");
    // The part line names a file that is not there, so the body is shown as text, part line
    // included.
    QTest::newRow("page.tmp absent") << "0" << partLine << ""
                                     << "" << partLine << QByteArray();
    // A part file with another extension is not taken as the page; the HTML body itself is
    // rendered.
    QTest::newRow("report.doc is no page")
        << "0" << QStringLiteral("<html><body>the report</body></html>\r\n\r\nFile \"report.doc\" extracted")
        << "report.doc"
        << "MyEmail.htm"
        << "the report" << QByteArray();
    // Upper-case tags at the start still count as a page, and the non-ASCII letter shows through.
    QTest::newRow("<HTML> on line one") << "0" << QStringLiteral("<HTML><BODY>Big \xE4 letters</BODY></HTML>\r\n") << ""
                                        << "MyEmail.htm" << QStringLiteral("Big \xE4 letters") << QByteArray();
    // HTML from the second line on still makes the whole body a page, its first line included.
    QTest::newRow("a page on line two") << "0" << QStringLiteral("Hello\r\n<html><body>x</body></html>\r\n") << ""
                                        << "MyEmail.htm" << QStringLiteral("Hello") << QByteArray();
    // In a received plain body the encoded word is decoded for display; the expected text holds
    // the decoded form.
    QTest::newRow("encoded word in a plain body") << "0" << QStringLiteral("Said =?UTF-8?B?5L2g5aW9?= twice\r\n") << ""
                                                  << "" << QString::fromUtf8("Said 你好 twice\r\n") << QByteArray();
    // In the Send Box the stored text is shown unchanged: no decoding, and no page even with
    // <html> and a part line present.
    QTest::newRow("Send Box text as stored")
        << "1" << QStringLiteral("<html> =?UTF-8?B?5L2g5aW9?=\r\nFile \"page.tmp\" extracted") << "page.tmp"
        << "" << QStringLiteral("<html> =?UTF-8?B?5L2g5aW9?=\r\nFile \"page.tmp\" extracted") << QByteArray();
}

void MailWindowTest::readView()
{
    QFETCH(QString, kind);
    QFETCH(QString, content);
    QFETCH(QString, partFile);
    QFETCH(QString, shownFile);
    QFETCH(QString, shownText);
    QFETCH(QByteArray, partBytes);
    // An empty column means a small page whose text is "saved part", the text the first row
    // expects.
    if (partBytes.isEmpty())
        partBytes = "<html><body>saved part</body></html>";
    // Part files are written into the mailbox folder before the mail is opened, because the window
    // chooses its view while it reads.
    const QString partPath = QDir(mailboxDir()).filePath(partFile);
    if (!partFile.isEmpty()) {
        QFile f(partPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(partBytes);
    }
    // A Send Box mail has to be listed on its own tab, or editButton would open from the Receive
    // Box list.
    if (kind == QLatin1String("1"))
        panel->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    const qint64 rowid = addMail(kind, QStringLiteral("s"), content);

    withMailWindow("editButton", [&](MailWindow *w) {
        QTRY_VERIFY_WITH_TIMEOUT(!w->isLoading(), 20000); // read off the window thread
        QCOMPARE(w->objectName(), QStringLiteral("TmailFrm"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Send mail"));
        QCOMPARE(data->mailQuery->state(), RecordQuery::Edit);
        // The page is in front exactly when a shown file is expected.
        QCOMPARE(w->pageInFront(), !shownFile.isEmpty());
        if (shownFile.isEmpty()) {
            // The memo holds no CR characters, so the expected text drops them before comparing.
            QCOMPARE(control<QPlainTextEdit>(w, "contentMemo")->toPlainText(),
                QString(shownText).replace(u'\r', QString()));
            QVERIFY(control<QPlainTextEdit>(w, "contentMemo")->isVisible());
        } else {
            auto *view = w->findChild<QWebEngineView *>(QStringLiteral("mailView"));
            QVERIFY(view);
            QTRY_VERIFY_WITH_TIMEOUT(w->pageLoaded(), 20000);
            QCOMPARE(view->url().fileName(), shownFile);
            QVERIFY(view->isVisible());
            // The web view fills the stacked widget that it shares with the memo.
            QCOMPARE(view->size(), w->findChild<QStackedWidget *>()->size());
            const QString text = pageText(view);
            QVERIFY2(text.contains(shownText), qPrintable(text));
            // For the generated page no tag may appear in the text, because it was rendered.
            if (shownFile == kHtmlMailFile)
                QVERIFY2(!text.contains(QLatin1Char('<')), qPrintable(text)); // rendered, not its tags
        }
        control(w, "closeButton")->click();
    });
    if (!partFile.isEmpty()) {
        QFile f(partPath); // the saved part is as it came
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), partBytes);
    }
    // Close drops the decoded text: the stored mail is as it was.
    QCOMPARE(storedContent(rowid), content);
    // Closing ends the Edit state that opening began.
    QCOMPARE(data->mailQuery->state(), RecordQuery::Browse);
    QCOMPARE(ui->ui.errors, QStringList());
}

void MailWindowTest::recordedPartTypeIsPreferred_data()
{
    QTest::addColumn<QString>("type"); // recorded when the mail was received
    QTest::addColumn<QByteArray>("partBytes");
    QTest::addColumn<bool>("asPage"); // shown from MyEmail.htm, rendered
    // Nothing in its first kilobyte says HTML; its recorded type does.
    QTest::newRow("html without a page's start")
        << "text/html" << QByteArray("<div>recorded <b>html</b></div>") << true;
    // Type matching ignores case and the charset parameter.
    QTest::newRow("html type in capitals") << "TEXT/HTML; charset=utf-8" << QByteArray("<p>capitals</p>") << true;
    // Text that looks like a page but came as plain text is shown as it is.
    QTest::newRow("plain text that looks like a page")
        << "text/plain" << QByteArray("<html><body>source</body></html>") << false;
}

void MailWindowTest::recordedPartTypeIsPreferred()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, partBytes);
    QFETCH(bool, asPage);
    // The part file that the mail names; it is written before storing, so both the file and its
    // type are in place.
    const QString partPath = QDir(mailboxDir()).filePath(QStringLiteral("text_7.tmp"));
    QFile f(partPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(partBytes);
    f.close();
    ReceivedMail mail;
    mail.msgid = QStringLiteral("<typed@x>");
    mail.subject = QStringLiteral("typed");
    mail.content = QStringLiteral("words\r\n\r\nFile \"text_7.tmp\" extracted\r\n");
    mail.partFiles = QStringList{partPath};
    // One recorded type per part file, in the same order as partFiles.
    mail.partTypes = QStringList{type};
    storeReceivedMail(data->database, {mail});
    data->mailQuery->reopen();
    // last() reaches the only mail in the list.
    data->mailQuery->last();
    withMailWindow("editButton", [&](MailWindow *w) {
        QTRY_VERIFY_WITH_TIMEOUT(w->pageLoaded(), 20000);
        auto *view = w->findChild<QWebEngineView *>(QStringLiteral("mailView"));
        // Recorded HTML goes through the generated page; recorded plain text is shown as its own
        // file, source tags visible.
        QCOMPARE(view->url().fileName(), asPage ? kHtmlMailFile : QStringLiteral("text_7.tmp"));
        const QString text = pageText(view);
        QCOMPARE(text.contains(QLatin1Char('<')), !asPage);
        control(w, "closeButton")->click();
    });
    QCOMPARE(ui->ui.errors, QStringList());
    // The record goes with its mail.
    QCOMPARE(count(QStringLiteral("select count(*) from mailparttype")), 1);
    data->database.exec(QStringLiteral("delete from mail"));
    QCOMPARE(count(QStringLiteral("select count(*) from mailparttype")), 0);
}

void MailWindowTest::largeBodyLoadsWhileTheWindowAnswers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("asPage");
    const QString line = QStringLiteral("Line of a long report with the quarterly figures and more words.\r\n");
    // 100000 lines of 66 characters each: 6600000 in all, 6500000 once the CRs are dropped.
    QTest::newRow("text") << "0" << line.repeated(100000) << false;
    // 80000 paragraphs starting with <html>, so the body is shown as a page.
    QTest::newRow("page") << "0"
                          << QStringLiteral("<html><body>\r\n")
            + QStringLiteral("<p>Row of the quarterly figures</p>\r\n").repeated(80000)
            + QStringLiteral("</body></html>\r\n")
                          << true;
    // The same long text opened from the Send Box.
    QTest::newRow("send box") << "1" << line.repeated(100000) << false;
}

void MailWindowTest::largeBodyLoadsWhileTheWindowAnswers()
{
    QFETCH(QString, kind);
    QFETCH(QString, content);
    QFETCH(bool, asPage);
    if (kind == QLatin1String("1"))
        panel->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    const qint64 rowid = addMail(kind, QStringLiteral("big"), content);
    withMailWindow("editButton", [&](MailWindow *w) {
        // The window is up before the body is read: it says so, and nothing can be typed.
        auto *memo = control<QPlainTextEdit>(w, "contentMemo");
        // Right after opening, the memo is an empty, read-only placeholder, while the subject is
        // already filled.
        QCOMPARE(memo->placeholderText(), QString::fromUtf8("Loading…"));
        QVERIFY(memo->isReadOnly());
        QVERIFY(memo->toPlainText().isEmpty());
        QCOMPARE(control<QLineEdit>(w, "subjectEdit")->text(), QStringLiteral("big"));
        // The placeholder is cleared once the body is in; up to 30 s is allowed for these sizes.
        QTRY_VERIFY_WITH_TIMEOUT(memo->placeholderText().isEmpty(), 30000);
        if (asPage) {
            QTRY_VERIFY_WITH_TIMEOUT(w->pageLoaded(), 30000);
            QVERIFY(w->pageInFront());
        } else {
            QVERIFY(!w->pageInFront());
            // 6600000 characters minus 100000 CRs leaves 6500000 in the memo.
            QCOMPARE(memo->toPlainText().size(), content.size() - content.count(u'\r'));
            QVERIFY(!memo->isReadOnly());
            // Typing works on the whole text.
            memo->moveCursor(QTextCursor::End);
            QTest::keyClicks(memo, QStringLiteral("!"));
            // The one typed "!" reaches the query's CONTENT: 6500000 + 1.
            QCOMPARE(data->mailQuery->text(QStringLiteral("CONTENT")).size(),
                content.size() - content.count(u'\r') + 1);
        }
        control(w, "closeButton")->click();
    });
    // Close discards the typed character: the stored row is still the original text, CRs included.
    QCOMPARE(storedContent(rowid), content);
    QCOMPARE(ui->ui.errors, QStringList());
}

void MailWindowTest::closingWhileLoadingIsSafe()
{
    // 200000 paragraphs, large enough that reading is still going on when the window is closed at
    // once.
    const QString big = QStringLiteral("<html><body>\r\n") + QStringLiteral("<p>big mail</p>\r\n").repeated(200000)
        + QStringLiteral("</body></html>\r\n");
    const qint64 smallRow
        = addMail(QStringLiteral("0"), QStringLiteral("small"), QStringLiteral("<html><body>small mail</body></html>"));
    // Added last, so addMail leaves the query on it and editButton opens it first.
    const qint64 bigRow = addMail(QStringLiteral("0"), QStringLiteral("big"), big);
    // Closed at once, by the button and by the frame, while the body is read.
    const QString loading = QString::fromUtf8("Loading…");
    withMailWindow("editButton", [&](MailWindow *w) {
        QCOMPARE(control<QPlainTextEdit>(w, "contentMemo")->placeholderText(), loading);
        // Closed with its own button while loading.
        control(w, "closeButton")->click();
    });
    withMailWindow("editButton", [&](MailWindow *w) {
        QCOMPARE(control<QPlainTextEdit>(w, "contentMemo")->placeholderText(), loading);
        // Closed through reject(), as the frame's close would do, while loading.
        w->reject();
    });
    QVERIFY(moveToRowid(data->mailQuery, smallRow)); // the list is newest first
    withMailWindow("editButton", [&](MailWindow *w) {
        QTRY_VERIFY_WITH_TIMEOUT(w->pageLoaded(), 30000);
        QTest::qWait(1500); // a reading left behind would have ended by now
        auto *view = w->findChild<QWebEngineView *>(QStringLiteral("mailView"));
        // Reload reads the page file again: if a leftover reading of the big mail had written it,
        // the text would no longer be the small mail.
        view->reload();
        QTRY_VERIFY_WITH_TIMEOUT(w->pageLoaded(), 30000);
        const QString text = pageText(view);
        QVERIFY2(text.contains(QStringLiteral("small mail")), qPrintable(text.left(200)));
        control(w, "closeButton")->click();
    });
    // Neither early close changed the big row.
    QCOMPARE(storedContent(bigRow), big);
    QCOMPARE(ui->ui.errors, QStringList());
}

void MailWindowTest::htmlMailRunsNoScriptAndLoadsNothing()
{
    LoopbackListener listener;
    QVERIFY(listener.isListening());
    // Every outside reference points at the listener: a style sheet, a link, an image, a frame,
    // and a script that sets the title and requests an image.
    const QString html = QStringLiteral(
        "<html><head><title>mail</title><link rel=stylesheet href=\"%1\"></head>\r\n"
        "<body style=\"margin:0\"><a id=link href=\"%2\" style=\"display:block;height:300px\">open me</a>\r\n"
        "<img src=\"%3\"><iframe src=\"%4\"></iframe>\r\n"
        "<script>document.title = 'ran'; new Image().src = '%5';</script></body></html>\r\n")
                             .arg(listener.url(QStringLiteral("style.css")), listener.url(QStringLiteral("link")),
                                 listener.url(QStringLiteral("image.png")), listener.url(QStringLiteral("frame")),
                                 listener.url(QStringLiteral("script")));
    // The body starts with <html>, so it is shown as a page.
    addMail(QStringLiteral("0"), QStringLiteral("html"), QStringLiteral("<html>\r\n") + html);
    withMailWindow("editButton", [&](MailWindow *w) {
        QTRY_VERIFY_WITH_TIMEOUT(w->pageLoaded(), 20000);
        auto *view = w->findChild<QWebEngineView *>(QStringLiteral("mailView"));
        QVERIFY(pageText(view).contains(QStringLiteral("open me")));
        // Gives any request time to be made before the listener's count is read.
        QTest::qWait(500);
        QCOMPARE(view->title(), QStringLiteral("mail")); // the script did not run
        QCOMPARE(listener.connections, 0);
        // A click hands the link to the desktop's browser; the view stays on the mail.
        QWidget *target = view->focusProxy() ? view->focusProxy() : view;
        // Margin 0 and a 300-pixel-high block link put (40, 40) on the link; the click goes to the
        // focus proxy, the widget that takes input for the view when it has one.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(40, 40));
        QTRY_COMPARE(shell.opened, QStringList{listener.url(QStringLiteral("link"))});
        QTest::qWait(300);
        // The view still shows the generated page, not the link's target.
        QCOMPARE(view->url().fileName(), kHtmlMailFile);
        QCOMPARE(listener.connections, 0);
    });
}

void MailWindowTest::deleteSelectedRows()
{
    // Delete on an empty list only says that there is nothing to delete.
    clickPanel("deleteButton");
    QCOMPARE(ui->ui.messages, QStringList{QStringLiteral("No records!")});
    // Two Message-ID rows, so the end can show that deleting mails leaves them alone.
    data->database.exec(QStringLiteral("insert into mailid values ('<1@x>'), ('<2@x>')"));
    for (int i = 0; i < 5; ++i)
        addMail(QStringLiteral("0"), QStringLiteral("m%1").arg(i), QStringLiteral("text"));
    auto *grid = panel->findChild<DBGrid *>(QStringLiteral("DBGrid10"));
    grid->clearSelection();
    // Rows 0, 2 and 4 of the newest-first list are m4, m2 and m0, which leaves m1 and m3.
    for (int row : {0, 2, 4})
        grid->selectionModel()->select(grid->model()->index(row, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Declined: one question is asked and all five rows remain.
    ui->ui.answer = false;
    clickPanel("deleteButton");
    QCOMPARE(ui->ui.questions, QStringList{QString::fromUtf8("Are you sure？")});
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 5);

    ui->ui.answer = true;
    clickPanel("deleteButton");
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(subject, ',') from mail")).toString(),
        QStringLiteral("m1,m3"));
    QCOMPARE(data->mailQuery->recordCount(), 2);
    // Deleting mails leaves the mailid rows as they were.
    QCOMPARE(count(QStringLiteral("select count(*) from mailid")), 2);
}

void MailWindowTest::pageSwitchListsOneKind()
{
    // Kinds 0, 1, 0, 1, 1 give three Send Box mails (k1) and two Receive Box mails (k0).
    for (const char *kind : {"0", "1", "0", "1", "1"})
        addMail(QString::fromLatin1(kind), QStringLiteral("k") + QString::fromLatin1(kind), QStringLiteral("t"));
    auto *pages = panel->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    auto kinds = [this] {
        QStringList k;
        for (int row = 0; row < data->mailQuery->recordCount(); ++row)
            k << data->mailQuery->valueAt(row, data->mailQuery->fieldIndex(QStringLiteral("KIND"))).toString();
        return k;
    };
    // The Send Box tab lists only kind 1.
    pages->setCurrentIndex(1);
    QCOMPARE(kinds(), QStringList(3, QStringLiteral("1")));
    QCOMPARE(panel->findChild<DBGrid *>(QStringLiteral("DBGrid11"))->model()->rowCount(), 3);
    // A double-click opens the mail under the pointer.
    auto *sendGrid = panel->findChild<DBGrid *>(QStringLiteral("DBGrid11"));
    const QPoint second = sendGrid->visualRect(sendGrid->model()->index(1, 0)).center();
    withMailWindow(
        [&] {
            QTest::mouseClick(sendGrid->viewport(), Qt::LeftButton, {}, second); // a real double-click's first press
            QTest::mouseDClick(sendGrid->viewport(), Qt::LeftButton, {}, second);
        },
        [&](MailWindow *w) {
            // The mail under the pointer, row 1 of the list, becomes the current row and is the
            // one opened.
            QCOMPARE(data->mailQuery->recNo(), 1);
            QCOMPARE(control<QLineEdit>(w, "subjectEdit")->text(), QStringLiteral("k1"));
        });
    pages->setCurrentIndex(0);
    QCOMPARE(kinds(), QStringList(2, QStringLiteral("0")));
}

void MailWindowTest::newWithoutAccountOpensTheAccountDialog()
{
    auto *dialog = panel->accountDialog();
    bool seen = false;
    // The timer uses the dialog as its context and rejects the dialog from inside its modal loop.
    QTimer::singleShot(0, dialog, [&] {
        seen = dialog->isVisible();
        dialog->reject();
    });
    clickPanel("Button51");
    QVERIFY(seen);
    // No mail window is made and no row is written.
    QVERIFY(!panel->mailWindow());
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 0);
}

void MailWindowTest::newThenCloseLeavesNoRow()
{
    addAccount(QStringLiteral("kim@example.org"), QStringLiteral("127.0.0.1"));
    addMail(QStringLiteral("0"), QStringLiteral("received"), QStringLiteral("t"));
    withMailWindow("Button51", [&](MailWindow *w) {
        // New switches to the Send Box tab, starts inserting a row with the account's address as
        // From, and starts in the text view.
        QCOMPARE(panel->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->currentIndex(), 1);
        QCOMPARE(data->mailQuery->state(), RecordQuery::Insert);
        QCOMPARE(control<QLineEdit>(w, "fromEdit")->text(), QStringLiteral("kim@example.org"));
        QVERIFY(!w->pageInFront());
        QTest::keyClicks(control<QLineEdit>(w, "subjectEdit"), QStringLiteral("draft"));
        control(w, "closeButton")->click();
    });
    // Close drops the draft: only the received mail is stored, and the Send Box list is empty.
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 1);
    QCOMPARE(data->mailQuery->state(), RecordQuery::Browse);
    QCOMPARE(data->mailQuery->recordCount(), 0);
}

void MailWindowTest::frameCloseLeavesTheRowInEditing()
{
    addAccount(QStringLiteral("kim@example.org"), QStringLiteral("127.0.0.1"));
    withMailWindow("Button51", [&](MailWindow *w) {
        QTest::keyClicks(control<QLineEdit>(w, "subjectEdit"), QStringLiteral("typed"));
        // Closing by the frame, unlike the Close button, leaves the row being inserted, with
        // nothing stored yet.
        w->close();
    });
    QCOMPARE(data->mailQuery->state(), RecordQuery::Insert);
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 0);
    // The list's next move stores the changed row, into the Send Box where it was written.
    panel->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
    QCOMPARE(count(QStringLiteral("select count(*) from mail where subject = 'typed' and kind = '1'")), 1);
}

void MailWindowTest::saveTwiceAndAddressBook()
{
    addAccount(QStringLiteral("kim@example.org"), QStringLiteral("127.0.0.1"));
    data->database.exec(QStringLiteral(
        "insert into linkman (name, email) values ('Ann', 'ann@example.org'), ('Bo', ''), ('Cy', 'cy@example.org')"));
    data->linkmanQuery->reopen();
    withMailWindow("Button51", [&](MailWindow *w) {
        auto *to = control<QComboBox>(w, "toBox");
        // The contact with an empty email is left out of the address box, which leaves two
        // entries.
        QCOMPARE(to->count(), 2);
        QTest::keyClicks(to->lineEdit(), QStringLiteral("someone@else.org"));
        to->setCurrentIndex(1);
        // Index 1 is the second contact with an address; the stored To afterwards is that address,
        // not the typed one.
        Q_EMIT to->activated(1); // the user's pick replaces the typed text
        QTest::keyClicks(control<QLineEdit>(w, "subjectEdit"), QStringLiteral("first"));
        control(w, "saveButton")->click();
        // Save stores the row and returns the query to Browse while the window stays open.
        QCOMPARE(data->mailQuery->state(), RecordQuery::Browse);
        QTest::keyClicks(control<QLineEdit>(w, "subjectEdit"), QStringLiteral(" and second"));
        // Two more Saves, one with a change and one without, update the same row: there is one row
        // in the end.
        control(w, "saveButton")->click();
        control(w, "saveButton")->click();
        QVERIFY(w->isVisible());
        control(w, "closeButton")->click();
    });
    QCOMPARE(ui->ui.errors, QStringList());
    QCOMPARE(count(QStringLiteral("select count(*) from mail")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from mail where kind = '1' and subject = 'first and second' "
                                  "and \"to\" = 'cy@example.org' and \"from\" = 'kim@example.org'")),
        1);

    // A received mail saved from the window moves to the Send Box.
    panel->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
    const qint64 received = addMail(QStringLiteral("0"), QStringLiteral("in"), QStringLiteral("t"));
    // Saving an opened received mail changes its kind to the Send Box.
    withMailWindow("editButton", [&](MailWindow *w) { control(w, "saveButton")->click(); });
    QCOMPARE(data->database.scalar(QStringLiteral("select kind from mail where rowid = ?"), {received}).toString(),
        QStringLiteral("1"));
}

void MailWindowTest::attachTwiceKeepsBoth()
{
    addAccount(QStringLiteral("kim@example.org"), QStringLiteral("127.0.0.1"));
    const QString first = folder->file(QStringLiteral("one.txt")), second = folder->file(QStringLiteral("two.txt")),
                  third = folder->file(QStringLiteral("three.txt"));
    for (const QString &f : {first, second, third}) {
        QFile file(f);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // The empty answer stands for a cancelled file dialog, so four clicks add three files.
    ui->ui.fileAnswers = {first, second, QString(), third}; // the third choice is cancelled
    withMailWindow("Button51", [&](MailWindow *w) {
        for (int i = 0; i < 4; ++i)
            control(w, "attachButton")->click();
        QCOMPARE(w->attachments(), (QStringList{first, second, third}));
        QCOMPARE(control<QListWidget>(w, "attachmentList")->count(), 3);
        // The first removed: the next one takes its place in the row.
        w->removeAttachment(0);
        QCOMPARE(w->attachments(), (QStringList{second, third}));
        control(w, "saveButton")->click();
    });
    // The first attachment goes into the mail's attach column, the rest into mailattach rows.
    QCOMPARE(data->database.scalar(QStringLiteral("select attach from mail")).toString(), second);
    QCOMPARE(data->database.scalar(QStringLiteral("select group_concat(path) from mailattach")).toString(), third);
    QCOMPARE(ui->ui.messages, QStringList());
    // Opened again, the draft has both.
    data->mailQuery->first();
    // Reopened, the stored paths come back in the same order.
    withMailWindow("editButton", [&](MailWindow *w) {
        QTRY_VERIFY_WITH_TIMEOUT(!w->isLoading(), 20000);
        QCOMPARE(w->attachments(), (QStringList{second, third}));
        control(w, "closeButton")->click();
    });
}

void MailWindowTest::largeAttachmentsAreWarnedOf()
{
    addAccount(QStringLiteral("kim@example.org"), QStringLiteral("127.0.0.1"));
    const QString small = folder->file(QStringLiteral("small.bin")), big = folder->file(QStringLiteral("big.bin"));
    // 5 MiB and 21 MiB, made by resize so that no bytes have to be written; together they pass the
    // 25 MB that the warning names.
    for (const auto &[path, size] : {std::pair{small, qint64(5) << 20}, std::pair{big, qint64(21) << 20}}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(size));
    }
    withMailWindow("Button51", [&](MailWindow *w) {
        w->addAttachments({small});
        // 5 MiB alone stays under the limit, so there is no warning.
        QCOMPARE(ui->ui.messages, QStringList());
        w->addAttachments({big}); // 26 MB in all
        QCOMPARE(ui->ui.messages.size(), 1);
        QVERIFY2(ui->ui.messages[0].contains(QStringLiteral("25 MB")), qPrintable(ui->ui.messages[0]));
        QCOMPARE(w->attachments().size(), 2); // kept: the warning stops nothing
        control(w, "closeButton")->click();
    });
}

void MailWindowTest::severalAttachmentsArriveWhole()
{
    QVERIFY(startServers());
    addAccount(QStringLiteral("ann@quill.test"), postfix->server());
    // Three files: binary data, short text, and a PDF whose name holds a non-ASCII letter and a
    // space.
    QList<QPair<QString, QByteArray>> files{{QStringLiteral("photo.jpg"), binaryBytes()},
        {QStringLiteral("notes.txt"), QByteArray("first line\nsecond line\n")},
        {QString::fromUtf8("Übersicht 2026.pdf"), "%PDF-1.4\n" + binaryBytes().left(3000)}};
    QStringList paths;
    for (const auto &[name, bytes] : files) {
        paths << folder->file(name);
        QFile f(paths.last());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // check waits for the window to close itself after success; prepare attaches all three files
    // before Send.
    writeAndSend(
        QStringLiteral("ann@quill.test"), QStringLiteral("three files"), QStringLiteral("all three"),
        [&](MailWindow *w) { QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 60000); },
        [&](MailWindow *w) { w->addAttachments(paths); });
    // One message only, the sent text.
    QCOMPARE(ui->ui.messages, QStringList{MailWindow::sentText()});
    // Delivery into the mailbox can lag behind the end of the send, so this retries for up to 20
    // s.
    QTRY_COMPARE_WITH_TIMEOUT(dovecot->messages(QStringLiteral("ann@quill.test")).size(), 1, 20000);
    // Parsed back as receiving does: each file whole, under its name.
    QTemporaryDir box;
    // Parsed into a separate folder, so the part files read below are the ones just delivered.
    const ReceivedMail back = parseMessage(dovecot->messages(QStringLiteral("ann@quill.test")).first(), box.path());
    QVERIFY2(back.content.startsWith(QStringLiteral("all three")), qPrintable(back.content));
    QCOMPARE(back.partFiles.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Part i has the name and bytes of the i-th file, in the order attached.
        QCOMPARE(QFileInfo(back.partFiles[i]).fileName(), files[i].first);
        QFile f(back.partFiles[i]);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), files[i].second);
    }
    // The Send Box keeps all three.
    const qint64 sent = data->database.scalar(QStringLiteral("select rowid from mail where kind = '1'")).toLongLong();
    QCOMPARE(storedAttachmentTexts(data->database, sent), paths);
}

void MailWindowTest::sendChecksInOrder_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QString>("message");
    // Each row breaks an earlier check and a later one; only the message of the earliest check may
    // be shown.
    QTest::newRow("to empty, cc bad") << ""
                                      << "nobody"
                                      << "Recipients can't be null!";
    QTest::newRow("to without @, cc bad") << "nobody"
                                          << "nobody"
                                          << "To is invalid!";
    QTest::newRow("cc without @") << "a@b.c"
                                  << "nobody"
                                  << "CC is invalid!";
}

void MailWindowTest::sendChecksInOrder()
{
    QFETCH(QString, to);
    QFETCH(QString, cc);
    QFETCH(QString, message);
    addAccount(QStringLiteral("kim@example.org"), QStringLiteral("127.0.0.1"));
    withMailWindow("Button51", [&](MailWindow *w) {
        QTest::keyClicks(control<QComboBox>(w, "toBox")->lineEdit(), to);
        QTest::keyClicks(control<QLineEdit>(w, "ccEdit"), cc);
        control(w, "sendButton")->click();
        // Exactly one message: checking stops at the first failure.
        QCOMPARE(ui->ui.messages, QStringList{message});
        // Nothing was sent, and the unsent row is still being inserted.
        QVERIFY(!w->sender()->running());
        QVERIFY(w->isVisible());
        QCOMPARE(data->mailQuery->state(), RecordQuery::Insert);
    });
}

void MailWindowTest::unreachableServerKeepsTheMail()
{
    // A port nothing listens on: the connection is refused.
    quint16 closedPort = 0;
    {
        // A listener on a free port, closed at the end of this block, after which the port has no
        // listener.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        closedPort = probe.serverPort();
    }
    addAccount(QStringLiteral("kim@example.org"), QStringLiteral("127.0.0.1:%1").arg(closedPort));
    withMailWindow("Button51", [&](MailWindow *w) {
        QTest::keyClicks(control<QComboBox>(w, "toBox")->lineEdit(), QStringLiteral("ann@example.org"));
        QTest::keyClicks(control<QPlainTextEdit>(w, "contentMemo"), QStringLiteral("my words"));
        control(w, "sendButton")->click();
        // The refusal can take a moment to arrive, so the message is awaited for up to 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(ui->ui.messages.size(), 1, 20000);
        // The message begins with the sender's connect-failed text and a newline, followed by the
        // detail.
        QVERIFY2(ui->ui.messages[0].startsWith(MailSender::connectFailedText() + QLatin1Char('\n')),
            qPrintable(ui->ui.messages[0]));
        QVERIFY(w->isVisible());
        QVERIFY(!w->progressWindow());
        QVERIFY(control(w, "sendButton")->isEnabled());
        QCOMPARE(control<QPlainTextEdit>(w, "contentMemo")->toPlainText(), QStringLiteral("my words"));
        QCOMPARE(data->mailQuery->state(), RecordQuery::Insert);
        control(w, "saveButton")->click(); // nothing was lost: it can still be saved
    });
    // The saved row holds the text and is of kind 1.
    QCOMPARE(count(QStringLiteral("select count(*) from mail where content = 'my words' and kind = '1'")), 1);
}

void MailWindowTest::failedSendKeepsTheMail_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("reason"); // what the shown message holds
    // Both recipients are unknown mailboxes, separated by a semicolon; the message names the
    // second one with the 550 refusal.
    QTest::newRow("every recipient refused") << "pw"
                                             << "nobody@quill.test; none@quill.test"
                                             << "none@quill.test: 550";
    // A password that the server refuses: the message holds 535.
    QTest::newRow("wrong password") << "wrong"
                                    << "bob@quill.test"
                                    << "535";
}

void MailWindowTest::failedSendKeepsTheMail()
{
    QFETCH(QString, password);
    QFETCH(QString, to);
    QFETCH(QString, reason);
    QVERIFY(startServers());
    addAccount(QStringLiteral("ann@quill.test"), postfix->server());
    // Overwrites the password that addAccount stored under the same key.
    secrets->write(accountSecretKey(QStringLiteral("ann@quill.test"), QStringLiteral("127.0.0.1")), password);
    writeAndSend(to, QStringLiteral("kept"), QStringLiteral("every word"), [&](MailWindow *w) {
        QTRY_COMPARE_WITH_TIMEOUT(ui->ui.messages.size(), 1, 60000);
        QVERIFY2(ui->ui.messages.first().contains(reason), qPrintable(ui->ui.messages.first()));
        QVERIFY(w->isVisible());
        QVERIFY(!w->progressWindow());
        QVERIFY(control(w, "sendButton")->isEnabled());
        QCOMPARE(control<QComboBox>(w, "toBox")->currentText(), to);
        QCOMPARE(control<QPlainTextEdit>(w, "contentMemo")->toPlainText(), QStringLiteral("every word"));
        QCOMPARE(data->mailQuery->state(), RecordQuery::Insert);
        // The row is still being inserted, with its changes still pending.
        QVERIFY(data->mailQuery->modified());
    });
    // In neither case did anything reach the second mailbox.
    QCOMPARE(dovecot->messages(QStringLiteral("bob@quill.test")).size(), 0);
}

void MailWindowTest::sentMailGoesToTheSendBox()
{
    QVERIFY(startServers());
    addAccount(QStringLiteral("ann@quill.test"), postfix->server());
    int shownWithText = 0;
    // The slot connected in prepare comes after the window's own, so on each transmitting signal
    // it runs second and sees the progress window that the window has set up.
    writeAndSend(
        QStringLiteral("bob@quill.test"), QStringLiteral("sent from the window"), QStringLiteral("hello Bob"),
        [&](MailWindow *w) { QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 60000); },
        [&](MailWindow *w) {
            // The progress window is up with its text once the upload starts (the window's
            // own handler ran first).
            connect(w->sender(), &MailSender::transmitting, w, [&, w](qint64 total) {
                ProgressWindow *p = w->progressWindow();
                if (p && p->findChild<QLabel *>(QStringLiteral("Label4"))->text() == MailWindow::sendingText()
                    && p->maximum() == total && p->isVisible())
                    ++shownWithText;
            });
        });
    QCOMPARE(ui->ui.messages, QStringList{MailWindow::sentText()});
    QCOMPARE(ui->ui.errors, QStringList());
    // The condition held on exactly one transmitting signal.
    QCOMPARE(shownWithText, 1);
    QCOMPARE(count(QStringLiteral("select count(*) from mail where kind = '1' and subject = 'sent from the window' "
                                  "and content = 'hello Bob'")),
        1);
    // After success the row is stored and the query is back in Browse.
    QCOMPARE(data->mailQuery->state(), RecordQuery::Browse);
    QTRY_COMPARE_WITH_TIMEOUT(dovecot->messages(QStringLiteral("bob@quill.test")).size(), 1, 20000);
    QVERIFY(dovecot->messages(QStringLiteral("bob@quill.test")).first().contains("Subject: sent from the window"));
}

void MailWindowTest::partlySentNamesTheRefused()
{
    QVERIFY(startServers());
    addAccount(QStringLiteral("ann@quill.test"), postfix->server());
    // One known and one unknown mailbox, so the send is refused in part.
    writeAndSend(QStringLiteral("bob@quill.test; nobody@quill.test"), QStringLiteral("partly"), QStringLiteral("hi"),
        [&](MailWindow *w) { QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 60000); });
    QCOMPARE(ui->ui.messages.size(), 1);
    // The message names the refused address with 550, in place of the usual sent text.
    QVERIFY2(ui->ui.messages[0].contains(QStringLiteral("nobody@quill.test: 550")), qPrintable(ui->ui.messages[0]));
    QVERIFY(!ui->ui.messages.contains(MailWindow::sentText()));
    // The mail is still stored in the Send Box.
    QCOMPARE(count(QStringLiteral("select count(*) from mail where kind = '1' and subject = 'partly'")), 1);
    const auto partly = [this] {
        int n = 0;
        for (const QByteArray &m : dovecot->messages(QStringLiteral("bob@quill.test")))
            n += m.contains("Subject: partly") ? 1 : 0;
        return n;
    };
    // The accepted recipient gets exactly one copy.
    QTRY_COMPARE_WITH_TIMEOUT(partly(), 1, 20000);
}

void MailWindowTest::missingAttachmentKeepsTheMail()
{
    addAccount(QStringLiteral("kim@example.org"), QStringLiteral("127.0.0.1"));
    const QString gone = folder->file(QStringLiteral("report.pdf")); // attached, then deleted
    withMailWindow("Button51", [&](MailWindow *w) {
        QTest::keyClicks(control<QComboBox>(w, "toBox")->lineEdit(), QStringLiteral("ann@example.org"));
        QTest::keyClicks(control<QPlainTextEdit>(w, "contentMemo"), QStringLiteral("see the report"));
        // Set straight on the query to a path with no file behind it.
        data->mailQuery->setText(QStringLiteral("ATTACH"), gone);
        control(w, "sendButton")->click();
        // One message, which names the file and says the mail was not sent; the sender never
        // started.
        QCOMPARE(ui->ui.messages.size(), 1);
        QVERIFY2(ui->ui.messages[0].contains(gone) && ui->ui.messages[0].contains(QStringLiteral("not sent")),
            qPrintable(ui->ui.messages[0]));
        QVERIFY(!w->sender()->running());
        QVERIFY(w->isVisible());
        QCOMPARE(control<QPlainTextEdit>(w, "contentMemo")->toPlainText(), QStringLiteral("see the report"));
        QCOMPARE(data->mailQuery->state(), RecordQuery::Insert);
    });
}

void MailWindowTest::editsWhileSendingAreNotWhatIsStored()
{
    QVERIFY(startServers());
    addAccount(QStringLiteral("ann@quill.test"), postfix->server());
    writeAndSend(QStringLiteral("bob@quill.test"), QStringLiteral("snapshot"), QStringLiteral("as sent"),
        [&](MailWindow *w) {
            // What is being sent cannot be changed meanwhile.
            auto *memo = control<QPlainTextEdit>(w, "contentMemo");
            // While sending, the text fields are read-only and the address box is disabled, so the
            // text typed below is not taken.
            QVERIFY(memo->isReadOnly());
            QVERIFY(control<QLineEdit>(w, "subjectEdit")->isReadOnly());
            QVERIFY(!control<QComboBox>(w, "toBox")->isEnabled());
            QTest::keyClicks(memo, QStringLiteral(" and changed"));
            QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 60000);
        });
    QCOMPARE(ui->ui.messages, QStringList{MailWindow::sentText()});
    // The stored content is what was sent.
    QCOMPARE(data->database.scalar(QStringLiteral("select content from mail where subject = 'snapshot'")).toString(),
        QStringLiteral("as sent"));
}

// QTEST_MAIN creates the QApplication that the widgets and web views need, then runs every private
// slot in turn.
QTEST_MAIN(MailWindowTest)
#include "test_mail_window.moc"
