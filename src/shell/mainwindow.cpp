#include "mainwindow.h"
#include "artwork.h"
#include "datamodule.h"
#include "error.h"
#include "programfolder.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace qm {

TmainFrm::TmainFrm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainFrm"));
    setWindowTitle(QStringLiteral("My Office"));
    setWindowIcon(appIcon());
    resize(798, 570);
    FormCreate();
}

TmainFrm::~TmainFrm()
{
    // The tray icon goes with the window on every way out.
    if (TrayIcon1)
        TrayIcon1->hide();
}

void TmainFrm::FormCreate()
{
    planDays = appointCount = alertCount = 0;
    shutdownOn = false;

    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *leftPanel = new QWidget(central);
    leftPanel->setObjectName(QStringLiteral("leftPanel"));
    leftPanel->setFixedWidth(137);
    auto *rightPanel = new QWidget(central);
    rightPanel->setObjectName(QStringLiteral("rightPanel"));
    auto *right = new QVBoxLayout(rightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    auto *topPanel = new QWidget(rightPanel);
    topPanel->setObjectName(QStringLiteral("topPanel"));
    topPanel->setFixedHeight(168);
    panels_ = new QStackedWidget(rightPanel);
    for (const char *name :
        {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5", "Panel6", "Panel7", "Panel8", "Panel12", "Panel13"}) {
        auto *panel = new QWidget(panels_);
        panel->setObjectName(QString::fromLatin1(name));
        panels_->addWidget(panel);
    }
    right->addWidget(topPanel);
    right->addWidget(panels_, 1);
    row->addWidget(leftPanel);
    row->addWidget(rightPanel, 1);
    setCentralWidget(central);
    panels_->setCurrentIndex(0); // the plans panel in front

    // Paths such as data/orgdb.db and icon/*.cur are relative to the program's folder.
    QDir::setCurrent(programDir());
    setWindowState(Qt::WindowMaximized);

    TrayIcon1 = new QSystemTrayIcon(appIcon(), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(QStringLiteral("Quillmate"));
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            trayMessage(513);
        else if (reason == QSystemTrayIcon::Context)
            trayMessage(516);
    });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        TrayIcon1->show();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TmainFrm::Timer1Timer);
}

void TmainFrm::attachData(TDataM *data) { data_ = data; }

void TmainFrm::trayMessage(int code)
{
    if (code == 513)
        showAndFocus();
}

void TmainFrm::showAndFocus()
{
    if (isMinimized() || isHidden())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
    raise();
    activateWindow();
}

void TmainFrm::changeEvent(QEvent *event)
{
    // The reminder timer starts at the first activation, so the first tick comes a
    // second after the window is first shown.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !Timer1->isActive())
        Timer1->start();
    QMainWindow::changeEvent(event);
}

void TmainFrm::Timer1Timer() { Q_EMIT tick(); }

void TmainFrm::closeEvent(QCloseEvent *event)
{
    if (data_) {
        const bool posted = guarded([this] { data_->postPendingEdits(); });
        if (!posted) {
            event->ignore(); // the refused row stays on screen to be mended
            return;
        }
    }
    event->accept();
    Timer1->stop();
    if (TrayIcon1)
        TrayIcon1->hide();
    QCoreApplication::quit();
}

} // namespace qm
