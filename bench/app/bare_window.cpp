// The yardstick for start-up: a bare maximised Qt Widgets window that says "ready" when
// it is shown and its event loop is idle.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSplashScreen>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // With --splash-and-text: what every start of a real program pays before its own
    // work: a splash picture mapped and taken down, and one line of text (the font set-up).
    const bool extra = argc > 1 && QByteArray(argv[1]) == "--splash-and-text";
    if (extra) {
        QPixmap pm(380, 287);
        pm.fill(Qt::darkCyan);
        QSplashScreen splash(pm);
        splash.show();
        splash.repaint();
        QApplication::processEvents();
    }
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Bare"));
    if (extra)
        w.setCentralWidget(new QLabel(QStringLiteral("Hello, Now is"), &w));
    w.showMaximized();
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
