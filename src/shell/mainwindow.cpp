#include "mainwindow.h"

#include "aboutdialog.h"
#include "analogclock.h"
#include "artwork.h"
#include "clicklabel.h"
#include "datamodule.h"
#include "desktopnotifier.h"
#include "error.h"
#include "interchangecommands.h"
#include "monthcalendar.h"
#include "notepaperwindow.h"
#include "painterwindow.h"
#include "programfolder.h"
#include "recordpanel.h"
#include "reminders.h"
#include "searchopener.h"
#include "ui.h"
#include "wire.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace qm {

namespace {

QString hideMenuText() { return MainWindow::tr("Hide Menu"); }
QString viewMenuText() { return MainWindow::tr("View Menu"); }

QPixmap togglePicture()
{
    QPixmap pm(20, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x79), 2));
    for (int y : {3, 8, 13})
        p.drawLine(2, y, 18, y);
    return pm;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainFrm"));
    setWindowTitle(tr("My Office"));
    setWindowIcon(appIcon());
    resize(798, 570);
    trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    lanPort = lan::kPort;
    buildWindow();
    buildToolBar();
    // Passing notices ("No new mail.") show at the bottom and go by themselves.
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    Ui::setStatusBar(statusBar());
    // A click on one of our desktop notices brings the program forward.
    connect(&DesktopNotifier::instance(), &DesktopNotifier::activated, this, &MainWindow::showAndFocus);
}

MainWindow::~MainWindow()
{
    // The tray icon goes with the window on every way out.
    if (trayIcon_)
        trayIcon_->hide();
    delete notepaperWindow_;
    delete painterWindow_;
}

// The bar along the top: "More" holds what has no button in the menu column.
void MainWindow::buildToolBar()
{
    QToolBar *bar = addToolBar(tr("Main"));
    bar->setObjectName(QStringLiteral("mainToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    auto *more = new QToolButton(bar);
    more->setObjectName(QStringLiteral("moreButton"));
    more->setText(tr("More"));
    more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("moreMenu"));
    QAction *importAction = menu->addAction(tr("Import…"));
    importAction->setObjectName(QStringLiteral("importAction"));
    connect(importAction, &QAction::triggered, this, [this] { interchangeui::chooseAndImport(this, data_); });
    QAction *exportAction = menu->addAction(tr("Export…"));
    exportAction->setObjectName(QStringLiteral("exportAction"));
    connect(exportAction, &QAction::triggered, this, [this] { interchangeui::chooseAndExport(this, data_); });
    more->setMenu(menu);
    bar->addWidget(more);
}

void MainWindow::importFiles(const QStringList &paths) { interchangeui::importFiles(data_, paths); }

void MainWindow::buildWindow()
{
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    menuColumn_ = new QFrame(central);
    menuColumn_->setObjectName(QStringLiteral("leftPanel"));
    buildMenu(menuColumn_);

    rightPanel_ = new QWidget(central);
    rightPanel_->setObjectName(QStringLiteral("rightPanel"));
    rightPanel_->setAutoFillBackground(true);
    QPalette white = rightPanel_->palette();
    white.setColor(QPalette::Window, Qt::white);
    rightPanel_->setPalette(white);
    auto *right = new QVBoxLayout(rightPanel_);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    auto *topPanel = new QFrame(rightPanel_);
    topPanel->setObjectName(QStringLiteral("topPanel"));
    topPanel->setFixedHeight(168);
    buildTopPanel(topPanel);
    panels_ = new QStackedWidget(rightPanel_);
    panels_->setObjectName(QStringLiteral("panels"));
    buildPanels();
    right->addWidget(topPanel);
    right->addWidget(panels_, 1);
    buildOverlay(rightPanel_);
    row->addWidget(menuColumn_);
    row->addWidget(rightPanel_, 1);
    setCentralWidget(central);
    showPanel(panels_->widget(0)); // the plans panel in front

    // Paths such as data/orgdb.db and icon/*.cur are relative to the program's folder.
    QDir::setCurrent(programDir());
    setWindowState(Qt::WindowMaximized);

    recordPanel(RecordKind::Plan)->setSearchDates(QDate::currentDate());

    buildTrayMenu();

    tickTimer_ = new QTimer(this);
    tickTimer_->setObjectName(QStringLiteral("Timer1"));
    tickTimer_->setInterval(1000);

    findChild<QWidget *>(QStringLiteral("PlanName"))->setFocus();
}

void MainWindow::buildMenu(QWidget *host)
{
    host->setFixedWidth(137);
    host->setAutoFillBackground(true);
    QPalette pal = host->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    host->setPalette(pal);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(3, 4, 3, 4);
    column->setSpacing(2);
    addMenuButtons(host, column);
    column->addSpacing(8);
    auto *clock = new AnalogClock(host);
    clock->setObjectName(QStringLiteral("BmpClock1"));
    column->addWidget(clock, 0, Qt::AlignHCenter);
    auto *about = new ClickLabel(tr("About author"), host);
    about->setObjectName(QStringLiteral("Label7"));
    // A palette, not a style sheet: the first style sheet costs every start milliseconds.
    QPalette teal = about->palette();
    teal.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x80));
    about->setPalette(teal);
    connect(about, &ClickLabel::clicked, this, &MainWindow::showAbout);
    column->addWidget(about, 0, Qt::AlignHCenter);
    column->addStretch();
}

void MainWindow::buildTopPanel(QWidget *host)
{
    auto *layout = new QHBoxLayout(host);
    auto *frame = new QFrame(host);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *fl = new QVBoxLayout(frame);
    fl->setContentsMargins(1, 1, 1, 1);
    auto *calendar = new MonthCalendar(frame);
    calendar->setObjectName(QStringLiteral("Calendar1"));
    calendar->setDate(QDate::currentDate());
    fl->addWidget(calendar);
    layout->addWidget(frame);

    auto *lines = new QGridLayout;
    auto *hello = new QLabel(tr("Hello, Now is"), host);
    timeLabel_ = new QLabel(host);
    timeLabel_->setObjectName(QStringLiteral("timeLabel"));
    auto *countdownCaption = new ClickLabel(tr("Distance of your Plan's Realize date have"), host);
    countdownCaption->setObjectName(QStringLiteral("Label6"));
    planCountdownLabel_ = new ClickLabel(countdownText(0), host);
    planCountdownLabel_->setObjectName(QStringLiteral("Label11"));
    appointmentsLabel_ = new ClickLabel(tr("Today you have 0 appointments"), host);
    appointmentsLabel_->setObjectName(QStringLiteral("Label8"));
    alertsLabel_ = new ClickLabel(tr("You didn't setup any alert"), host);
    alertsLabel_->setObjectName(QStringLiteral("Label9"));
    lines->addWidget(hello, 0, 0);
    lines->addWidget(timeLabel_, 0, 1);
    lines->addWidget(countdownCaption, 1, 0);
    lines->addWidget(planCountdownLabel_, 1, 1);
    lines->addWidget(appointmentsLabel_, 2, 0, 1, 2);
    lines->addWidget(alertsLabel_, 3, 0, 1, 2);
    // The countdown opens the last plan; the other two lines open their panels.
    for (ClickLabel *countdown : {countdownCaption, planCountdownLabel_})
        connect(countdown, &ClickLabel::clicked, this, &MainWindow::openLastPlan);
    connect(appointmentsLabel_, &ClickLabel::clicked, this,
        [this] { showPanel(panelNamed(QStringLiteral("Panel7"))); });
    connect(alertsLabel_, &ClickLabel::clicked, this, [this] { showPanel(panelNamed(QStringLiteral("Panel5"))); });
    lines->setColumnStretch(2, 1);
    layout->addLayout(lines, 1);

    auto *toggle = new QHBoxLayout;
    addMenuToggle(toggle, "Image1", "Label15", host);
    auto *corner = new QVBoxLayout;
    corner->addLayout(toggle);
    corner->addStretch();
    layout->addLayout(corner);
}

void MainWindow::buildOverlay(QWidget *host)
{
    // The browser covers the whole right side, the top panel included.
    browserOverlay_ = new QFrame(host);
    browserOverlay_->setObjectName(QStringLiteral("Panel10"));
    browserOverlay_->setAutoFillBackground(true);
    auto *l = new QVBoxLayout(browserOverlay_);
    l->setContentsMargins(0, 0, 0, 0);
    auto *barHost = new QFrame(browserOverlay_);
    barHost->setObjectName(QStringLiteral("Panel11"));
    auto *bar = new QHBoxLayout(barHost);
    overlayBar_ = bar; // the browser adds its controls after the toggle on first use
    addMenuToggle(bar, "Image2", "Label16", barHost);
    l->addWidget(barHost);
    browserOverlay_->hide();
    host->installEventFilter(this);
}

void MainWindow::addMenuToggle(QBoxLayout *row, const char *imageName, const char *labelName, QWidget *host)
{
    auto *image = new ClickLabel(QString(), host);
    image->setObjectName(QString::fromLatin1(imageName));
    image->setPixmap(togglePicture());
    image->setToolTip(tr("Show/hide menu"));
    auto *label = new ClickLabel(hideMenuText(), host);
    label->setObjectName(QString::fromLatin1(labelName));
    connect(image, &ClickLabel::clicked, this, &MainWindow::toggleMenu);
    connect(label, &ClickLabel::clicked, this, &MainWindow::toggleMenu);
    row->addWidget(image);
    row->addWidget(label);
    menuToggleLabels_ << label;
}

void MainWindow::toggleMenu()
{
    menuColumn_->setVisible(!menuColumn_->isVisible());
    const QString text = menuColumn_->isVisible() ? hideMenuText() : viewMenuText();
    for (QLabel *label : std::as_const(menuToggleLabels_))
        label->setText(text);
}

void MainWindow::attachData(DataModule *data, PowerOff *powerOff)
{
    data_ = data;
    for (const auto &[kind, panel] : recordPanels_)
        panel->setQuery(recordQuery(kind));

    // The power-off posts the pending edits and ends the program only once the system
    // has accepted; a refusal leaves everything running.
    reminders_ = new Reminders(
        data, [this] { return !data_ || guarded([this] { data_->postPendingEdits(); }); }, [this] { close(); }, this,
        powerOff);
    connect(tickTimer_, &QTimer::timeout, reminders_, &Reminders::tick);
    connect(reminders_, &Reminders::ticked, this, &MainWindow::showTick);
    // The working panels other than the plans are made when first shown.
    addLazyPanels();
    addModulePanels();
    moveAccountPasswordsLater();
    installSearch(this, data);
}

void MainWindow::finishStart()
{
    if (startFinished_)
        return;
    startFinished_ = true;
    addMessengerPanel();
    if (trayAvailable())
        trayIcon()->show();
    Q_EMIT started();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The rest of the start waits for the first frame: the window's first expose paints
    // it, and a zero timer posted then runs once it is on the screen.
    if (!startFinished_ && windowHandle())
        windowHandle()->installEventFilter(this);
}

void MainWindow::showAndFocus()
{
    if (isMinimized())
        setWindowState(restoreState_);
    show();
    raise();
    activateWindow();
}

void MainWindow::startMinimized()
{
    // The reminders run from the start, though the window is not activated.
    tickTimer_->start();
    finishStart(); // no frame to wait for
    if (trayAvailable())
        return; // hidden in the tray; it comes back maximised
    showMinimized();
}

void MainWindow::showAbout()
{
    AboutDialog about(this);
    about.exec();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rightPanel_ && event->type() == QEvent::Resize)
        browserOverlay_->setGeometry(rightPanel_->rect());
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, &MainWindow::finishStart);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent *event)
{
    // The reminder timer starts at the first activation, so the first tick comes a
    // second after the window is first shown.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !tickTimer_->isActive())
        tickTimer_->start();
    // Minimising hides the window into the tray, when there is a tray to come back from.
    // The state is put back only when the window is shown again: changing it on a hidden
    // window maps it on X11 behind Qt's back, leaving a dead black frame on the screen.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && trayAvailable()) {
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
        if (!(before & Qt::WindowMinimized))
            restoreState_ = before & (Qt::WindowMaximized | Qt::WindowFullScreen);
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hide();
        });
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::showTick(const TickOutcome &outcome)
{
    showTickIn(outcome, timeLabel_, planCountdownLabel_, appointmentsLabel_, alertsLabel_);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Unsaved work in the painter or on the notepaper stays unless the user lets it go.
    if ((painterWindow_ && !painterWindow_->mayQuit()) || (notepaperWindow_ && !notepaperWindow_->mayQuit())) {
        event->ignore();
        return;
    }
    if (data_) {
        const bool posted = guarded([this] { data_->postPendingEdits(); });
        if (!posted) {
            event->ignore(); // the refused row stays on screen to be mended
            return;
        }
    }
    event->accept();
    tickTimer_->stop();
    if (notepaperWindow_)
        notepaperWindow_->hide();
    if (painterWindow_)
        painterWindow_->hide();
    if (trayIcon_)
        trayIcon_->hide();
    QCoreApplication::quit();
}

} // namespace qm
