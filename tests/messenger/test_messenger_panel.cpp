#include "addfrienddialog.h"
#include "messengerpanel.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QUdpSocket>
#include <QtTest>

using namespace qm;
using namespace qm::lan;

namespace {
QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable or absent file reads as "<missing>", so a comparison tells it apart from an
    // empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entries(const QPlainTextEdit *memo)
{
    QStringList out;
    // A QTextDocument always holds at least one block, so without this check an empty conversation
    // would read as one empty entry.
    if (memo->document()->isEmpty())
        return out;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The panel's controls, found by their object names (the panel is a pointer of any kind);
// a missing one ends the run loudly.
template <typename T, typename Panel> T *control(const Panel &panel, const char *name)
{
    // The template keyword is needed because Panel is a dependent type, a raw or unique pointer,
    // and findChild is a member template.
    T *c = panel->template findChild<T *>(QString::fromLatin1(name));
    // qFatal aborts the process, so a renamed control stops every test instead of crashing later
    // on a null pointer.
    if (!c)
        qFatal("The messenger panel has no control %s", name);
    return c;
}
template <typename Panel> QPlainTextEdit *conversationBox(const Panel &panel)
{
    return control<QPlainTextEdit>(panel, "Memo1");
}
template <typename Panel> QPlainTextEdit *inputBox(const Panel &panel)
{
    return control<QPlainTextEdit>(panel, "Memo2");
}
template <typename Panel> QComboBox *friendBox(const Panel &panel) { return control<QComboBox>(panel, "ComboBox1"); }
template <typename Panel> QListWidget *friendList(const Panel &panel)
{
    return control<QListWidget>(panel, "ListBox1");
}
template <typename Panel> QLabel *receiveLabel(const Panel &panel) { return control<QLabel>(panel, "ReceiveLabel"); }
template <typename Panel> QPushButton *button(const Panel &panel, const char *name)
{
    return control<QPushButton>(panel, name);
}
} // namespace

class TestMessengerPanel : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<qmtest::TempProgramFolder> folder;
    std::unique_ptr<qmtest::ScopedUi> ui;
    std::unique_ptr<QUdpSocket> peer; // a friend's endpoint on 127.0.0.1
    quint16 panelPort = 0;
    // Its path becomes XDG_RUNTIME_DIR for the whole run.
    QTemporaryDir runtimeDir;

    std::unique_ptr<MessengerPanel> makePanel()
    {
        auto panel = std::make_unique<MessengerPanel>(nullptr, panelPort);
        // Without this the panel would send to its default remote port instead of the test socket.
        panel->endpoint()->setRemotePort(peer->localPort());
        friendBox(panel)->setEditText(QStringLiteral("127.0.0.1"));
        return panel;
    }

    QByteArray nextAtPeer(int timeoutMs = 5000)
    {
        // A datagram already queued is read without waiting; "<nothing>" means none came within
        // the time.
        if (!peer->hasPendingDatagrams() && !peer->waitForReadyRead(timeoutMs))
            return QByteArray("<nothing>");
        return peer->receiveDatagram().data();
    }

    void sendToPanel(const QByteArray &bytes)
    {
        // Checks that the whole datagram was written in one piece.
        QCOMPARE(peer->writeDatagram(bytes, QHostAddress::LocalHost, panelPort), bytes.size());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // No session bus here: a desktop message falls back to a window of its own.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8());
    }
    void init()
    {
        // A new folder per test keeps friend.dat from one test out of the next.
        folder = std::make_unique<qmtest::TempProgramFolder>(false);
        ui = std::make_unique<qmtest::ScopedUi>();
        peer = std::make_unique<QUdpSocket>();
        QVERIFY(peer->bind(QHostAddress::LocalHost, 0));
        panelPort = qmtest::freeUdpPort();
    }
    void cleanup()
    {
        // Reset in the reverse order of their making in init.
        peer.reset();
        ui.reset();
        folder.reset();
    }

    void controls()
    {
        auto panel = makePanel();
        QCOMPARE(panel->objectName(), QStringLiteral("Panel13"));
        QVERIFY(panel->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->isReadOnly());
        QVERIFY(!panel->findChild<QPlainTextEdit *>(QStringLiteral("Memo2"))->isReadOnly());
        QVERIFY(panel->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->isEditable());
        QVERIFY(panel->findChild<QListWidget *>(QStringLiteral("ListBox1")));
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Friend"));
        const QStringList captions{"Send", "Clear", "Send to desktop", "Add friend", "Delete"};
        QStringList found;
        for (auto *b : panel->findChildren<QPushButton *>())
            found << b->text();
        for (const QString &c : captions)
            QVERIFY2(found.contains(c), qPrintable(c));
        QVERIFY(panel->endpoint()->isReceiving());
        // isVisibleTo judges visibility relative to the panel, so it works although the panel is
        // never shown here.
        QVERIFY(!receiveLabel(panel)->isVisibleTo(panel.get()));
    }

    void sendShowsAndDelivers()
    {
        auto panel = makePanel();
        // Shown so the mouse click lands and input focus can be checked.
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        inputBox(panel)->setPlainText(QStringLiteral("hello"));
        QTest::mouseClick(button(panel, "SendButton"), Qt::LeftButton);
        // What reaches the friend is the computer name, " says>> " and the text, as UTF-8 bytes.
        QCOMPARE(nextAtPeer(), (panel->computerName() + QStringLiteral(" says>> hello")).toUtf8());
        QCOMPARE(entries(conversationBox(panel)), QStringList{QStringLiteral("I say>> hello")});
        QCOMPARE(inputBox(panel)->toPlainText(), QString());
        QVERIFY(inputBox(panel)->hasFocus());
        QVERIFY(ui->ui.messages.isEmpty());
    }

    void twoLinesAreOneDatagramAndOneEntry()
    {
        auto panel = makePanel();
        inputBox(panel)->setPlainText(QStringLiteral("first\nsecond"));
        panel->send();
        // The line break travels as CR LF inside a single datagram, which the next line confirms.
        QCOMPARE(nextAtPeer(), (panel->computerName() + QStringLiteral(" says>> first\r\nsecond")).toUtf8());
        QVERIFY(!peer->hasPendingDatagrams());
        sendToPanel("PC2 says>> line one\r\nline two");
        QTRY_COMPARE(entries(conversationBox(panel)).size(), 2);
        // Each message stays one block, its line break kept as U+2028, so two messages count as
        // two entries even though they hold four lines.
        QCOMPARE(entries(conversationBox(panel)),
            (QStringList{QStringLiteral("I say>> first\u2028second"),
                QStringLiteral("PC2 says>> line one\u2028line two")}));
        // toPlainText turns each U+2028 into a newline, so the same text reads as four lines.
        QCOMPARE(conversationBox(panel)->toPlainText(),
            QStringLiteral("I say>> first\nsecond\nPC2 says>> line one\nline two"));
    }

    void ctrlEnterSendsWithoutAddingALine()
    {
        auto panel = makePanel();
        panel->show();
        panel->focusInput();
        QTest::keyClicks(inputBox(panel), QStringLiteral("hi"));
        QTest::keyClick(inputBox(panel), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(nextAtPeer(), (panel->computerName() + QStringLiteral(" says>> hi")).toUtf8());
        QCOMPARE(entries(conversationBox(panel)), QStringList{QStringLiteral("I say>> hi")});
        // Ctrl let go before Enter: still sent on Enter's release.
        QTest::keyClicks(inputBox(panel), QStringLiteral("again"));
        // Pressed with Ctrl held but released without it.
        QTest::keyPress(inputBox(panel), Qt::Key_Return, Qt::ControlModifier);
        QTest::keyRelease(inputBox(panel), Qt::Key_Return);
        QCOMPARE(nextAtPeer(), (panel->computerName() + QStringLiteral(" says>> again")).toUtf8());
        // A plain Enter is a line break in the text.
        QTest::keyClicks(inputBox(panel), QStringLiteral("a"));
        QTest::keyClick(inputBox(panel), Qt::Key_Return);
        // Plain Enter only edits the text; nothing is sent.
        QCOMPARE(inputBox(panel)->toPlainText(), QStringLiteral("a\n"));
    }

    void nothingIsSentInTheseCases_data()
    {
        QTest::addColumn<QString>("friendText");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty input") << "127.0.0.1"
                                     << ""
                                     << "";
        QTest::newRow("empty friend box") << ""
                                          << "hello"
                                          << "Please choose or type the friend";
        // A 64-character name that no lookup can find.
        QTest::newRow("friend not found") << QString(64, QLatin1Char('p')) << "hello"
                                          << "The computer \"pppp";
        // " says>> " alone is 8 bytes, so 2040 letters plus it and any computer name of at least
        // one character pass 2048.
        QTest::newRow("over 2048 bytes") << "127.0.0.1" << QString(2040, QLatin1Char('a'))
                                         << "The message is too long to send";
        // 700 characters, but each takes 3 bytes in UTF-8, giving 2100 bytes.
        QTest::newRow("over 2048 bytes in Chinese")
            << "127.0.0.1" << QString(700, QChar(0x4e2d)) << "The message is too long to send";
    }
    void nothingIsSentInTheseCases()
    {
        QFETCH(QString, friendText);
        QFETCH(QString, input);
        QFETCH(QString, message);
        auto panel = makePanel();
        friendBox(panel)->setEditText(friendText);
        inputBox(panel)->setPlainText(input);
        panel->send();
        // An empty expected message means the panel must stay silent.
        if (message.isEmpty()) {
            QVERIFY(ui->ui.messages.isEmpty());
        } else {
            // Waits, so a message raised after send returns still counts.
            QTRY_COMPARE(ui->ui.messages.size(), 1);
            QVERIFY2(ui->ui.messages.first().startsWith(message), qPrintable(ui->ui.messages.first()));
        }
        QCOMPARE(inputBox(panel)->toPlainText(), input); // never cut, never lost
        QCOMPARE(entries(conversationBox(panel)), QStringList());
        QVERIFY(button(panel, "SendButton")->isEnabled());
        QCOMPARE(nextAtPeer(200), QByteArray("<nothing>"));
    }

    void arrivingDatagramsShownAsPlainLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("entry");
        QTest::newRow("hello") << QByteArray("OFFICE1 says>> hello") << "OFFICE1 says>> hello";
        QTest::newRow("GBK") << QByteArray("OLD says>> \xc4\xe3\xba\xc3") << QString::fromUtf8("OLD says>> 你好");
        QTest::newRow("markup") << QByteArray("X says>> <b>bold</b> <a href='x'>link</a> &lt;")
                                << "X says>> <b>bold</b> <a href='x'>link</a> &lt;";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void arrivingDatagramsShownAsPlainLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, entry);
        auto panel = makePanel();
        QSignalSpy added(panel.get(), &MessengerPanel::entriesAdded);
        // A first entry comes before the checked one, so an empty datagram shows as a second,
        // empty entry rather than as an empty document.
        sendToPanel("first");
        sendToPanel(bytes);
        QTRY_COMPARE(entries(conversationBox(panel)).size(), 2);
        QCOMPARE(entries(conversationBox(panel)).last(), entry);
        // The stored text must end with the entry exactly, so markup such as &lt; is kept as
        // written and not turned into formatting.
        QCOMPARE(conversationBox(panel)->document()->toRawText().right(entry.size()), entry);
    }

    void clearEmptiesOnlyTheInput()
    {
        auto panel = makePanel();
        sendToPanel("PC2 says>> kept");
        QTRY_COMPARE(entries(conversationBox(panel)).size(), 1);
        inputBox(panel)->setPlainText(QStringLiteral("draft"));
        QTest::mouseClick(button(panel, "ClearButton"), Qt::LeftButton);
        QCOMPARE(inputBox(panel)->toPlainText(), QString());
        QCOMPARE(entries(conversationBox(panel)), QStringList{QStringLiteral("PC2 says>> kept")});
    }

    void sendToDesktop()
    {
        auto panel = makePanel();
        QStringList notices;
        panel->setDesktopNotifier([&](const QString &from, const QString &text) { notices << from + "|" + text; });
        friendBox(panel)->setEditText(QStringLiteral("127.0.0.1"));
        inputBox(panel)->setPlainText(QStringLiteral("see you"));
        QTest::mouseClick(button(panel, "DesktopButton"), Qt::LeftButton);
        // A desktop message carries " says to your desktop>> " in place of " says>> ".
        QCOMPARE(nextAtPeer(), (panel->computerName() + QStringLiteral(" says to your desktop>> see you")).toUtf8());
        QCOMPARE(entries(conversationBox(panel)), QStringList()); // no echo
        QCOMPARE(inputBox(panel)->toPlainText(), QStringLiteral("see you"));
        // Arriving, it is a line of the conversation and a notice on the desktop.
        sendToPanel("PC2 says to your desktop>> <i>lunch</i>?");
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.first(), QStringLiteral("PC2|<i>lunch</i>?"));
        QCOMPARE(entries(conversationBox(panel)),
            QStringList{QStringLiteral("PC2 says to your desktop>> <i>lunch</i>?")});
    }

    void desktopMessageWithoutANotificationService()
    {
        auto panel = makePanel();
        sendToPanel("PC2 says to your desktop>> <b>first</b>");
        sendToPanel("PC3 says to your desktop>> second");
        QTRY_COMPARE(entries(conversationBox(panel)).size(), 2);
        QList<QMessageBox *> popups;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                popups << box;
        }
        // One window on top, showing the latest message as plain text.
        QCOMPARE(popups.size(), 1);
        QCOMPARE(popups.first()->textFormat(), Qt::PlainText);
        QVERIFY(popups.first()->windowFlags() & Qt::WindowStaysOnTopHint);
        // Only the latest message shows, as plain text, so the markup of the first never counts.
        QCOMPARE(popups.first()->text(), QStringLiteral("Message from PC3:\n\nsecond"));
        // Closed and called again, it is the same window: no host stacks up windows on top.
        QMessageBox *first = popups.first();
        first->close();
        // Three more desktop messages after the window is closed; the one window must come back
        // showing the last.
        for (int i = 0; i < 3; ++i)
            sendToPanel("PC4 says to your desktop>> third " + QByteArray::number(i));
        QTRY_COMPARE(entries(conversationBox(panel)).size(), 5);
        popups.clear();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w))
                popups << box;
        }
        QCOMPARE(popups, QList<QMessageBox *>{first});
        QVERIFY(first->isVisible());
        QCOMPARE(first->text(), QStringLiteral("Message from PC4:\n\nthird 2"));
        first->close();
    }

    void overLongDatagramIsDroppedWithOneNotePerSender()
    {
        auto panel = makePanel();
        const QString note = QStringLiteral("A message from 127.0.0.1 was longer than 2048 bytes and was dropped.");
        const QByteArray head("PC2 says>> ");
        sendToPanel(head + QByteArray(65000 - head.size(), 'x'));
        sendToPanel(head + QByteArray(2049 - head.size(), 'y'));
        sendToPanel(head + QByteArray(2048 - head.size(), 'z')); // the limit itself arrives
        QTRY_COMPARE(entries(conversationBox(panel)).size(), 2);
        QCOMPARE(entries(conversationBox(panel)).first(), note);
        QCOMPARE(entries(conversationBox(panel)).last(),
            QString::fromLatin1(head + QByteArray(2048 - head.size(), 'z')));
        // A second over-long datagram from the same sender adds no second note; only "short" makes
        // the count 3.
        sendToPanel(head + QByteArray(3000, 'w'));
        sendToPanel("PC2 says>> short");
        QTRY_COMPARE(entries(conversationBox(panel)).size(), 3);
        QCOMPARE(entries(conversationBox(panel)).last(), QStringLiteral("PC2 says>> short"));
    }

    void conversationKeepsTheLatestFiveThousandEntries()
    {
        auto panel = makePanel();
        int arrived = 0;
        connect(panel.get(), &MessengerPanel::entriesAdded, this, [&](int n) { arrived += n; });
        // In bursts the socket buffer holds, each waited for.
        for (int burst = 0; burst < 12; ++burst) {
            for (int i = burst * 500; i < (burst + 1) * 500; ++i)
                sendToPanel("PC2 says>> " + QByteArray::number(i));
            // Each burst is waited for before the next, up to 20 seconds.
            QTRY_COMPARE_WITH_TIMEOUT(arrived, (burst + 1) * 500, 20000);
        }
        const QStringList shown = entries(conversationBox(panel));
        QCOMPARE(shown.size(), 5000);
        QCOMPARE(shown.first(), QStringLiteral("PC2 says>> 1000"));
        QCOMPARE(shown.last(), QStringLiteral("PC2 says>> 5999"));
    }

    // A flood of long datagrams: entries come at a bounded rate, in order; what exceeds it
    // is dropped and counted in one line at the end.
    void aFloodIsShownAtABoundedRateAndTheRestCounted()
    {
        auto panel = makePanel();
        const QByteArray head("PC2 says>> ");
        const int total = 3000;
        for (int i = 0; i < total; ++i) {
            // Each datagram is the head, its number, a space and x padding, 2000 bytes in all.
            QByteArray d = head + QByteArray::number(i) + ' ';
            d += QByteArray(2000 - d.size(), 'x');
            sendToPanel(d);
            if (i % 100 == 99)
                QTest::qWait(5); // the socket's buffer is emptied between bursts
        }
        const QString said = QStringLiteral("arrived faster than they can be shown and were dropped.");
        QTRY_VERIFY_WITH_TIMEOUT(entries(conversationBox(panel)).join('\n').contains(said), 60000);
        // Gives any later line time to appear before the count is checked.
        QTest::qWait(300);
        const QStringList shown = entries(conversationBox(panel));
        QCOMPARE(shown.filter(said).size(), 1);
        QVERIFY2(shown.last().endsWith(said), qPrintable(shown.last().left(80)));
        // The note starts with the number dropped, e.g. "2400 ...".
        const int dropped = shown.last().section(' ', 0, 0).toInt();
        QVERIFY2(dropped > 0, qPrintable(shown.last()));
        // Entries shown, without the note, plus those counted as dropped cannot exceed what was
        // sent.
        QVERIFY(shown.size() - 1 + dropped <= total);
        int last = -1;
        for (int i = 0; i + 1 < shown.size(); ++i) {
            // For "PC2 says>> 17 xxx" the third space-separated field is "17".
            const int n = shown[i].section(' ', 2, 2).toInt();
            QVERIFY(n > last); // in the order sent
            last = n;
        }
        // Quiet again: the next message shows at once, and alone.
        sendToPanel("PC2 says>> after");
        QTRY_COMPARE(entries(conversationBox(panel)).last(), QStringLiteral("PC2 says>> after"));
        QCOMPARE(entries(conversationBox(panel)).filter(said).size(), 1);
    }

    void deleteWithATypedAddressRemovesNobody()
    {
        const QString file = folder->file(QStringLiteral("data/friend.dat"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("PC1\r\nPC2\r\nPC3\r\n");
        }
        auto panel = makePanel(); // makes the box show a typed address
        // PC3 is chosen, then an address typed over it, so the box names nobody in the list and
        // the list has no current row.
        friendBox(panel)->setCurrentIndex(2);
        friendBox(panel)->setEditText(QStringLiteral("192.168.1.50"));
        QCOMPARE(friendList(panel)->currentRow(), -1);
        QTest::mouseClick(button(panel, "DeleteButton"), Qt::LeftButton);
        QCOMPARE(items(friendList(panel)), (QStringList{"PC1", "PC2", "PC3"}));
        QCOMPARE(items(friendBox(panel)), (QStringList{"PC1", "PC2", "PC3"}));
        QCOMPARE(readFile(file), QByteArray("PC1\r\nPC2\r\nPC3\r\n"));
        // The friend the box shows is the one removed.
        friendBox(panel)->setCurrentIndex(1);
        QTest::mouseClick(button(panel, "DeleteButton"), Qt::LeftButton);
        QCOMPARE(items(friendList(panel)), (QStringList{"PC1", "PC3"}));
        QCOMPARE(readFile(file), QByteArray("PC1\r\nPC3\r\n"));
    }

    void friendListFile()
    {
        const QString file = folder->file(QStringLiteral("data/friend.dat"));
        {
            auto panel = makePanel();
            QCOMPARE(friendList(panel)->count(), 0);
            // The first "Add friend" creates the file.
            for (const QString &name : {QStringLiteral("PC1"), QStringLiteral("10.0.0.2"), QStringLiteral("PC3")}) {
                // Button1 accepts the dialog, empties the name field and adds the name to the
                // list, the box and the file.
                AddFriendDialog dialog(panel.get());
                QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                    QStringLiteral("Computer Name or IP"));
                auto *nameEdit = dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"));
                nameEdit->setText(name);
                QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
                QCOMPARE(dialog.result(), int(QDialog::Accepted));
                QCOMPARE(nameEdit->text(), QString());
                if (name == QStringLiteral("PC1"))
                    QCOMPARE(readFile(file), QByteArray("PC1\r\n"));
            }
            QCOMPARE(readFile(file), QByteArray("PC1\r\n10.0.0.2\r\nPC3\r\n"));
            QCOMPARE(items(friendList(panel)), (QStringList{"PC1", "10.0.0.2", "PC3"}));
            QCOMPARE(items(friendBox(panel)), (QStringList{"PC1", "10.0.0.2", "PC3"}));
            // Cancel adds nothing.
            AddFriendDialog cancelled(panel.get());
            cancelled.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("nobody"));
            // Button2 closes the dialog without adding.
            QTest::mouseClick(cancelled.findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
            QCOMPARE(friendList(panel)->count(), 3);
            // A click in the list picks the same friend in the box; "Delete" removes it.
            friendList(panel)->setCurrentRow(1);
            QCOMPARE(friendBox(panel)->currentText(), QStringLiteral("10.0.0.2"));
            // Clicking the already chosen friend picks it in the box again.
            friendBox(panel)->setCurrentIndex(0);
            const QRect row1 = friendList(panel)->visualItemRect(friendList(panel)->item(1));
            QTest::mouseClick(friendList(panel)->viewport(), Qt::LeftButton, {}, row1.center());
            QCOMPARE(friendBox(panel)->currentText(), QStringLiteral("10.0.0.2"));
            QTest::mouseClick(button(panel, "DeleteButton"), Qt::LeftButton);
            QCOMPARE(readFile(file), QByteArray("PC1\r\nPC3\r\n"));
            QCOMPARE(items(friendBox(panel)), (QStringList{"PC1", "PC3"}));
        }
        // After a restart: the remaining friends in their order, the first one chosen.
        auto panel = makePanel();
        QCOMPARE(items(friendList(panel)), (QStringList{"PC1", "PC3"}));
        QCOMPARE(items(friendBox(panel)), (QStringList{"PC1", "PC3"}));
        // The new panel is made before reset deletes the old one, which still holds panelPort, so
        // it needs another free port; without makePanel's typed address the box shows its first
        // friend.
        panel.reset(new MessengerPanel(nullptr, qmtest::freeUdpPort()));
        QCOMPARE(friendBox(panel)->currentText(), QStringLiteral("PC1"));
        // With only the box's choice, "Delete" removes that friend from both lists.
        friendBox(panel)->setCurrentIndex(1);
        // The list has no chosen row; the box's choice, PC3, is what gets deleted.
        panel->deleteFriend();
        QCOMPARE(items(friendList(panel)), QStringList{"PC1"});
        QCOMPARE(readFile(file), QByteArray("PC1\r\n"));
        QVERIFY(ui->ui.errors.isEmpty());
    }

    void deleteWithoutAFileChangesOnlyTheLists()
    {
        auto panel = makePanel();
        // Adds to the lists only; friend.dat is never created here.
        panel->addFriendEntry(QStringLiteral("PC1"));
        friendList(panel)->setCurrentRow(0);
        panel->deleteFriend();
        QCOMPARE(friendList(panel)->count(), 0);
        QCOMPARE(friendBox(panel)->count(), 0);
        QVERIFY(!QFile::exists(folder->file(QStringLiteral("data/friend.dat"))));
    }

    void addFriendButtonOpensTheDialog()
    {
        auto panel = makePanel();
        // addFriend blocks in the dialog's own event loop, so the dialog is filled and accepted
        // from a timer that fires inside it.
        QTimer::singleShot(0, this, [] {
            auto *dialog = qobject_cast<AddFriendDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("PC9"));
            dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        });
        panel->addFriend();
        QCOMPARE(items(friendList(panel)), QStringList{"PC9"});
    }

    void portInUse()
    {
        QUdpSocket other;
        // Binding the panel's port first leaves the panel unable to receive.
        QVERIFY(other.bind(QHostAddress::Any, panelPort));
        auto panel = makePanel();
        QVERIFY(!panel->endpoint()->isReceiving());
        QVERIFY(receiveLabel(panel)->isVisibleTo(panel.get()));
        QVERIFY(receiveLabel(panel)->text().contains(QStringLiteral("cannot be received")));
        inputBox(panel)->setPlainText(QStringLiteral("still here"));
        panel->send();
        // Sending does not depend on receiving: the datagram still arrives and the entry is still
        // shown.
        QCOMPARE(nextAtPeer(), (panel->computerName() + QStringLiteral(" says>> still here")).toUtf8());
        QCOMPARE(entries(conversationBox(panel)), QStringList{QStringLiteral("I say>> still here")});
    }
};

// A full QApplication is needed here, since the panel's widgets are shown and clicked.
QTEST_MAIN(TestMessengerPanel)
#include "test_messenger_panel.moc"
