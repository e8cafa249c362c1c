// The real program on a real X display: its tray menu as a StatusNotifierItem tray sees
// it (a watcher of our own on a private session bus), and minimising into an XEmbed tray
// (trayer under openbox) that leaves nothing on the screen.
#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// The X map state of a window ("IsViewable", "IsUnMapped", "IsUnviewable").
QString mapState(const QString &window)
{
    // Runs xwininfo on the window id and takes the text after the "Map State:" label, which is 10
    // characters long, so "Map State: IsViewable" gives "IsViewable".
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    p.waitForFinished(5000);
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (line.trimmed().startsWith("Map State:"))
            return QString::fromLatin1(line.trimmed().mid(10).trimmed());
    // An empty result comes back when xwininfo fails, times out or prints no such line; callers
    // only compare against "IsViewable", so empty counts as not viewable.
    return {};
}

// True only if the program finishes within 5 seconds with exit code 0; a program that never starts
// also fails the wait, and its output is still copied to out when asked.
bool succeeds(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool ok = p.waitForFinished(5000) && p.exitCode() == 0;
    if (out)
        *out = p.readAllStandardOutput();
    return ok;
}

// The items of a dbusmenu layout by label, with their ids.
void collectLabels(const QDBusArgument &arg, QList<QPair<QString, int>> &items)
{
    // Each layout node is a structure of id, property map and an array of children, each child a
    // variant holding another such structure; the walk is depth-first in pre-order, so labels come
    // out in menu order.
    int id = 0;
    QVariantMap props;
    arg.beginStructure();
    arg >> id >> props;
    // Nodes without a label, such as the root, add nothing, but their children are still visited.
    if (props.contains(QStringLiteral("label")))
        items << qMakePair(props.value(QStringLiteral("label")).toString(), id);
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        collectLabels(child.variant().value<QDBusArgument>(), items);
    }
    arg.endArray();
    arg.endStructure();
}

} // namespace

class TrayTest : public QObject {
    Q_OBJECT

    QProcessEnvironment environment() { return qmtest::programEnvironment(QStringLiteral("xcb")); }

    // Owned by the test object; cleanup stops and deletes them after each test function, so
    // nothing outlives the test that started it.
    QList<QProcess *> background_;

    // Does not wait for the start; callers wait for the process's own output instead.
    QProcess *startInBackground(const QString &program, const QStringList &args,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        auto *p = new QProcess(this);
        p->setProcessEnvironment(env);
        p->start(program, args);
        background_ << p;
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (run under xvfb-run)");
    }

    void cleanup()
    {
        // A polite terminate first, then a kill if it has not ended in 5 seconds; the list is
        // cleared so a later cleanup never touches a deleted process.
        for (QProcess *p : std::as_const(background_)) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            delete p;
        }
        background_.clear();
    }

    void menuIsOfferedToStatusNotifierTrays()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a private session bus (run under dbus-run-session)");
        QProcess *watcher = startInBackground(QStringLiteral(QM_SNI_WATCHER), {});
        QVERIFY(qmtest::waitForLine(*watcher, "ready"));

        qmtest::TempProgramFolder folder;
        QProcess *program
            = startInBackground(qmtest::copyProgramInto(folder, QStringLiteral(QM_EXECUTABLE)), {}, environment());
        QVERIFY(qmtest::waitForLine(*program, "ready"));
        QByteArray line;
        // The watcher announces each item as "registered " followed by its bus name; mid(11) drops
        // that 11-character prefix.
        QVERIFY(qmtest::waitForLine(*watcher, "registered ", 15000, &line));
        const QString item = QString::fromUtf8(line.mid(11));

        QDBusConnection bus = QDBusConnection::sessionBus();
        // The Menu property arrives as a variant wrapping an object path, which is unpacked below.
        QDBusMessage get = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
        const QDBusMessage menuReply = bus.call(get);
        QCOMPARE(menuReply.type(), QDBusMessage::ReplyMessage);
        const QString menuPath
            = qvariant_cast<QDBusObjectPath>(menuReply.arguments().at(0).value<QDBusVariant>().variant()).path();
        QVERIFY2(menuPath != QLatin1String("/NO_DBUSMENU"), qPrintable(menuPath));

        QDBusMessage layout = QDBusMessage::createMethodCall(item, menuPath, QStringLiteral("com.canonical.dbusmenu"),
            QStringLiteral("GetLayout"));
        // Root id 0, depth -1 for every level and an empty property list for all properties; the
        // reply carries a revision first and the layout second, hence at(1).
        layout << 0 << -1 << QStringList();
        const QDBusMessage layoutReply = bus.call(layout);
        QCOMPARE(layoutReply.type(), QDBusMessage::ReplyMessage);
        QList<QPair<QString, int>> items;
        collectLabels(layoutReply.arguments().at(1).value<QDBusArgument>(), items);
        QStringList labels;
        for (const auto &i : std::as_const(items))
            labels << i.first;
        // The order is checked too, so a reordered menu fails here.
        QCOMPARE(labels,
            (QStringList{"Play Music", "Stop Music", "Hide or View Window", "Hide or View Menu",
                "Start Quillmate when I log in", "Exit"}));

        // The tray clicks "Exit": the program ends through its close.
        QDBusMessage click = QDBusMessage::createMethodCall(item, menuPath, QStringLiteral("com.canonical.dbusmenu"),
            QStringLiteral("Event"));
        // "Exit" is the last label collected, as the comparison above proves, so its id is taken
        // from items.last().
        click << items.last().second << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        bus.call(click);
        // Exit code 0 shows the program ended through its normal close rather than being killed.
        QVERIFY(program->waitForFinished(10000));
        QCOMPARE(program->exitCode(), 0);
    }

    void minimisingIntoTheTrayLeavesNothingOnScreen()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
            QSKIP("needs openbox and trayer");
        startInBackground(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // The window manager sets this root property once it runs, so trayer starts only after
        // openbox is up.
        QTRY_VERIFY_WITH_TIMEOUT(succeeds(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}), 10000);
        startInBackground(QStringLiteral("trayer"), {"--edge", "top", "--align", "right", "--height", "24"});
        QTRY_VERIFY_WITH_TIMEOUT(succeeds(QStringLiteral("xdotool"), {"search", "--class", "trayer"}), 10000);

        qmtest::TempProgramFolder folder;
        const QString exe = qmtest::copyProgramInto(folder, QStringLiteral(QM_EXECUTABLE));
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent")); // XEmbed only
        QProcess *program = startInBackground(exe, {}, env);
        QVERIFY(qmtest::waitForLine(*program, "ready"));
        QByteArray found;
        // --onlyvisible with an anchored title picks only the shown main window; its id is the
        // first line of xdotool's output.
        QTRY_VERIFY_WITH_TIMEOUT(
            succeeds(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^My Office$"}, &found), 10000);
        const QString window = QString::fromLatin1(found.split('\n').first().trimmed());
        QTRY_COMPARE_WITH_TIMEOUT(mapState(window), QStringLiteral("IsViewable"), 5000);

        QVERIFY(succeeds(QStringLiteral("xdotool"), {"windowminimize", window}));
        // After minimising, either unmapped or unviewable is accepted.
        QTRY_VERIFY_WITH_TIMEOUT(mapState(window) != QLatin1String("IsViewable"), 5000);
        QTest::qWait(1500); // nothing comes back on its own
        QVERIFY2(mapState(window) != QLatin1String("IsViewable"), "a frame was left on the screen");

        // A second start brings it back, painted and live.
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(exe, {});
        // The second copy only signals the first and ends; the first then prints "shown" and maps
        // its window again.
        QVERIFY(second.waitForFinished(15000));
        QVERIFY(qmtest::waitForLine(*program, "shown"));
        QTRY_COMPARE_WITH_TIMEOUT(mapState(window), QStringLiteral("IsViewable"), 5000);
    }
};

QTEST_GUILESS_MAIN(TrayTest)
#include "test_tray.moc"
