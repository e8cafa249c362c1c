#include "notepaperwindow.h"
#include "clock.h"
#include "cursorslot.h"
#include "programfolder.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace qm::note {

PadView::PadView(NotePad *pad, QWidget *parent) : QWidget(parent), pad_(pad)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void PadView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.drawImage(event->rect(), pad_->image(), event->rect());
}

void PadView::mousePressEvent(QMouseEvent *event) { Q_EMIT pressed(event->position().toPoint()); }
void PadView::mouseMoveEvent(QMouseEvent *event) { Q_EMIT moved(event->position().toPoint()); }
void PadView::mouseReleaseEvent(QMouseEvent *event) { Q_EMIT released(event->position().toPoint()); }

} // namespace qm::note

using namespace qm::note;

namespace {
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, int x)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 474, 49, 25);
    // Enter on a focused button presses it, as on the other desktop.
    b->setAutoDefault(true);
    return b;
}
} // namespace

NotepaperWindow::NotepaperWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmNote"));
    setWindowTitle(QStringLiteral("Notepaper"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    resize(610, 501);

    drawImg = new PadView(&pad_, this);
    drawImg->setObjectName(QStringLiteral("drawImg"));
    drawImg->setGeometry(0, 0, kPadWidth, kPadHeight);
    drawImg->setFixedSize(kPadWidth, kPadHeight);

    Button1 = makeButton(this, "Button1", QStringLiteral("Space"), 0);
    Button2 = makeButton(this, "Button2", QStringLiteral("Enter"), 48);
    Button3 = makeButton(this, "Button3", QStringLiteral("Clear"), 96);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kPauseMs);
    Timer1->setTimerType(Qt::PreciseTimer);

    connect(Button1, &QPushButton::clicked, this, &NotepaperWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &NotepaperWindow::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &NotepaperWindow::Button3Click);
    connect(Timer1, &QTimer::timeout, this, &NotepaperWindow::Timer1Timer);
    connect(drawImg, &PadView::pressed, this, &NotepaperWindow::drawImgMouseDown);
    connect(drawImg, &PadView::moved, this, &NotepaperWindow::drawImgMouseMove);
    connect(drawImg, &PadView::released, this, &NotepaperWindow::drawImgMouseUp);

    FormCreate();
}

void NotepaperWindow::FormCreate() { startAfresh(); }

void NotepaperWindow::startAfresh()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    pad_.clear();
    loadPenCursor();
    drawImg->update();
}

void NotepaperWindow::loadPenCursor()
{
    qm::CursorSlot::load(qm::programPath(QStringLiteral("icon/PEN01.cur")));
    drawImg->setCursor(qm::CursorSlot::cursor());
}

void NotepaperWindow::showNotepaper()
{
    // The painter shares the cursor slot, so the pen is loaded again on every call.
    if (isVisible())
        loadPenCursor();
    show();
    raise();
    activateWindow();
}

void NotepaperWindow::showEvent(QShowEvent *event)
{
    loadPenCursor();
    QWidget::showEvent(event);
}

void NotepaperWindow::resizeEvent(QResizeEvent *event)
{
    // The buttons keep their distance to the bottom and left edges.
    const int y = height() - 27;
    Button1->move(0, y);
    Button2->move(48, y);
    Button3->move(96, y);
    QWidget::resizeEvent(event);
}

void NotepaperWindow::repaintPad(const QRect &changed)
{
    if (!changed.isEmpty())
        drawImg->update(changed);
}

void NotepaperWindow::drawImgMouseDown(QPoint pos)
{
    setFocus(Qt::MouseFocusReason);
    Timer1->stop();
    repaintPad(pad_.penDown(pos, qm::Clock::now()));
}

void NotepaperWindow::drawImgMouseMove(QPoint pos)
{
    if (const auto to = NotePad::padPointerJump(pos))
        QCursor::setPos(drawImg->mapToGlobal(*to));
    repaintPad(pad_.move(pos));
}

void NotepaperWindow::drawImgMouseUp(QPoint)
{
    pad_.penUp(qm::Clock::now());
    Timer1->start(kPauseMs);
}

void NotepaperWindow::Timer1Timer()
{
    const QDateTime now = qm::Clock::now();
    const auto left = pad_.msUntilDue(now);
    if (left && *left > 0) {
        Timer1->start(static_cast<int>(*left));
        return;
    }
    Timer1->stop();
    repaintPad(pad_.placeIfDue(now));
}

void NotepaperWindow::Button1Click() { pad_.space(); }

void NotepaperWindow::Button2Click() { pad_.enter(); }

void NotepaperWindow::Button3Click() { startAfresh(); }

void NotepaperWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Button1Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NotepaperWindow::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (const auto to = NotePad::windowPointerJump(pos))
        QCursor::setPos(mapToGlobal(*to));
    QWidget::mouseMoveEvent(event);
}
