#pragma once
// The main window "My Office": the menu column on the left, the top panel with the
// calendar and the reminder lines, the working panels below it (one in front at a
// time), the browser overlay, the tray icon and the once-a-second reminder timer.
// Its members live in one file per role: mainwindow.cpp (the frame, the start and the
// way out), mainwindowpanels.cpp (the menu column and the working panels),
// mainwindowtray.cpp (the tray) and mainwindowmodules.cpp (the modules loaded on first
// use: browser, mail, library, messenger).
#include "recordkinds.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <map>

class QBoxLayout;
class QLabel;
class QUrl;
class QMenu;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace qm {

class NotepaperWindow;
class PainterWindow;
class AlertsPanel;
class AppointmentsPanel;
class BrowserSeam;
class ClickLabel;
class MailSeam;
class MediaLibrary;
class MessengerSeam;
class RecordQuery;
struct TickOutcome;
class PowerOff;
class RecordPanel;
class Reminders;
class DataModule;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Creating the window sets the current directory to the program's folder; it does
    // not touch the data module, which is made after it.
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Binds the panels to the data module once it exists. powerOff switches the computer
    // off for the scheduled power-off (tests pass their own); null uses logind. Not owned.
    void attachData(DataModule *data, PowerOff *powerOff = nullptr);

    // A click on the tray icon shows and focuses the window.
    void trayActivated(QSystemTrayIcon::ActivationReason reason);
    void showAndFocus();
    // The start with --minimized: hidden in the tray, or minimised where there is none;
    // the reminder timer runs either way.
    void startMinimized();
    // What the first frame need not wait for: the messenger (its socket and friend list)
    // and the tray icon. Runs once, right after the window is first shown (or at once
    // for a start in the tray); whatever needs these parts earlier calls it first.
    void finishStart();
    bool startFinished() const { return startFinished_; }
    // The messenger's UDP port (tests use a free one).
    quint16 lanPort;
    // Brings a working panel to the front (hiding the browser overlay first).
    void showPanel(QWidget *panel);
    QWidget *currentPanel() const;
    // Shows the browser overlay and opens the address in its active tab; an empty address
    // shows the browser without loading anything.
    void openInBrowser(const QUrl &url);
    // Brings the browser overlay forward (made on first use) and leaves its URL box and
    // pages as they are; false when the browser cannot be started (said in a message).
    bool showBrowser();
    // Flips the menu column and keeps both toggle labels in step.
    void toggleMenu();
    // The panel of the kind, made first if it was not shown yet.
    RecordPanel *recordPanel(RecordKind kind);
    // The working panel of that object name ("Panel1" to "Panel13"), made first if it was
    // not shown yet; the placeholder in its place without the data module, or when its
    // module cannot be loaded (which is said in a message).
    QWidget *panelNamed(const QString &name);
    // Makes that panel if it is not made yet; false with the reason in error when its
    // module cannot be loaded (an empty reason: it needs the data module first).
    bool makeLazyPanel(const QString &name, QString *error);

    // Imports calendar and contact files (the command line's, a second start's) once the
    // data module is attached.
    void importFiles(const QStringList &paths);

    // Whether the desktop offers a tray; tests replace it. Without a tray, minimising
    // minimises: a hidden window with no tray icon could never be brought back.
    std::function<bool()> trayAvailable;

    // The tray icon, made when first asked for; finishStart() shows it.
    QSystemTrayIcon *trayIcon();
    // The reminder tick, the alert window and the power-off (made with the data module).
    Reminders *reminders() const { return reminders_; }
    // The tabbed browser of the overlay; null until first opened.
    BrowserSeam *browser() const { return browser_; }
    // The e-mail panel and the entertainment panel, made first if they were not shown
    // yet; null when their module cannot be loaded (which is said in a message).
    MailSeam *mailPanel();
    MediaLibrary *library();

Q_SIGNALS:
    // finishStart() has run: the place for other work that waits for the first frame.
    void started();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The frame (mainwindow.cpp).
    void buildWindow();
    void buildMenu(QWidget *host);
    void buildTopPanel(QWidget *host);
    void buildOverlay(QWidget *host);
    void buildToolBar();
    void addMenuToggle(QBoxLayout *row, const char *imageName, const char *labelName, QWidget *host);
    void showTick(const TickOutcome &outcome);
    void showAbout();
    // The menu column and the working panels (mainwindowpanels.cpp).
    void addMenuButtons(QWidget *host, QVBoxLayout *column);
    void openAlerts();
    void openAppointments();
    void openLibrary();
    void openMessenger();
    void openPainter();
    void openNotepaper();
    void buildPanels();
    void addLazyPanels();
    QWidget *placeholderPanel(const QString &name, const QString &heading);
    void openLastPlan();
    void replacePanel(const QString &name, QWidget *panel);
    RecordPanel *makeRecordPanel(RecordKind kind);
    RecordQuery *recordQuery(RecordKind kind) const;
    // The tray (mainwindowtray.cpp).
    void buildTrayMenu();
    // The player took a file: the tray's "Play Music" and "Stop Music" act from now on.
    void playerTookFile();
    // The modules (mainwindowmodules.cpp).
    void addModulePanels();
    void addMessengerPanel();
    void moveAccountPasswordsLater();
    QWidget *libraryMade(MediaLibrary *library);
    // The browser's "collect".
    void collectPage(const QUrl &page);

    QSystemTrayIcon *trayIcon_ = nullptr;
    QMenu *trayMenu_ = nullptr; // "pmPopIcon"
    QStackedWidget *panels_ = nullptr;
    QWidget *rightPanel_ = nullptr;
    std::map<RecordKind, RecordPanel *> recordPanels_; // those made so far
    MessengerSeam *lanPanel_ = nullptr;
    MailSeam *mailPanel_ = nullptr;
    NotepaperWindow *notepaperWindow_ = nullptr;
    PainterWindow *painterWindow_ = nullptr;
    QTimer *tickTimer_ = nullptr; // "Timer1": the reminders' second
    QWidget *menuColumn_ = nullptr; // "leftPanel"
    QWidget *browserOverlay_ = nullptr; // "Panel10": covers the panels and the calendar
    QLabel *timeLabel_ = nullptr;
    ClickLabel *planCountdownLabel_ = nullptr; // "Label11"
    ClickLabel *appointmentsLabel_ = nullptr; // "Label8"
    ClickLabel *alertsLabel_ = nullptr; // "Label9"
    QList<QLabel *> menuToggleLabels_; // "Label15" over the panels, "Label16" over the browser
    QPointer<DataModule> data_;
    Reminders *reminders_ = nullptr;
    AlertsPanel *alertsPanel_ = nullptr;
    AppointmentsPanel *appointmentsPanel_ = nullptr;
    // The state a minimised window comes back in (normal or maximised, as the user left it).
    Qt::WindowStates restoreState_ = Qt::WindowMaximized;
    QBoxLayout *overlayBar_ = nullptr;
    BrowserSeam *browser_ = nullptr;
    MediaLibrary *library_ = nullptr;
    // The panels not made yet, by object name: what they are (for a message when their
    // module cannot be loaded) and how they are made (null with the reason in error).
    struct LazyPanel {
        QString what;
        std::function<QWidget *(QString *error)> make;
    };
    QHash<QString, LazyPanel> lazyPanels_;
    bool startFinished_ = false;
};

} // namespace qm
