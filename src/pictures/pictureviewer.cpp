/*
 * Shows the pictures of the picture folder as a grid of thumbnails and hands one chosen picture
 * back at full size. One ThumbnailView per file is placed at once. The ThumbnailLoader fills the
 * views by index through its ready and failed signals, and the failures it reports are gathered
 * and shown in one error when it finishes. A click moves the selection frame. A double-click
 * decodes the full file on a worker thread, and chosenDecoded then emits pictureChosen and closes
 * the dialog. A busy cursor is pushed for each decode and popped in chosenDecoded or in the
 * destructor.
 */
#include "pictureviewer.h"

#include "error.h"
#include "jpegcodec.h"
#include "ui.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace qm {

ThumbnailView::ThumbnailView(int index, const QString &file, QWidget *parent)
    : QWidget(parent), index_(index), file_(file)
{
    // The object name counts from one: index 0 becomes "Image1".
    setObjectName(QStringLiteral("Image%1").arg(index + 1));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QFileInfo(file).fileName());
    resize(kThumbnailSide, kThumbnailSide);
}

void ThumbnailView::setPicture(const QImage &image)
{
    picture_ = image;
    update();
}

void ThumbnailView::setFailed(const QString &reason)
{
    failed_ = true;
    picture_ = QImage();
    // The arrow replaces the hand because choose ignores a failed thumbnail, so a double-click on
    // it does nothing.
    setCursor(Qt::ArrowCursor);
    setToolTip(QStringLiteral("%1: %2").arg(QFileInfo(file_).fileName(), reason));
    update();
}

// Has three states: a failed mark, a plain grey square while the loader has not delivered, and the
// picture itself.
void ThumbnailView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (failed_) {
        p.fillRect(rect(), QColor(245, 245, 245));
        p.setPen(QColor(180, 0, 0));
        // Shrunk by one pixel so the right and bottom edges of the border fall inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, tr("cannot be read"));
    } else if (picture_.isNull()) {
        p.fillRect(rect(), QColor(235, 235, 235)); // still being decoded
    } else {
        // Stretched to the whole widget, with no aspect ratio kept.
        p.drawImage(rect(), picture_);
    }
}

void ThumbnailView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        Q_EMIT clicked(this);
}

void ThumbnailView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        Q_EMIT doubleClicked(this);
}

PictureViewer::PictureViewer(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPic"));
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint);
    resize(511, 506);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto *scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("ScrollBox"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not resizable, so contents_ keeps the height relayout gives it, and the vertical scroll
    // range follows the number of rows.
    scrollArea->setWidgetResizable(false);
    scrollArea->verticalScrollBar()->setSingleStep(20);
    scrollArea->setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea);

    contents_ = new QWidget;
    contents_->setObjectName(QStringLiteral("Contents"));
    contents_->setPalette(pal);
    contents_->setAutoFillBackground(true);
    contents_->resize(480, 120);
    scrollArea->setWidget(contents_);

    selectionFrame_ = new QFrame(contents_);
    selectionFrame_->setObjectName(QStringLiteral("Shape1"));
    selectionFrame_->setGeometry(8, 8, 104, 104);
    selectionFrame_->setStyleSheet(QStringLiteral("QFrame#Shape1 { background: white; border: 1px solid black; }"));
    // Kept beneath the thumbnails: moved two pixels up and left of one and made 104 wide, only its
    // edge shows around it.
    selectionFrame_->lower();

    // Indexes come from the loader, so an index outside the list is ignored.
    connect(&loader_, &ThumbnailLoader::thumbnailReady, this, [this](int i, const QImage &image) {
        if (i >= 0 && i < thumbs_.size())
            thumbs_[i]->setPicture(image);
    });
    connect(&loader_, &ThumbnailLoader::thumbnailFailed, this, &PictureViewer::thumbnailFailed);
    connect(&loader_, &ThumbnailLoader::finished, this, &PictureViewer::loadingFinished);
    connect(&decoding_, &QFutureWatcherBase::finished, this, &PictureViewer::chosenDecoded);
    // Called after the connections, so no signal from the loader is missed.
    loadFolder();
}

PictureViewer::~PictureViewer()
{
    // Decoding is waited for because the viewer's members are going away; since chosenDecoded will
    // then not run, the busy cursor that choose pushed is popped here.
    loader_.cancel();
    if (decoding_.isRunning()) {
        decoding_.waitForFinished();
        QApplication::restoreOverrideCursor();
    }
}

bool PictureViewer::loading() const { return loader_.isRunning(); }

void PictureViewer::loadFolder()
{
    // The places are known at once; the pictures arrive as the workers decode them, so a
    // folder of large photographs neither freezes the window nor fills the memory.
    const QStringList files = listPictureFiles(pictureFolder());
    for (int i = 0; i < files.size(); ++i) {
        auto *thumb = new ThumbnailView(i, files.at(i), contents_);
        connect(thumb, &ThumbnailView::clicked, this, &PictureViewer::select);
        connect(thumb, &ThumbnailView::doubleClicked, this, &PictureViewer::choose);
        thumbs_ << thumb;
    }
    relayout();
    // Queued, so thumbnailsLoaded is emitted after the constructor returns and a caller has had
    // the chance to connect to it.
    if (files.isEmpty())
        QMetaObject::invokeMethod(this, &PictureViewer::loadingFinished, Qt::QueuedConnection);
    else
        loader_.start(files);
}

void PictureViewer::relayout()
{
    for (int i = 0; i < thumbs_.size(); ++i) {
        thumbs_[i]->setGeometry(thumbnailPlace(i));
        thumbs_[i]->show();
    }
    // Four thumbnails per row, rounded up: five files give two rows and a height of 250, and an
    // empty folder still gets one row, a height of 130.
    const int rows = (int(thumbs_.size()) + 3) / 4;
    contents_->resize(480, qMax(1, rows) * 120 + 10);
    // With nothing selected yet, the frame waits at the first place.
    const QRect at = selected_ ? selected_->geometry() : thumbnailPlace(0);
    selectionFrame_->move(at.topLeft() - QPoint(2, 2));
}

void PictureViewer::select(ThumbnailView *thumb)
{
    selected_ = thumb;
    selectionFrame_->move(thumb->pos() - QPoint(2, 2));
}

void PictureViewer::choose(ThumbnailView *thumb)
{
    // Only one full decode runs at a time: a second double-click during a decode is dropped, as is
    // one on a thumbnail that failed.
    if (thumb->failed() || decoding())
        return;
    // The full picture is decoded on a worker thread; the viewer keeps answering meanwhile.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const QString file = thumb->file();
    // The path is captured by value, so the worker does not depend on the thumbnail widget.
    decoding_.setFuture(QtConcurrent::run(
        [file] { return catchingErrors([&](QString *warning) { return jpeg::decodeFile(file, warning); }); }));
}

void PictureViewer::chosenDecoded()
{
    QApplication::restoreOverrideCursor();
    // An error keeps the dialog open so another picture can be tried; a warning still hands over
    // the part that was read, after telling the user.
    const PictureResult d = decoding_.result();
    if (!d.error.isEmpty()) {
        Ui::instance().error(d.error);
        return;
    }
    if (!d.warning.isEmpty())
        Ui::instance().message(partlyReadMessage(d.warning));
    chosen_ = d.picture;
    Q_EMIT pictureChosen(chosen_);
    accept();
}

void PictureViewer::thumbnailFailed(int index, const QString &reason)
{
    if (index < 0 || index >= thumbs_.size())
        return;
    // The others stay where they are: nothing shifts under the pointer.
    ThumbnailView *thumb = thumbs_[index];
    // Gathered here and reported together by loadingFinished, not one message box per file.
    failures_ << QStringLiteral("%1: %2").arg(QFileInfo(thumb->file()).fileName(), reason);
    thumb->setFailed(reason);
}

void PictureViewer::loadingFinished()
{
    if (!failures_.isEmpty()) {
        const QString text = tr("These pictures could not be read:\n") + failures_.join(QLatin1Char('\n'));
        // Cleared before the error box is shown, so a later finish reports only new failures.
        failures_.clear();
        Ui::instance().error(text);
    }
    Q_EMIT thumbnailsLoaded();
}

} // namespace qm
