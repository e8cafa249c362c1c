// Start-up: one copy per user and desktop, the splash while the windows are built, the
// main window before the data module (it sets the current directory that the database
// path is relative to), then the message loop.
#include "datamodule.h"
#include "error.h"
#include "mainwindow.h"
#include "singleinstance.h"
#include "splash.h"
#include "ui.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    qm::SingleInstance instance;
    if (!instance.claim())
        return 0; // the running copy shows itself

    QApplication::setApplicationName(qm::kAppTitle);
    // The program ends through the main window's close, not when its last window hides.
    QApplication::setQuitOnLastWindowClosed(false);
    const bool reportReady = qEnvironmentVariableIsSet("QUILLMATE_REPORT_READY");

    auto splash = std::make_unique<qm::TflashFrm>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    auto mainFrm = std::make_unique<qm::TmainFrm>();
    std::unique_ptr<qm::TDataM> dataM;
    try {
        dataM = std::make_unique<qm::TDataM>();
    } catch (const qm::Error &e) {
        splash.reset();
        qm::showError(e.message());
        mainFrm.reset(); // takes the tray icon with it
        return 1;
    }
    qm::DataM = dataM.get();
    mainFrm->attachData(dataM.get());
    QObject::connect(&instance, &qm::SingleInstance::showRequested, mainFrm.get(), [&mainFrm, reportReady] {
        mainFrm->trayMessage(513);
        if (reportReady) {
            std::printf("shown\n");
            std::fflush(stdout);
        }
    });

    splash->close();
    splash.reset();
    mainFrm->showMaximized();
    if (reportReady) {
        // Measurement and test mode: say when the window is up and the loop is idle.
        QTimer::singleShot(0, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
    }
    const int status = app.exec();
    mainFrm.reset();
    qm::DataM = nullptr;
    dataM.reset();
    return status;
}
