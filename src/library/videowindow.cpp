#include "videowindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace qm {

VideoWindow::VideoWindow(QWidget *parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TmtvFrm"));
    setWindowTitle(tr("MTV"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    display_ = new QVideoWidget(this);
    display_->setAspectRatioMode(Qt::IgnoreAspectRatio); // the video fills the window, as it is sized
    layout->addWidget(display_);
    resize(359, 309);
    move(192, 107);
}

void VideoWindow::closeEvent(QCloseEvent *event)
{
    event->accept(); // hidden, not destroyed
    Q_EMIT closedByUser();
}

} // namespace qm
