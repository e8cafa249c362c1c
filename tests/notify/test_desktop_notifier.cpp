// Desktop notices as a notification service receives them: a fake service on the private
// session bus of the test (dbus-run-session) records every call.
#include "alertwindow.h"
#include "clock.h"
#include "countdownwindow.h"
#include "datamodule.h"
#include "datetexts.h"
#include "desktopnotifier.h"
#include "reminders.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace qm;

namespace {

// The bus name and object path of the desktop notification service. The fake claims the name and
// exports itself at the path, so calls to the standard service reach it.
const QString kName = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// A notification service that keeps what it is sent, on a bus connection of its own.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One recorded Notify call, holding the arguments the tests check. The expiry timeout argument
    // is not kept.
    struct Call {
        QString app, icon, summary, body;
        uint replaces = 0;
        QStringList actions;
        QVariantMap hints;
    };
    // Grows in arrival order. Tests index it in the order of their notify calls and poll its size
    // with QTRY_COMPARE, because delivery is asynchronous.
    QList<Call> calls;
    // Returned by GetCapabilities. body-markup is absent by default, so a test adds it to make the
    // notifier escape text.
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("actions")};
    // When set, Notify accepts the call but never replies and records nothing.
    bool hung = false;

    // Uses its own connection, named fake, apart from the session connection that initTestCase
    // checks. ExportAllSlots makes the public slots callable as methods of the interface named in
    // Q_CLASSINFO. The well-known name is claimed later, in start.
    FakeNotifications() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake")))
    {
        bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots);
    }
    ~FakeNotifications() override { stop(); }
    // Kept apart from construction so a test can set capabilities first. Fails if the connection
    // failed or the name is already owned.
    bool start() { return bus_.isConnected() && bus_.registerService(kName); }
    // Releasing the name on destruction lets the next test start another fake under the same name.
    void stop() { bus_.unregisterService(kName); }
    // Emits ActionInvoked with the given id and the action key default, as a service does when a
    // notice is clicked. The notifier must match the id to one of its own notices.
    void click(uint id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kName, QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("default");
        bus_.send(signal);
    }

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    // Parameters follow the D-Bus Notify method, and the unnamed int is the ignored expiry
    // timeout. QtDBus fills the trailing QDBusMessage, which is not part of the signature and lets
    // the slot defer its reply.
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
        const QStringList &actions, const QVariantMap &hints, int, const QDBusMessage &message)
    {
        if (hung) {
            // With a delayed reply the returned value is discarded, so the caller waits until its
            // own timeout.
            message.setDelayedReply(true); // and never answered
            return 0;
        }
        calls << Call{app, icon, summary, body, replaces, actions, hints};
        // Ids start at 101 for a new notice (size 1 + 100) and then 102; a replacing call gets
        // back the id it replaces. For example, the third call replacing 101 returns 101.
        return replaces ? replaces : uint(calls.size() + 100);
    }

private:
    QDBusConnection bus_;
};

// A PowerOff whose powerOff does nothing, so Reminders can be built in a test.
class NoPowerOff : public PowerOff {
public:
    void powerOff() override { }
};

} // namespace

class TestDesktopNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every test needs the private session bus, so this fails once, with the way to run, instead
    // of in each test.
    void initTestCase() { QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session"); }

    void noticeCarriesNameIconAndUrgency()
    {
        FakeNotifications fake;
        // The fake must own the name before notify, or the call finds no service.
        QVERIFY(fake.start());
        DesktopNotifier notifier;
        notifier.notify(QStringLiteral("alert"), QStringLiteral("Alert"), QStringLiteral("Pay the rent"));
        notifier.notify(QStringLiteral("power-off"), QStringLiteral("alert of halt"),
            QStringLiteral("The computer halts in 10 seconds"), DesktopNotifier::Urgency::Critical);
        // Delivery goes through the event loop, so the count is polled until both notices have
        // arrived, in order.
        QTRY_COMPARE(fake.calls.size(), 2);
        const auto &alert = fake.calls.at(0);
        QCOMPARE(alert.app, QStringLiteral("Quillmate"));
        QCOMPARE(alert.icon, QStringLiteral("quillmate"));
        QCOMPARE(alert.summary, QStringLiteral("Alert"));
        QCOMPARE(alert.body, QStringLiteral("Pay the rent"));
        // In the notification specification urgency 1 is normal, used here when no urgency is
        // passed, and 2 is critical.
        QCOMPARE(alert.hints.value(QStringLiteral("urgency")).toInt(), 1);
        // The default action is what lets a click on the notice come back as ActionInvoked with
        // the key default.
        QVERIFY(alert.actions.contains(QStringLiteral("default")));
        QCOMPARE(fake.calls.at(1).hints.value(QStringLiteral("urgency")).toInt(), 2);
        // Replacement is per kind, and no earlier power-off notice exists, so nothing is replaced.
        QCOMPARE(fake.calls.at(1).replaces, 0u);

        // A newer notice of a kind replaces the one before it; a click brings us forward.
        notifier.notify(QStringLiteral("alert"), QStringLiteral("Alert"), QStringLiteral("Call Bob"));
        QTRY_COMPARE(fake.calls.size(), 3);
        // The first alert got id 101 from the fake (1 + 100), so the newer alert asks to replace
        // 101.
        QCOMPARE(fake.calls.at(2).replaces, 101u);
        // The spy is set before the click so the signal cannot be missed.
        QSignalSpy activated(&notifier, &DesktopNotifier::activated);
        fake.click(101);
        QVERIFY(activated.wait(5000));
        fake.click(999); // not ours
        // An id the notifier never received must not emit activated. 300 ms bounds the wait for a
        // signal that should not come.
        QVERIFY(!activated.wait(300));
    }

    void markupIsEscapedWhereTheServiceReadsIt()
    {
        FakeNotifications fake;
        // Set before start, so the notifier sees markup support when it asks.
        fake.capabilities << QStringLiteral("body-markup");
        QVERIFY(fake.start());
        DesktopNotifier notifier;
        notifier.notify(QStringLiteral("lan"), QStringLiteral("Message from <b>PC2</b>"),
            QStringLiteral("<i>lunch</i> & tea"));
        QTRY_COMPARE(fake.calls.size(), 1);
        // Angle brackets and ampersands become entity references, so tags show as text: <b>
        // becomes &lt;b&gt; and & becomes &amp;.
        QCOMPARE(fake.calls.first().summary, QStringLiteral("Message from &lt;b&gt;PC2&lt;/b&gt;"));
        QCOMPARE(fake.calls.first().body, QStringLiteral("&lt;i&gt;lunch&lt;/i&gt; &amp; tea"));
    }

    void missingOrHungServiceHoldsNothingUp()
    {
        // No fake runs yet, so nobody owns the service name.
        DesktopNotifier notifier;
        QSignalSpy missed(&notifier, &DesktopNotifier::notDelivered);
        notifier.notify(QStringLiteral("lan"), QStringLiteral("Message from PC2"), QStringLiteral("hi"));
        // The failure may be signalled inside notify or later from the finished call. Either
        // passes, with the timeout plus 2 s of slack.
        QVERIFY(missed.count() == 1 || missed.wait(DesktopNotifier::kCallTimeoutMs + 2000));
        // The third argument of notDelivered (index 2) carries the body text, so it can be shown
        // another way.
        QCOMPARE(missed.first().at(2).toString(), QStringLiteral("hi"));

        FakeNotifications fake;
        QVERIFY(fake.start());
        fake.hung = true;
        missed.clear();
        bool eventLoopRan = false;
        // A zero-delay timer fires only when the event loop turns. It proves the loop kept running
        // while the hung call was outstanding.
        QTimer::singleShot(0, this, [&] { eventLoopRan = true; });
        notifier.notify(QStringLiteral("lan"), QStringLiteral("Message from PC3"), QStringLiteral("there?"));
        QVERIFY(missed.isEmpty()); // the call did not wait for the answer
        // A hung call ends only by timing out after kCallTimeoutMs, with 5 s of slack.
        QVERIFY(missed.wait(DesktopNotifier::kCallTimeoutMs + 5000));
        QVERIFY(eventLoopRan);
        QCOMPARE(missed.first().at(2).toString(), QStringLiteral("there?"));
    }

    // The alert window and the countdown also reach the desktop, beside their windows.
    void dueAlertSendsOneNotification()
    {
        FakeNotifications fake;
        QVERIFY(fake.start());
        // The US English locale and the fixed clock make the due time and the alert text
        // deterministic: 9:00 AM on 10 May 2024.
        DateTexts::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        Clock::fix(QDateTime(QDate(2024, 5, 10), QTime(9, 0, 0)));
        // Declared before data, so these are destroyed after it.
        qmtest::TempProgramFolder folder;
        qmtest::ScopedUi ui;
        DataModule data;
        NoPowerOff powerOff;
        auto window = std::make_unique<QWidget>();
        auto *reminders = new Reminders(
            &data, [] { return true; }, [] {}, window.get(), &powerOff);
        // One row due at exactly the fixed time, written as month/day/year text with a 12-hour
        // clock.
        data.database.exec(QStringLiteral("insert into awake values ('5/10/2024', '9:00:00 AM', 'Call Bob')"));
        reminders->tick();
        QVERIFY(reminders->alertWindow()->isVisible()); // the window stays
        QTRY_COMPARE(fake.calls.size(), 1);
        QCOMPARE(fake.calls.first().summary, QStringLiteral("Alert"));
        // The body is the time without seconds, two spaces, then the reminder text.
        QCOMPARE(fake.calls.first().body, QStringLiteral("9:00 AM  Call Bob")); // as the window names it
        Clock::fix(QDateTime(QDate(2024, 5, 10), QTime(9, 0, 1)));
        reminders->tick(); // nothing new is due
        // Gives any stray call 300 ms to arrive before the count is checked.
        QTest::qWait(300);
        QCOMPARE(fake.calls.size(), 1);

        CountdownWindow countdown([] {});
        countdown.show();
        // Showing the countdown is enough to send the halt notice.
        QTRY_COMPARE(fake.calls.size(), 2);
        QCOMPARE(fake.calls.at(1).summary, QStringLiteral("alert of halt"));
        QCOMPARE(fake.calls.at(1).body, QStringLiteral("The computer halts in 10 seconds"));
        QCOMPARE(fake.calls.at(1).hints.value(QStringLiteral("urgency")).toInt(), 2);
        countdown.reject();
        window.reset();
        // Undoes the Clock::fix and the locale set at the start of this test.
        Clock::set({});
        DateTexts::resetLocale();
    }
};

QTEST_MAIN(TestDesktopNotifier)
#include "test_desktop_notifier.moc"
