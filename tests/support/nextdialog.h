#pragma once
// For tests of windows: acting on a modal dialog that the code under test opens and
// waits in.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace qmtest {

// Runs act on the next modal dialog once it is shown (the opener is blocked in exec()).
inline void onNextDialog(std::function<void(QDialog *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

} // namespace qmtest
