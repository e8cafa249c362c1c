// The main window's tray icon and its menu "pmPopIcon".
#include "mainwindow.h"

#include "autostart.h"
#include "error.h"
#include "ui.h"
#include "mediaseam.h"

#include <QCoreApplication>
#include <QMenu>
#include <QSignalBlocker>

namespace qm {

void MainWindow::buildTrayMenu()
{
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("pmPopIcon"));
    auto add = [this](const char *name, const QString &caption) {
        QAction *a = trayMenu_->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QAction *play = add("N8", tr("Play Music"));
    QAction *stop = add("N9", tr("Stop Music"));
    // The player's two items act once the player has a file (see playerTookFile()).
    play->setEnabled(false);
    stop->setEnabled(false);
    connect(play, &QAction::triggered, this, [this] { guarded([this] { library_->playMusic(); }); });
    connect(stop, &QAction::triggered, this, [this] { guarded([this] { library_->stopMusic(); }); });
    connect(add("N1", tr("Hide or View Window")), &QAction::triggered, this, [this] {
        if (isVisible() && !isMinimized())
            hide();
        else
            showAndFocus();
    });
    connect(add("N3", tr("Hide or View Menu")), &QAction::triggered, this, &MainWindow::toggleMenu);
    QAction *atLogin = add("startAtLoginItem", tr("Start Quillmate when I log in"));
    atLogin->setCheckable(true);
    atLogin->setChecked(startsAtLogin());
    connect(atLogin, &QAction::toggled, this, [atLogin](bool on) {
        if (!guarded([on] { setStartAtLogin(on, QCoreApplication::applicationFilePath()); })) {
            const QSignalBlocker block(atLogin);
            atLogin->setChecked(startsAtLogin());
        }
    });
    connect(add("N2", tr("Exit")), &QAction::triggered, this, &QWidget::close);
}

QSystemTrayIcon *MainWindow::trayIcon()
{
    if (trayIcon_)
        return trayIcon_;
    // Made after the first frame (it asks the desktop for its tray), or when first asked for.
    trayIcon_ = new QSystemTrayIcon(windowIcon(), this); // the icon is painted once
    trayIcon_->setObjectName(QStringLiteral("TrayIcon1"));
    trayIcon_->setToolTip(tr("Quillmate"));
    // The menu belongs to the icon: trays that speak StatusNotifierItem (KDE Plasma, GNOME's
    // AppIndicator) show only a menu set on the icon, and the others pop it up themselves.
    trayIcon_->setContextMenu(trayMenu_);
    connect(trayIcon_, &QSystemTrayIcon::activated, this, &MainWindow::trayActivated);
    return trayIcon_;
}

void MainWindow::trayActivated(QSystemTrayIcon::ActivationReason reason)
{
    // A right click is the icon's own menu's; a click brings the window forward.
    if (reason == QSystemTrayIcon::Trigger)
        showAndFocus();
}

void MainWindow::playerTookFile()
{
    for (const char *item : {"N8", "N9"})
        trayMenu_->findChild<QAction *>(QString::fromLatin1(item))->setEnabled(true);
}

} // namespace qm
