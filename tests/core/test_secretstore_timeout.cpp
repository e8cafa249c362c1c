// The desktop's secret store when it does not answer (a prompt it cannot show): every job
// ends at the time limit, the caller hears why, and the abandoned job is deleted once it
// finishes. The silent store is a real D-Bus service on a session bus of the test's own,
// which starts no services, so no desktop store is ever activated behind its back.
#include "error.h"
#include "secretstore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace qm;

namespace {

// Owns org.freedesktop.secrets and swallows every call. When it leaves the bus, the bus
// answers the calls still waiting with an error, as it does for a store that has gone.
class SilentSecretService : public QDBusVirtualObject {
public:
    SilentSecretService() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kName))
    {
        QVERIFY2(bus_.isConnected(), "the test's session bus is not there");
        QVERIFY(bus_.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath));
        QVERIFY(bus_.registerService(QStringLiteral("org.freedesktop.secrets")));
    }
    ~SilentSecretService() override { leave(); }
    void leave()
    {
        if (!bus_.isConnected())
            return;
        bus_.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(kName);
        bus_ = QDBusConnection(QString());
    }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override
    {
        ++calls;
        return true; // taken, never answered
    }
    QString introspect(const QString &) const override { return {}; }
    int calls = 0;

private:
    static inline const QString kName = QStringLiteral("silent-secrets");
    QDBusConnection bus_;
};

} // namespace

class SecretStoreTimeoutTest : public QObject {
    Q_OBJECT

    QStringList told;
    QTemporaryDir busDir;
    QProcess bus;

private Q_SLOTS:
    // A session bus without service folders: a name nobody owns is never started.
    void initTestCase()
    {
        QFile config(busDir.filePath(QStringLiteral("session.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:dir="
            + QFile::encodeName(busDir.path())
            + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
              "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
              "<allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        bus.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                QStringLiteral("--print-address")});
        QVERIFY2(bus.waitForStarted(), "dbus-daemon does not start");
        QTRY_VERIFY(bus.canReadLine());
        const QByteArray address = bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
    void cleanupTestCase()
    {
        bus.terminate();
        bus.waitForFinished();
    }
    void init()
    {
        told.clear();
        SecretStore::setNotice([this](const QString &text) { told << text; });
        KeychainSecretStore::setTimeLimit(300);
    }
    void cleanup()
    {
        SecretStore::setNotice({});
        KeychainSecretStore::setTimeLimit(10000);
    }

    void silentStoreEndsEachJobAtTheLimit()
    {
        SilentSecretService service;
        KeychainSecretStore store;
        const QString key = QStringLiteral("pop3/h/u");
        QVERIFY_THROWS_EXCEPTION(Error, store.read(key));
        QVERIFY(service.calls > 0); // the store was asked, and kept silent
        QCOMPARE(store.abandonedJobs(), 1);
        try {
            store.read(key);
            QFAIL("a store still silent answered");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("The password store did not answer."));
        }
        // While a job is out nothing more queues behind it; a password written meanwhile
        // is kept for the run.
        QVERIFY_THROWS_EXCEPTION(Error, store.write(key, QStringLiteral("pw")));
        QCOMPARE(store.abandonedJobs(), 1);
        QCOMPARE(store.read(key), QStringLiteral("pw"));
        QVERIFY(store.available()); // silent is not absent: the desktop store is asked again later

        // The store goes: the abandoned job finishes with an error and is deleted.
        service.leave();
        QTRY_COMPARE(store.abandonedJobs(), 0);
        QVERIFY(told.isEmpty()); // the caller told the user, not the store
    }

    void writeLaterNeverWaits()
    {
        SilentSecretService service;
        KeychainSecretStore store;
        int written = 0;
        store.writeLater(QStringLiteral("pop3/h/u"), QStringLiteral("pw"), [&written](bool) { ++written; });
        // Back at once: had it waited out the limit, the user would have been told by now.
        QVERIFY(told.isEmpty());
        QCOMPARE(written, 0);
        QTRY_COMPARE(told, QStringList{QStringLiteral("The password store did not answer.")});
        QCOMPARE(store.abandonedJobs(), 1);
        service.leave();
        QTRY_COMPARE(store.abandonedJobs(), 0);
        QCOMPARE(written, 0); // the store never took it: the caller keeps its copy
    }
};

QTEST_GUILESS_MAIN(SecretStoreTimeoutTest)
#include "test_secretstore_timeout.moc"
