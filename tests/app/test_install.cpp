// An installation made by `cmake --install` into a temporary prefix: the files in their
// places, a first start that makes the user's folder under XDG_DATA_HOME from the shipped
// schema, and data kept across two starts.
#include "database.h"
#include "testsupport.h"
#include "webmodule.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QtTest>
#include <unistd.h>

class InstallTest : public QObject {
    Q_OBJECT

    QTemporaryDir prefix_, dataHome_;

    QProcessEnvironment environment()
    {
        QProcessEnvironment env = qmtest::programEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome_.path());
        return env;
    }

    // Starts the installed program from another folder, waits for its window, ends it.
    void startAndStop()
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setWorkingDirectory(QDir::tempPath());
        p.start(QDir(prefix_.path()).filePath(QStringLiteral("bin/quillmate")), {});
        const bool ready = qmtest::waitForLine(p, "ready");
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(ready, err.constData());
        QVERIFY2(!err.contains("error:"), err.constData());
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
    }

private Q_SLOTS:
    // The engine aborts the whole process as root unless its sandbox is off: the module is
    // refused with the way out before that can happen.
    void webModuleRefusedToRootWithoutTheSandboxSwitch()
    {
        if (::geteuid() != 0)
            QSKIP("only root is refused");
        const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        QString error;
        QVERIFY(!qm::resolveWebModule("quillmate_create_browser", &error));
        QVERIFY2(error.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1")), qPrintable(error));
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        error.clear();
        qm::resolveWebModule("quillmate_create_browser", &error);
        QVERIFY2(!error.contains(QStringLiteral("root")), qPrintable(error));
        if (saved.isNull())
            qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        else
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
    }
    void installs()
    {
        QProcess install;
        install.start(QStringLiteral("cmake"),
            {QStringLiteral("--install"), QStringLiteral(QM_BUILD_DIR), QStringLiteral("--prefix"), prefix_.path()});
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
        const QDir p(prefix_.path());
        for (const char *file : {"bin/quillmate", "share/quillmate/schema.sql", "share/quillmate/icon/PEN01.cur",
                 "share/quillmate/pic", "share/quillmate/app", "libexec/quillmate",
                 "share/applications/quillmate.desktop", "share/metainfo/app.quillmate.Quillmate.metainfo.xml",
                 "share/icons/hicolor/scalable/apps/quillmate.svg", "share/icons/hicolor/48x48/apps/quillmate.png",
                 "share/icons/hicolor/256x256/apps/quillmate.png"})
            QVERIFY2(QFileInfo::exists(p.filePath(QLatin1String(file))), file);
        QVERIFY(!QFileInfo::exists(p.filePath(QStringLiteral("bin/data"))));
        // The browser module sits where the installed program looks for it, and loads.
        QLibrary browser(p.filePath(QStringLiteral(QM_INSTALL_LIBDIR "/quillmate/libquillmate-browser.so")));
        QVERIFY2(browser.resolve("quillmate_create_browser"), qPrintable(browser.errorString()));
        QVERIFY2(browser.resolve("quillmate_create_mail_view"), qPrintable(browser.errorString()));
    }

    void firstStartMakesTheUserFolderAndDataStays()
    {
        startAndStop();
        const QString folder = QDir(dataHome_.path()).filePath(QStringLiteral("quillmate"));
        const QString db = QDir(folder).filePath(QStringLiteral("orgdb.db"));
        QVERIFY(QFileInfo::exists(db));
        QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("mailbox"))).isDir());
        QCOMPARE(QFile::permissions(folder) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        {
            qm::Database d;
            d.open(db);
            d.exec(QStringLiteral("insert into plan (NAME) values ('kept')"));
        }
        startAndStop();
        qm::Database d;
        d.open(db);
        QCOMPARE(d.scalar(QStringLiteral("select name from plan")).toString(), QStringLiteral("kept"));
    }
};

QTEST_MAIN(InstallTest)
#include "test_install.moc"
