// Account passwords in a real desktop secret store: gnome-keyring on a private session bus
// (started by with_keyring.sh), reached through QtKeychain as the program reaches it.
#include "database.h"
#include "datamodule.h"
#include "freshdata.h"
#include "mailaccountdialog.h"
#include "mailstore.h"
#include "secretstore.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace qm;
using namespace qmtest;

class SecretKeyringTest : public QObject, qmtest::FreshData {
    Q_OBJECT

    int count(const QString &sql) { return data->database.scalar(sql).toInt(); }
    // What a later run of the program finds: a store of its own, nothing held in memory.
    static QString readAsANewRun(const QString &key)
    {
        KeychainSecretStore later;
        const QString secret = later.read(key);
        return later.available() ? secret : QStringLiteral("(no store)");
    }

private Q_SLOTS:
    void init()
    {
        SecretStore::install(nullptr); // the desktop's own store
        openFreshData();
    }
    void cleanup() { closeFreshData(); }

    void savedAccountKeepsItsPasswordInTheStore()
    {
        {
            MailAccountDialog dialog(data.get());
            dialog.show();
            auto edit = [&](const char *name) { return dialog.findChild<QLineEdit *>(QString::fromLatin1(name)); };
            dialog.findChild<QPushButton *>(QStringLiteral("newButton"))->click();
            QTest::keyClicks(edit("userEdit"), QStringLiteral("kim@example.org"));
            QTest::keyClicks(edit("passwordEdit"), QStringLiteral("s3cret"));
            QTest::keyClicks(edit("popEdit"), QStringLiteral("127.0.0.1:1110"));
            QTest::keyClicks(edit("smtpEdit"), QStringLiteral("127.0.0.1"));
            dialog.findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        }
        QCOMPARE(ui->ui.messages, QStringList()); // no word of a missing store
        QCOMPARE(count(QStringLiteral("select count(*) from account")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from account where coalesce(\"password\", '') <> ''")), 0);
        const QString key = accountSecretKey(QStringLiteral("kim@example.org"), QStringLiteral("127.0.0.1:1110"));
        QCOMPARE(readAsANewRun(key), QStringLiteral("s3cret"));

        // A later start on the same database shows the password from the store.
        KeychainSecretStore later;
        SecretStore::install(&later);
        MailAccountDialog dialog(&reopenData());
        dialog.show();
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("passwordEdit"))->text(), QStringLiteral("s3cret"));
        SecretStore::install(nullptr);
    }

    void restoredPasswordsMoveIntoTheStore()
    {
        // A restored older copy keeps its passwords in the table.
        data->database.exec(
            QStringLiteral("insert into account (\"user\", \"password\", pop, smtp) values "
                           "('ann', 'pa', '127.0.0.1', 's'), ('bob', 'pb', '127.0.0.1:995', 's')"));
        moveAccountPasswordsToStore(data.get());
        // Nothing waits for the store: each column empties once the store has its password.
        QTRY_COMPARE(count(QStringLiteral("select count(*) from account where coalesce(\"password\", '') <> ''")), 0);
        QCOMPARE(ui->ui.messages, QStringList());
        QCOMPARE(readAsANewRun(accountSecretKey(QStringLiteral("ann"), QStringLiteral("127.0.0.1"))),
            QStringLiteral("pa"));
        QCOMPARE(readAsANewRun(accountSecretKey(QStringLiteral("bob"), QStringLiteral("127.0.0.1:995"))),
            QStringLiteral("pb"));
    }
};

QTEST_MAIN(SecretKeyringTest)
#include "test_secret_keyring.moc"
