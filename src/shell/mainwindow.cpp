#include "mainwindow.h"

#include "aboutdialog.h"
#include "alertspanel.h"
#include "analogclock.h"
#include "appointmentspanel.h"
#include "artwork.h"
#include "autostart.h"
#include "backupcommands.h"
#include "browserloader.h"
#include "clicklabel.h"
#include "collectdialog.h"
#include "datamodule.h"
#include "desktopnotifier.h"
#include "error.h"
#include "helpandreader.h"
#include "interchangecommands.h"
#include "lanloader.h"
#include "mailloader.h"
#include "medialibrary.h"
#include "monthcalendar.h"
#include "notepaperwindow.h"
#include "painterwindow.h"
#include "panelheading.h"
#include "programfolder.h"
#include "recordpanel.h"
#include "reminders.h"
#include "searchopener.h"
#include "ui.h"
#include "websitenotespanel.h"
#include "wire.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace qm {

namespace {

const QString kHideMenu = QStringLiteral("Hide Menu");
const QString kViewMenu = QStringLiteral("View Menu");
const QString kToggleHint = QStringLiteral("显示/隐藏菜单");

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
    setWindowTitle(QStringLiteral("My Office"));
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
    buildPanels(panels_);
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
    auto *about = new ClickLabel(QStringLiteral("About author"), host);
    about->setObjectName(QStringLiteral("Label7"));
    // A palette, not a style sheet: the first style sheet costs every start milliseconds.
    QPalette teal = about->palette();
    teal.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x80));
    about->setPalette(teal);
    connect(about, &ClickLabel::clicked, this, &MainWindow::showAbout);
    column->addWidget(about, 0, Qt::AlignHCenter);
    column->addStretch();
}

// The column of buttons: caption, the number in its object name, and what it does.
void MainWindow::addMenuButtons(QWidget *host, QVBoxLayout *column)
{
    struct Item {
        const char *caption;
        int number;
        std::function<void()> effect;
    };
    auto panel
        = [this](const char *name) { return [this, name] { showPanel(panelNamed(QString::fromLatin1(name))); }; };
    const QList<Item> items{
        {"Make Plan", 1, panel("Panel1")},
        {"Memo", 2, panel("Panel2")},
        {"Write Diary", 3, panel("Panel3")},
        {"Address List", 4, panel("Panel4")},
        {"Timing Alarm", 5, [this] { openAlerts(); }},
        {"Emails", 6, panel("Panel6")},
        {"My Appointment", 7, [this] { openAppointments(); }},
        {"Website Note", 8, panel("Panel8")},
        {"Web Browser", 75, [this] { showBrowser(); }},
        {"My Entertainment", 71, [this] { openLibrary(); }},
        {"LAN Message", 72, [this] { openMessenger(); }},
        {"Voice Reading", 77, [] { startReader(); }},
        {"Painter", 11, [this] { openPainter(); }},
        {"Notepaper", 12, [this] { openNotepaper(); }},
        {"Data Backup", 10,
            [this] {
                if (data_)
                    backupCommand(data_);
            }},
        {"Data Restore", 76,
            [this] {
                if (data_)
                    restoreCommand(data_);
            }},
        {"Help", 94, [this] { openHelp([this](const QUrl &manual) { openInBrowser(manual); }); }},
        {"Exit", 13, [this] { close(); }},
    };
    for (const Item &item : items) {
        auto *b = new QPushButton(QString::fromLatin1(item.caption), host);
        b->setObjectName(QStringLiteral("Button%1").arg(item.number));
        b->setFixedSize(130, 25);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, item.effect);
        column->addWidget(b);
    }
}

void MainWindow::openAlerts()
{
    showPanel(panelNamed(QStringLiteral("Panel5")));
    if (alertsPanel_)
        alertsPanel_->openFromMenu(); // pickers to now; the record is left alone
}

void MainWindow::openAppointments()
{
    showPanel(panelNamed(QStringLiteral("Panel7")));
    if (appointmentsPanel_)
        appointmentsPanel_->openFromMenu();
}

void MainWindow::openLibrary()
{
    showPanel(panelNamed(QStringLiteral("Panel12")));
    if (library_)
        library_->preloadPlayer();
}

void MainWindow::openMessenger()
{
    finishStart();
    showPanel(panelNamed(QStringLiteral("Panel13")));
    if (lanPanel_)
        lanPanel_->setFocus(Qt::OtherFocusReason); // the panel passes it to its input
}

// The painter and the notepaper are made on first use and then live hidden: building
// them at start-up would only slow every start.
void MainWindow::openPainter()
{
    if (!painterWindow_)
        painterWindow_ = new PainterWindow();
    painterWindow_->show();
    painterWindow_->raise();
    painterWindow_->activateWindow();
}

void MainWindow::openNotepaper()
{
    if (!notepaperWindow_)
        notepaperWindow_ = new NotepaperWindow();
    notepaperWindow_->showNotepaper();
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
    auto *hello = new QLabel(QStringLiteral("Hello, Now is"), host);
    timeLabel_ = new QLabel(host);
    timeLabel_->setObjectName(QStringLiteral("timeLabel"));
    auto *countdownCaption = new ClickLabel(QStringLiteral("Distance of your Plan's Realize date have"), host);
    countdownCaption->setObjectName(QStringLiteral("Label6"));
    planCountdownLabel_ = new ClickLabel(countdownText(0), host);
    planCountdownLabel_->setObjectName(QStringLiteral("Label11"));
    appointmentsLabel_ = new ClickLabel(QStringLiteral("Today you have 0 appointments"), host);
    appointmentsLabel_->setObjectName(QStringLiteral("Label8"));
    alertsLabel_ = new ClickLabel(QStringLiteral("You didn't setup any alert"), host);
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

QWidget *MainWindow::placeholderPanel(const QString &name, const QString &text)
{
    auto *panel = new QWidget(panels_);
    panel->setObjectName(name);
    auto *l = new QVBoxLayout(panel);
    l->addWidget(panelHeading(text, panel));
    l->addStretch();
    return panel;
}

void MainWindow::buildPanels(QWidget *)
{
    // The plans panel is in front at start; the others are made when first shown.
    for (RecordKind kind : allRecordKinds()) {
        recordPanels_ << nullptr;
        const QString name = QStringLiteral("Panel%1").arg(int(kind) + 1);
        if (kind == RecordKind::Plan) {
            panels_->addWidget(makeRecordPanel(kind));
            continue;
        }
        panels_->addWidget(placeholderPanel(name, recordPanelTraits(kind).heading));
        lazyPanels_.insert(name, {QString(), [this, kind](QString *) {
                                      QWidget *p = makeRecordPanel(kind);
                                      recordPanels_[int(kind)]->setSearchDates(QDate::currentDate());
                                      return p;
                                  }});
    }
    panels_->addWidget(placeholderPanel(QStringLiteral("Panel5"), QStringLiteral("Timing alarm")));
    panels_->addWidget(placeholderPanel(QStringLiteral("Panel6"), QStringLiteral("Emails")));
    panels_->addWidget(placeholderPanel(QStringLiteral("Panel7"), QStringLiteral("My Appointment")));
    panels_->addWidget(placeholderPanel(QStringLiteral("Panel8"), QStringLiteral("Website Note")));
    panels_->addWidget(placeholderPanel(QStringLiteral("Panel12"), QStringLiteral("My Entertainment")));
    panels_->addWidget(placeholderPanel(QStringLiteral("Panel13"), QStringLiteral("LAN Message")));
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

void MainWindow::buildTrayMenu()
{
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("pmPopIcon"));
    auto add = [this](const char *name, const char *caption) {
        QAction *a = trayMenu_->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QAction *play = add("N8", "Play Music");
    QAction *stop = add("N9", "Stop Music");
    // The player's two items act once the player has a file (see libraryMade()).
    play->setEnabled(false);
    stop->setEnabled(false);
    connect(play, &QAction::triggered, this, [this] { guarded([this] { library_->playMusic(); }); });
    connect(stop, &QAction::triggered, this, [this] { guarded([this] { library_->stopMusic(); }); });
    connect(add("N1", "Hide or View Window"), &QAction::triggered, this, [this] {
        if (isVisible() && !isMinimized())
            hide();
        else
            showAndFocus();
    });
    connect(add("N3", "Hide or View Menu"), &QAction::triggered, this, &MainWindow::toggleMenu);
    QAction *atLogin = add("startAtLoginItem", "Start Quillmate when I log in");
    atLogin->setCheckable(true);
    atLogin->setChecked(startsAtLogin());
    connect(atLogin, &QAction::toggled, this, [atLogin](bool on) {
        if (!guarded([on] { setStartAtLogin(on, QCoreApplication::applicationFilePath()); })) {
            const QSignalBlocker block(atLogin);
            atLogin->setChecked(startsAtLogin());
        }
    });
    connect(add("N2", "Exit"), &QAction::triggered, this, &QWidget::close);
}

QSystemTrayIcon *MainWindow::trayIcon()
{
    if (trayIcon_)
        return trayIcon_;
    // Made after the first frame (it asks the desktop for its tray), or when first asked for.
    trayIcon_ = new QSystemTrayIcon(windowIcon(), this); // the icon is painted once
    trayIcon_->setObjectName(QStringLiteral("TrayIcon1"));
    trayIcon_->setToolTip(QStringLiteral("Quillmate"));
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

void MainWindow::finishStart()
{
    if (startFinished_)
        return;
    startFinished_ = true;
    // The messenger listens from now on; its panel is in place before it is shown.
    lazyPanels_.insert(QStringLiteral("Panel13"), {QStringLiteral("LAN messenger"), [this](QString *error) {
                                                       return lanPanel_ = createLanPanel(panels_, lanPort, error);
                                                   }});
    QString error;
    if (!makeLazyPanel(QStringLiteral("Panel13"), &error))
        qWarning("The LAN messenger cannot be started: %s", qPrintable(error));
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

void MainWindow::attachData(DataModule *data, PowerOff *powerOff)
{
    data_ = data;
    for (RecordPanel *p : std::as_const(recordPanels_))
        if (p)
            p->setQuery(recordQuery(p->kind()));

    // The power-off posts the pending edits and ends the program only once the system
    // has accepted; a refusal leaves everything running.
    reminders_ = new Reminders(
        data, [this] { return !data_ || guarded([this] { data_->postPendingEdits(); }); }, [this] { close(); }, this,
        powerOff);
    connect(tickTimer_, &QTimer::timeout, reminders_, &Reminders::tick);
    connect(reminders_, &Reminders::ticked, this, &MainWindow::showTick);
    // The working panels other than the plans are made when first shown.
    lazyPanels_.insert(QStringLiteral("Panel5"),
        {QString(), [this](QString *) { return alertsPanel_ = new AlertsPanel(data_, reminders_, panels_); }});
    lazyPanels_.insert(QStringLiteral("Panel7"),
        {QString(), [this](QString *) { return appointmentsPanel_ = new AppointmentsPanel(data_, panels_); }});
    lazyPanels_.insert(QStringLiteral("Panel6"),
        {QStringLiteral("e-mail panel"), [this](QString *error) { return createMailPanel(data_, panels_, error); }});
    lazyPanels_.insert(QStringLiteral("Panel12"),
        {QStringLiteral("entertainment panel"), [this](QString *error) {
             return libraryMade(createMediaLibrary(data_->docQuery, &data_->database, panels_, error));
         }});
    lazyPanels_.insert(QStringLiteral("Panel8"), {QString(), [this](QString *) {
                                                      auto *notes = new WebsiteNotesPanel(data_->linksQuery, panels_);
                                                      connect(notes, &WebsiteNotesPanel::openRequested, this,
                                                          &MainWindow::openInBrowser);
                                                      return notes;
                                                  }});
    // An older database kept the passwords in the table. They move once the window is up,
    // and nothing waits for the secret store.
    auto move = [data] { guarded([data] { moveAccountPasswords(data); }); };
    if (startFinished_)
        move();
    else
        connect(this, &MainWindow::started, data, move, Qt::SingleShotConnection);
    connect(data, &DataModule::replaced, this, move);
    installSearch(this, data);
}

void MainWindow::replacePanel(const QString &name, QWidget *panel)
{
    QWidget *old = panels_->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    const int index = panels_->indexOf(old);
    const bool current = panels_->currentWidget() == old;
    panels_->insertWidget(index, panel);
    panels_->removeWidget(old);
    delete old;
    if (current)
        panels_->setCurrentWidget(panel);
}

bool MainWindow::makeLazyPanel(const QString &name, QString *error)
{
    const auto lazy = lazyPanels_.find(name);
    if (lazy == lazyPanels_.end())
        return true;
    QWidget *panel = lazy->make(error);
    if (!panel)
        return false;
    lazyPanels_.remove(name);
    replacePanel(name, panel);
    return true;
}

QWidget *MainWindow::panelNamed(const QString &name)
{
    QString error;
    if (!makeLazyPanel(name, &error) && !error.isEmpty())
        Ui::instance().error(QStringLiteral("The %1 cannot be opened: %2").arg(lazyPanels_.value(name).what, error));
    return panels_->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
}

RecordPanel *MainWindow::makeRecordPanel(RecordKind kind)
{
    auto *p = new RecordPanel(kind, panels_);
    recordPanels_[int(kind)] = p;
    if (data_)
        p->setQuery(recordQuery(kind));
    return p;
}

RecordQuery *MainWindow::recordQuery(RecordKind kind) const
{
    const QList<RecordQuery *> queries{data_->planQuery, data_->memoQuery, data_->diaryQuery, data_->linkmanQuery};
    return queries.value(int(kind));
}

QWidget *MainWindow::libraryMade(MediaLibrary *library)
{
    if (!library)
        return nullptr;
    library_ = library;
    // Connected by name, the panel being a loaded module.
    if (!connect(library->widget(), SIGNAL(openPageRequested(QUrl)), this, SLOT(openPage(QUrl)))
        || !connect(library->playerObject(), SIGNAL(fileNameChanged(QString)), this, SLOT(playerTookFile())))
        qWarning("The library panel offers no openPageRequested(QUrl) or fileNameChanged(QString)");
    return library->widget();
}

// The countdown line opens the last plan in its dialog, as the plan panel's Edit does.
void MainWindow::openLastPlan()
{
    RecordPanel *plans = recordPanel(RecordKind::Plan);
    if (!guarded([plans] { plans->query()->last(); }))
        return;
    plans->edit();
}

RecordPanel *MainWindow::recordPanel(RecordKind kind)
{
    panelNamed(QStringLiteral("Panel%1").arg(int(kind) + 1));
    return recordPanels_.value(int(kind));
}

void MainWindow::showPanel(QWidget *panel)
{
    browserOverlay_->hide();
    if (panel)
        panels_->setCurrentWidget(panel);
}

QWidget *MainWindow::currentPanel() const { return panels_->currentWidget(); }

void MainWindow::openInBrowser(const QUrl &url)
{
    if (!showBrowser())
        return;
    if (!QMetaObject::invokeMethod(browser_, "open", Q_ARG(QUrl, url)))
        qWarning("The browser offers no open(QUrl)");
}

bool MainWindow::showBrowser()
{
    // The web engine is loaded and started on first use: start-up pays nothing for it.
    if (!browser_) {
        QString error;
        browser_ = createBrowser(overlayBar_, browserOverlay_, &error);
        if (!browser_) {
            Ui::instance().error(QStringLiteral("The web browser cannot be started: ") + error);
            return false;
        }
        browserOverlay_->layout()->addWidget(browser_);
        if (!connect(browser_, SIGNAL(collectRequested(QUrl)), this, SLOT(collectPage(QUrl))))
            qWarning("The browser offers no collectRequested(QUrl)");
    }
    browserOverlay_->raise();
    browserOverlay_->show();
    return true;
}

void MainWindow::openPage(const QUrl &page) { openInBrowser(page); }

void MainWindow::playerTookFile()
{
    for (const char *item : {"N8", "N9"})
        trayMenu_->findChild<QAction *>(QString::fromLatin1(item))->setEnabled(true);
}

void MainWindow::collectPage(const QUrl &page)
{
    if (!data_)
        return;
    CollectDialog dialog(data_->linksQuery, page, this);
    dialog.exec();
}

void MainWindow::addMenuToggle(QBoxLayout *row, const char *imageName, const char *labelName, QWidget *host)
{
    auto *image = new ClickLabel(QString(), host);
    image->setObjectName(QString::fromLatin1(imageName));
    image->setPixmap(togglePicture());
    image->setToolTip(kToggleHint);
    auto *label = new ClickLabel(kHideMenu, host);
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
    const QString text = menuColumn_->isVisible() ? kHideMenu : kViewMenu;
    for (QLabel *label : std::as_const(menuToggleLabels_))
        label->setText(text);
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
