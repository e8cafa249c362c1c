// Start-up: one copy per user and desktop, the splash while the windows are built, the
// main window, the data module, then the message loop; the database is looked over in
// the background once the window shows.
#include "databasecheck.h"
#include "datamodule.h"
#include "error.h"
#include "givenfiles.h"
#include "mainwindow.h"
#include "programfolder.h"
#include "queryerrors.h"
#include "singleinstance.h"
#include "splashscreen.h"
#include "translations.h"
#include "ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <thread>

namespace {

// An installed copy keeps the user's files in a folder of the user's own, made on the
// first start with a database from the shipped schema.
void prepareUserFolder()
{
    if (!qm::installedLayout())
        return;
    const QString folder = qm::dataDir();
    if (!QDir().mkpath(qm::mailboxDir()))
        throw qm::Error(QCoreApplication::translate("qm", "Cannot make the folder %1").arg(qm::mailboxDir()));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (QFileInfo::exists(qm::databasePath()))
        return;
    QFile schema(qm::schemaPath());
    if (!schema.open(QIODevice::ReadOnly))
        throw qm::Error(QCoreApplication::translate("qm", "Cannot read the database schema %1: %2")
                            .arg(schema.fileName(), schema.errorString()));
    qm::createDatabaseFile(qm::databasePath(), QString::fromUtf8(schema.readAll()));
}

// A thread that runs beside the start and is waited for on every way out of main().
class BesideTheStart {
public:
    template <class Work> explicit BesideTheStart(Work work) : thread_(std::move(work)) { }
    ~BesideTheStart() { join(); }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

// Says on standard output that the window is up, in measurement and test mode.
void reportToTests(bool enabled, const char *what)
{
    if (!enabled)
        return;
    std::printf("%s\n", what);
    std::fflush(stdout);
}

// A later start asks the running copy to show itself and hands over its files; the files
// this start was given are opened once its window is up.
void connectGivenFiles(qm::SingleInstance &instance, qm::MainWindow &mainFrm, const QStringList &files,
    bool reportReady)
{
    QObject::connect(&instance, &qm::SingleInstance::showRequested, &mainFrm, [&mainFrm, reportReady] {
        mainFrm.showAndFocus();
        reportToTests(reportReady, "shown");
    });
    QObject::connect(
        &instance, &qm::SingleInstance::filesGiven, &mainFrm,
        [&mainFrm](const QStringList &given) { qm::openGivenFiles(mainFrm, given); }, Qt::QueuedConnection);
    if (files.isEmpty())
        return;
    QObject::connect(
        &mainFrm, &qm::MainWindow::started, &mainFrm,
        [&mainFrm, files] {
            QTimer::singleShot(0, &mainFrm, [&mainFrm, files] { qm::openGivenFiles(mainFrm, files); });
        },
        Qt::SingleShotConnection);
}

// A damaged file is named at once, without holding up the start: the check (and the
// rewrite of older date texts) runs in the background once the first frame is up.
void connectDatabaseCheck(qm::DatabaseCheck &check, qm::MainWindow &mainFrm, const QString &databaseFile)
{
    QObject::connect(&check, &qm::DatabaseCheck::done, &mainFrm, [](const QString &problem) {
        if (!problem.isEmpty())
            qm::showError(problem);
    });
    QObject::connect(&mainFrm, &qm::MainWindow::started, &check,
        [&check, databaseFile] { check.start(databaseFile, true); });
}

} // namespace

int main(int argc, char **argv)
{
    // Work that needs no window runs beside the start's own, a few milliseconds each
    // off its path: fontconfig reads its configuration, which the first text waits for;
    // the session bus, which the first window's accessibility asks for, is connected (on
    // a desktop without one, D-Bus starts it: a process to wait for).
    BesideTheStart fontconfigReady([] { FcInit(); });
    QApplication app(argc, argv);
    // The user's language, before the first text is made.
    qm::installUserLanguage();
    BesideTheStart sessionBusReady([] {
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("xcb") || platform == QLatin1String("wayland"))
            QDBusConnection::sessionBus();
    });

    // Files given on the command line, made absolute before the start moves to the
    // program's folder; a later start hands them to the running copy.
    const QStringList files = qm::givenFiles(QApplication::arguments().mid(1), QDir::currentPath());
    qm::SingleInstance instance;
    if (!instance.claim(files))
        return 0; // the running copy shows itself and takes the files

    QApplication::setApplicationName(qm::kAppTitle);
    // The program ends through the main window's close, not when its last window hides.
    QApplication::setQuitOnLastWindowClosed(false);
    const bool reportReady = qEnvironmentVariableIsSet("QUILLMATE_REPORT_READY");

    auto splash = std::make_unique<qm::SplashScreen>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    fontconfigReady.join(); // before the first text
    auto mainFrm = std::make_unique<qm::MainWindow>();
    std::unique_ptr<qm::DataModule> dataM;
    try {
        prepareUserFolder();
        // Older date texts are rewritten after the first frame, beside the check below.
        dataM = std::make_unique<qm::DataModule>(qm::databasePath(), nullptr, qm::Database::DateRewrite::Later);
    } catch (const qm::Error &e) {
        splash.reset();
        qm::showError(e.message());
        mainFrm.reset(); // takes the tray icon with it
        return 1;
    }
    // What the queries cannot hand to a caller (a read of rows asked for by a view) is shown.
    for (qm::RecordQuery *query : dataM->queries())
        qm::showQueryErrors(query);
    mainFrm->attachData(dataM.get());
    connectGivenFiles(instance, *mainFrm, files, reportReady);
    qm::DatabaseCheck check;
    connectDatabaseCheck(check, *mainFrm, dataM->database.path());

    splash->close();
    splash.reset();
    // --minimized (the log-in start) puts the program in the tray, or minimises it.
    if (QApplication::arguments().contains(QStringLiteral("--minimized")))
        mainFrm->startMinimized();
    else
        mainFrm->showMaximized();
    // Measurement and test mode: say when the window is up and the loop is idle.
    QTimer::singleShot(0, [reportReady] { reportToTests(reportReady, "ready"); });
    const int status = app.exec();
    mainFrm.reset();
    dataM.reset();
    return status;
}
