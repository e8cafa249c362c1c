/*
 * Builds the progress window: a borderless, always-on-top frame with a yellow, word-wrapped label
 * over a bar that runs 0 to 100 until setMaximum() changes it. A Cancel button stays hidden until
 * offerCancel() and then passes its click on as cancelRequested().
 */
#include "progresswindow.h"
#include "windowplacement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

ProgressWindow::ProgressWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("TprogressFrm"));
    setAttribute(Qt::WA_ShowWithoutActivating); // it does not take input from the user's work
    setFixedSize(278, 163);
    setCursor(Qt::WaitCursor);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x5f)); // yellow text needs a dark ground
    setPalette(pal);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("Label4"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(16);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: yellow;"));
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("ProgressBar1"));
    bar->setRange(0, 100);
    bar->setValue(1);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(16, 16, 16, 24);
    l->addWidget(label, 1);
    l->addWidget(bar);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // The window shows a wait cursor, so the button sets its own arrow cursor to look clickable.
    cancelButton->setCursor(Qt::ArrowCursor);
    cancelButton->hide();
    connect(cancelButton, &QPushButton::clicked, this, &ProgressWindow::cancelRequested);
    l->addWidget(cancelButton, 0, Qt::AlignRight);

    // The window has a fixed size, so centring it once at construction leaves it centred.
    centreOnScreen(this);
}

void ProgressWindow::setText(const QString &text) { label->setText(text); }
// QProgressBar resets itself when its value falls outside the new range, so a position above the
// new maximum is lost.
void ProgressWindow::setMaximum(int maximum) { bar->setMaximum(maximum); }
void ProgressWindow::setPosition(int position) { bar->setValue(position); }
int ProgressWindow::position() const { return bar->value(); }
int ProgressWindow::maximum() const { return bar->maximum(); }
void ProgressWindow::offerCancel() { cancelButton->show(); }

} // namespace qm
