#pragma once
// The main window "My Office": the menu column, the top panel and the working panels,
// the tray icon and the once-a-second reminder timer.
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class QStackedWidget;
class QSystemTrayIcon;

namespace qm {

class TDataM;

class TmainFrm : public QMainWindow {
    Q_OBJECT
public:
    // Creating the window sets the current directory to the program's folder; it does
    // not touch the data module, which is made after it.
    explicit TmainFrm(QWidget *parent = nullptr);
    ~TmainFrm() override;

    // Binds the panels to the data module once it exists.
    void attachData(TDataM *data);

    // The tray's mouse codes: 513 shows and focuses the window, 516 pops up the tray menu.
    void trayMessage(int code);
    void showAndFocus();

    QSystemTrayIcon *trayIcon() const { return TrayIcon1; }
    QTimer *Timer1 = nullptr;

    // Tick state, reset when the window is made.
    int planDays = 0;
    int appointCount = 0;
    int alertCount = 0;
    bool shutdownOn = false;

Q_SIGNALS:
    void tick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormCreate();
    void Timer1Timer();

    QSystemTrayIcon *TrayIcon1 = nullptr;
    QStackedWidget *panels_ = nullptr;
    QPointer<TDataM> data_;
};

} // namespace qm
