/*
 * Puts the window-free NotePad on screen and feeds it. PadView paints the pad picture and turns
 * mouse events into pressed, moved and released signals. The window hands each of these to the pad
 * with the program clock's time and repaints only the rectangle the pad reports as changed. A
 * pen-up starts the pause timer, a pen-down stops it, and its timeout places the pending glyph
 * once the pad says it is due. The Space, Enter and Clear buttons call straight into the pad, and
 * the pen cursor is loaded from the program folder when the window is shown.
 */
#include "notepaperwindow.h"
#include "clock.h"
#include "cursorslot.h"
#include "programfolder.h"
#include "ui.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace qm::note {

PadView::PadView(NotePad *pad, QWidget *parent) : QWidget(parent), pad_(pad)
{
    // The view paints every pixel it is asked for from the pad picture, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // With tracking on, moved is emitted with no button held as well, so the pad and the pointer
    // jump see hovering too.
    setMouseTracking(true);
}

void PadView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // Only the damaged region is copied, with no mapping: the view sits at the window's top left
    // with the pad's fixed size, so view and pad coordinates are the same.
    p.drawImage(event->rect(), pad_->image(), event->rect());
}

void PadView::mousePressEvent(QMouseEvent *event) { Q_EMIT pressed(event->position().toPoint()); }
void PadView::mouseMoveEvent(QMouseEvent *event) { Q_EMIT moved(event->position().toPoint()); }
void PadView::mouseReleaseEvent(QMouseEvent *event) { Q_EMIT released(event->position().toPoint()); }

} // namespace qm::note

namespace qm {

using namespace note;

namespace {
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, int x)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // This y holds only until the first resize, which moves the buttons to 27 pixels above the
    // bottom edge.
    b->setGeometry(x, 474, 49, 25);
    // Enter on a focused button presses it, as on the other desktop.
    b->setAutoDefault(true);
    return b;
}
} // namespace

NotepaperWindow::NotepaperWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmNote"));
    setWindowTitle(tr("Notepaper"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    resize(610, 501);

    padView_ = new PadView(&pad_, this);
    padView_->setObjectName(QStringLiteral("drawImg"));
    padView_->setGeometry(0, 0, kPadWidth, kPadHeight);
    padView_->setFixedSize(kPadWidth, kPadHeight);

    spaceButton_ = makeButton(this, "Button1", tr("Space"), 0);
    enterButton_ = makeButton(this, "Button2", tr("Enter"), 48);
    clearButton_ = makeButton(this, "Button3", tr("Clear"), 96);

    pauseTimer_ = new QTimer(this);
    pauseTimer_->setObjectName(QStringLiteral("Timer1"));
    pauseTimer_->setInterval(kPauseMs);
    pauseTimer_->setTimerType(Qt::PreciseTimer);

    connect(spaceButton_, &QPushButton::clicked, this, &NotepaperWindow::space);
    connect(enterButton_, &QPushButton::clicked, this, &NotepaperWindow::enter);
    connect(clearButton_, &QPushButton::clicked, this, &NotepaperWindow::clear);
    connect(pauseTimer_, &QTimer::timeout, this, &NotepaperWindow::placeGlyph);
    connect(padView_, &PadView::pressed, this, &NotepaperWindow::penDown);
    connect(padView_, &PadView::moved, this, &NotepaperWindow::penMove);
    connect(padView_, &PadView::released, this, &NotepaperWindow::penUp);

    FormCreate();
}

void NotepaperWindow::FormCreate() { startAfresh(); }

void NotepaperWindow::startAfresh()
{
    // Every fresh start, Clear included, maximizes the window again.
    setWindowState(windowState() | Qt::WindowMaximized);
    pad_.clear();
    loadPenCursor();
    padView_->update();
}

void NotepaperWindow::loadPenCursor()
{
    qm::CursorSlot::load(qm::programPath(QStringLiteral("icon/PEN01.cur")));
    padView_->setCursor(qm::CursorSlot::cursor());
}

void NotepaperWindow::showNotepaper()
{
    // The painter shares the cursor slot, so the pen is loaded again on every call.
    if (isVisible())
        loadPenCursor();
    // A hidden window gets the pen from showEvent as it appears, so the cursor is loaded in either
    // case.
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
    // With the 25-pixel button height this leaves a 2-pixel margin below; at the starting height
    // of 501 it gives y = 474, the place makeButton used.
    spaceButton_->move(0, y);
    enterButton_->move(48, y);
    clearButton_->move(96, y);
    QWidget::resizeEvent(event);
}

void NotepaperWindow::repaintPad(const QRect &changed)
{
    // An empty rectangle means the pad changed nothing, as when placeIfDue finds no glyph due.
    if (!changed.isEmpty())
        padView_->update(changed);
}

void NotepaperWindow::penDown(QPoint pos)
{
    setFocus(Qt::MouseFocusReason);
    // A new stroke belongs to the same glyph, so the pending placement is cancelled; the pad
    // itself places a glyph whose full pause has already passed.
    pauseTimer_->stop();
    repaintPad(pad_.penDown(pos, qm::Clock::now()));
}

void NotepaperWindow::penMove(QPoint pos)
{
    // The jump comes back in pad coordinates, so it is mapped to the screen through the view.
    if (const auto to = NotePad::padPointerJump(pos))
        QCursor::setPos(padView_->mapToGlobal(*to));
    repaintPad(pad_.move(pos));
}

void NotepaperWindow::penUp(QPoint)
{
    pad_.penUp(qm::Clock::now());
    // The full pause is counted again from every pen-up, so only the last stroke's pen-up decides
    // when the glyph is placed.
    pauseTimer_->start(kPauseMs);
}

void NotepaperWindow::placeGlyph()
{
    const QDateTime now = qm::Clock::now();
    const auto left = pad_.msUntilDue(now);
    // If the pad is not yet due when the timer fires, the timer is started again for the remaining
    // milliseconds instead of placing early; with nothing waiting, left is nullopt and placeIfDue
    // returns an empty rectangle.
    if (left && *left > 0) {
        pauseTimer_->start(static_cast<int>(*left));
        return;
    }
    pauseTimer_->stop();
    repaintPad(pad_.placeIfDue(now));
}

bool NotepaperWindow::mayQuit()
{
    // A blank pad lets the program end without asking.
    if (pad_.isBlank())
        return true;
    show();
    raise();
    // Index 0 is Discard; any other answer keeps the program running.
    return Ui::instance().choose(tr("Notepaper"),
               tr("The notepaper holds writing that cannot be saved. Discard it and close Quillmate?"),
               {tr("&Discard"), tr("Cancel")})
        == 0;
}

void NotepaperWindow::space() { pad_.space(); }

void NotepaperWindow::enter() { pad_.enter(); }

void NotepaperWindow::clear() { startAfresh(); }

void NotepaperWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        space();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NotepaperWindow::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Here the position is in window coordinates, so it is mapped to the screen through the window
    // itself.
    if (const auto to = NotePad::windowPointerJump(pos))
        QCursor::setPos(mapToGlobal(*to));
    QWidget::mouseMoveEvent(event);
}

} // namespace qm
