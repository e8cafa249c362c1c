// The main window's side of the modules loaded on first use: the browser of the overlay,
// the e-mail panel, the entertainment panel and the LAN messenger. Each is reached only
// through its typed interface in src/core (browserseam.h, mailseam.h, mediaseam.h,
// messengerseam.h).
#include "mainwindow.h"

#include "browserseam.h"
#include "collectdialog.h"
#include "datamodule.h"
#include "error.h"
#include "logging.h"
#include "mailloader.h"
#include "mailseam.h"
#include "mediaseam.h"
#include "messengerseam.h"
#include "ui.h"

#include <QLayout>
#include <QStackedWidget>
#include <QUrl>

namespace qm {

// The e-mail panel and the entertainment panel, made when first shown.
void MainWindow::addModulePanels()
{
    lazyPanels_.insert(QStringLiteral("Panel6"), {tr("e-mail panel"), [this](QString *error) {
                                                      return mailPanel_ = mailPanelEntry.make(error, data_, panels_);
                                                  }});
    lazyPanels_.insert(QStringLiteral("Panel12"),
        {tr("entertainment panel"), [this](QString *error) {
             return libraryMade(mediaLibraryEntry.make(error, data_->docQuery, &data_->database, panels_));
         }});
}

QWidget *MainWindow::libraryMade(MediaLibrary *library)
{
    if (!library)
        return nullptr;
    library_ = library;
    connect(library, &MediaLibrary::openPageRequested, this, &MainWindow::openInBrowser);
    connect(library, &MediaLibrary::playerTookFile, this, &MainWindow::playerTookFile);
    return library;
}

MailSeam *MainWindow::mailPanel()
{
    panelNamed(QStringLiteral("Panel6"));
    return mailPanel_;
}

MediaLibrary *MainWindow::library()
{
    panelNamed(QStringLiteral("Panel12"));
    return library_;
}

// The messenger listens from the end of the start on; its panel is in place before it
// is shown.
void MainWindow::addMessengerPanel()
{
    lazyPanels_.insert(QStringLiteral("Panel13"), {tr("LAN messenger"), [this](QString *error) {
                                                       return lanPanel_ = messengerEntry.make(error, panels_, lanPort);
                                                   }});
    QString error;
    if (!makeLazyPanel(QStringLiteral("Panel13"), &error))
        qCWarning(lcMessenger, "The LAN messenger cannot be started: %s", qPrintable(error));
}

// An older database kept the mail passwords in the table. They move once the window is
// up, and nothing waits for the secret store.
void MainWindow::moveAccountPasswordsLater()
{
    DataModule *data = data_;
    auto move = [data] { guarded([data] { moveAccountPasswords(data); }); };
    if (startFinished_)
        move();
    else
        connect(this, &MainWindow::started, data, move, Qt::SingleShotConnection);
    connect(data, &DataModule::replaced, this, move);
}

void MainWindow::openInBrowser(const QUrl &url)
{
    if (showBrowser())
        browser_->open(url);
}

bool MainWindow::showBrowser()
{
    // The web engine is loaded and started on first use: start-up pays nothing for it.
    if (!browser_) {
        QString error;
        browser_ = browserEntry.make(&error, overlayBar_, browserOverlay_);
        if (!browser_) {
            Ui::instance().error(tr("The web browser cannot be started: ") + error);
            return false;
        }
        browserOverlay_->layout()->addWidget(browser_);
        connect(browser_, &BrowserSeam::collectRequested, this, &MainWindow::collectPage);
    }
    browserOverlay_->raise();
    browserOverlay_->show();
    return true;
}

void MainWindow::collectPage(const QUrl &page)
{
    if (!data_)
        return;
    CollectDialog dialog(data_->linksQuery, page, this);
    dialog.exec();
}

} // namespace qm
