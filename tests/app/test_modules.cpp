// The parts the program loads on first use, as it loads them: this test links none of
// them in, and finds the build's modules beside its own executable, as the program does.
// A start maps none of their libraries; the first show of a panel loads its module, which
// works on the program's own data module; a module that is missing is named in a message.
#include "datamodule.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "recordquery.h"
#include "testsupport.h"
#include "ui.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace qm;

namespace {

// Whether a library whose file name holds the text is mapped into this process.
bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

QString moduleFile(const char *name) { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

} // namespace

class ModulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aStartMapsNoneOfTheModules()
    {
        qmtest::TempProgramFolder folder;
        DataModule data;
        MainWindow w;
        w.attachData(&data);
        w.show();
        for (const char *library :
            {"libquillmate-", "libQt6Multimedia", "libQt6PrintSupport", "libgmime", "libcurl", "libqt6keychain"})
            QVERIFY2(!mapped(library), library);
    }

    // A missing module is named in a message; the program goes on, and the panel comes
    // once the module is back.
    void aMissingModuleIsSaid()
    {
        qmtest::ShownMainWindow shown;
        MainWindow &w = shown.window;
        qmtest::ScopedUi &ui = shown.ui;
        const QString module = moduleFile("libquillmate-mail.so");
        QVERIFY(QFile::rename(module, module + ".away"));
        QTest::mouseClick(w.findChild<QPushButton *>("Button6"), Qt::LeftButton);
        QVERIFY(QFile::rename(module + ".away", module));
        QCOMPARE(ui.ui.errors.size(), 1);
        QVERIFY2(ui.ui.errors.first().startsWith(QStringLiteral("The e-mail panel cannot be opened: ")),
            qPrintable(ui.ui.errors.first()));
        QVERIFY2(ui.ui.errors.first().contains(QStringLiteral("libquillmate-mail.so")),
            qPrintable(ui.ui.errors.first()));
        QCOMPARE(w.currentPanel()->objectName(), QStringLiteral("Panel6"));
        QVERIFY(!w.currentPanel()->findChild<QAbstractItemView *>());

        QTest::mouseClick(w.findChild<QPushButton *>("Button6"), Qt::LeftButton);
        QCOMPARE(ui.ui.errors.size(), 1);
        QVERIFY(w.currentPanel()->findChild<QAbstractItemView *>(QStringLiteral("DBGrid10")));
    }

    // The mail and library panels come from their modules and list the program's own rows.
    void panelsFromModulesWorkOnTheProgramsData()
    {
        qmtest::ShownMainWindow shown([](DataModule &data) {
            data.database.exec(
                QStringLiteral("insert into mail (subject, \"from\", kind) values ('Hello', 'a@b', '0')"));
            data.database.exec(
                QStringLiteral("insert into doc (fname, path, kind) values ('song.mp3', '/tmp', 'Music')"));
            data.mailQuery->reopen();
            data.docQuery->reopen();
        });
        MainWindow &w = shown.window;
        qmtest::ScopedUi &ui = shown.ui;

        QTest::mouseClick(w.findChild<QPushButton *>("Button6"), Qt::LeftButton);
        QVERIFY(mapped("libquillmate-mail.so"));
        auto *mails = w.currentPanel()->findChild<QAbstractItemView *>(QStringLiteral("DBGrid10"));
        QVERIFY(mails);
        QCOMPARE(mails->model()->rowCount(), 1);
        QCOMPARE(mails->model()->index(0, 0).data().toString(), QStringLiteral("Hello"));

        QTest::mouseClick(w.findChild<QPushButton *>("Button71"), Qt::LeftButton);
        QVERIFY(mapped("libquillmate-media.so"));
        QCOMPARE(w.currentPanel()->objectName(), QStringLiteral("Panel12"));
        QVERIFY(w.currentPanel()->findChild<QWidget *>(QStringLiteral("MediaPlayer1")));
        auto *files = w.currentPanel()->findChild<QAbstractItemView *>();
        QVERIFY(files);
        QCOMPARE(files->model()->rowCount(), 1);
        QVERIFY(ui.ui.errors.isEmpty());
    }

    // "Print" shows the preview from the print module.
    void printingComesFromItsModule()
    {
        qmtest::ShownMainWindow shown;
        MainWindow &w = shown.window;
        qmtest::ScopedUi &ui = shown.ui;
        QString title, name;
        QTimer::singleShot(0, [&] {
            QWidget *preview = QApplication::activeModalWidget();
            QVERIFY(preview);
            title = preview->windowTitle();
            name = preview->objectName();
            QMetaObject::invokeMethod(preview, "reject");
        });
        QPushButton *print = nullptr;
        for (QPushButton *b : w.currentPanel()->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Print"))
                print = b;
        QVERIFY(print);
        print->click();
        QVERIFY(mapped("libquillmate-print.so"));
        QCOMPARE(title, QStringLiteral("Print plan"));
        QCOMPARE(name, QStringLiteral("TplanPrintFrm"));
        QVERIFY(ui.ui.errors.isEmpty());
    }
};

QTEST_MAIN(ModulesTest)
#include "test_modules.moc"
