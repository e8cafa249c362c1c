// The desktop's secret store when no desktop store can be reached: the passwords stay in
// memory for the run, and the user is told once, through the notice the window side sets.
#include "secretstore.h"

#include <QtTest>

using namespace qm;

class SecretStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // No session bus: no desktop store answers.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    }

    void unreachableStoreKeepsSecretsInMemoryAndTellsOnce()
    {
        QStringList told;
        SecretStore::setNotice([&told](const QString &text) { told << text; });
        KeychainSecretStore store;
        QVERIFY(!store.write(QStringLiteral("pop3/a/u"), QStringLiteral("one")));
        QVERIFY(!store.available());
        QVERIFY(!store.write(QStringLiteral("pop3/b/u"), QStringLiteral("two")));
        QCOMPARE(told, QStringList{KeychainSecretStore::unavailableMessage()});
        QCOMPARE(store.read(QStringLiteral("pop3/a/u")), QStringLiteral("one"));
        QCOMPARE(store.read(QStringLiteral("pop3/b/u")), QStringLiteral("two"));
        store.remove(QStringLiteral("pop3/a/u"));
        QCOMPARE(store.read(QStringLiteral("pop3/a/u")), QString());
        SecretStore::setNotice({});
    }
};

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "test_secretstore.moc"
