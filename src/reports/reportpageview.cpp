/*
 * Shows the report's pages in one scrolled column and draws only those in view. Page size follows
 * the screen's DPI and zoom_; the scroll bars span the whole column, and current_ follows the
 * scroll position except while setCurrentPage is moving it. Page images come from ReportPages and
 * are cached for the current zoom until dropImagesOutOf trims the ones out of view. Zooming, fit
 * modes and resizes all go through applyZoom, which clears the cache, resizes the scroll range and
 * scrolls back to the page that was current.
 */
#include "reportpageview.h"
#include "error.h"
#include "reportpages.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr int kGap = 16; // pixels around and between the pages
constexpr double kZoomStep = 1.25, kMinZoom = 0.1, kMaxZoom = 5;
constexpr qsizetype kKeptOutOfView = 4; // images kept for scrolling back
constexpr qsizetype kKeptBytes = 64 << 20; // and the memory they may take

} // namespace

ReportPageView::ReportPageView(const ReportPages *pages, QWidget *parent)
    : QAbstractScrollArea(parent), pages_(pages), pageCount_(pages->pageCount())
{
    // Always there, so that fitting the width does not make it come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Mid);
    viewport()->setAutoFillBackground(true);
    updateScrollBars();
}

// At 96 dpi and zoom 1 a page is 794 × 1123 pixels; each side is at least one pixel.
QSize ReportPageView::pageSize() const
{
    const double px = logicalDpiX() / 25.4 * zoom_;
    return QSize(std::max(1, qRound(kPageWidthMm * px)), std::max(1, qRound(kPageHeightMm * px)));
}

// Each page has a gap above it: page 2 of 794 × 1123 pages starts at 16 + 1139 = 1155.
int ReportPageView::pageTop(int page) const { return kGap + (page - 1) * (pageSize().height() + kGap); }

// Fit::Width uses the viewport's width less a gap on each side: 826 pixels at 96 dpi give (826 −
// 32) / 793.7 ≈ 1.0; the other fit also keeps the whole height in view.
double ReportPageView::fittedZoom() const
{
    const double px = logicalDpiX() / 25.4;
    const double width = (viewport()->width() - 2 * kGap) / (kPageWidthMm * px);
    if (fit_ == Fit::Width)
        return width;
    return std::min(width, (viewport()->height() - 2 * kGap) / (kPageHeightMm * px));
}

// Fit::None leaves the zoom as it is.
void ReportPageView::setFit(Fit fit)
{
    fit_ = fit;
    if (fit_ != Fit::None)
        applyZoom(fittedZoom(), current_);
}

// An explicit zoom ends fitting, so later resizes keep it.
void ReportPageView::setZoom(double zoom)
{
    fit_ = Fit::None;
    applyZoom(zoom, current_);
}

void ReportPageView::zoomIn() { setZoom(zoom_ * kZoomStep); }

void ReportPageView::zoomOut() { setZoom(zoom_ / kZoomStep); }

// The zoom is clamped to 0.1–5, and zoomChanged is emitted even when the value stays, so a control
// can show the clamped value.
void ReportPageView::applyZoom(double zoom, int keepPage)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (std::abs(zoom - zoom_) > 1e-6) {
        zoom_ = zoom;
        // The images were rendered at the old size, so all of them are dropped.
        images_.clear();
        recent_.clear();
        // The range has to change before scrolling back to keepPage, or the page's new top could
        // lie outside it.
        updateScrollBars();
        setCurrentPage(keepPage);
        viewport()->update();
    }
    Q_EMIT zoomChanged(zoom_);
}

void ReportPageView::updateScrollBars()
{
    const QSize page = pageSize(), view = viewport()->size();
    // The column's full height: a gap, then each page followed by a gap.
    const int height = kGap + pageCount_ * (page.height() + kGap), width = page.width() + 2 * kGap;
    verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(std::max(1, page.height() / 20));
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 20));
}

void ReportPageView::setCurrentPage(int page)
{
    page = std::clamp(page, 1, pageCount_);
    {
        // The page asked for is the current one, even where the column's end keeps it
        // from the top of the view.
        const QScopedValueRollback<bool> guard(settingPage_, true);
        // Puts the page's top gap at the top of the view; setValue clamps to the range, so near
        // the end the page may sit lower.
        verticalScrollBar()->setValue(pageTop(page) - kGap);
    }
    if (page != current_) {
        current_ = page;
        Q_EMIT currentPageChanged(current_);
    }
}

void ReportPageView::updateCurrentPage()
{
    if (settingPage_)
        return;
    const QScrollBar *bar = verticalScrollBar();
    const int slot = pageSize().height() + kGap;
    // Picks the page under the point half a view, at most half a slot, below the top: with
    // 1139-pixel slots, a 700-pixel view and a value of 900, (900 + 350) / 1139 = 1 gives page 2.
    int page = 1 + (bar->value() + std::min(viewport()->height(), slot) / 2) / slot;
    // At the bottom of the range the last page is current, since it may never reach the top of the
    // view.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        page = pageCount_;
    page = std::clamp(page, 1, pageCount_);
    if (page != current_) {
        current_ = page;
        Q_EMIT currentPageChanged(current_);
    }
}

// Takes the page count anew and drops every image; ReportPages keeps its own laid-out pages until
// its invalidate is called.
void ReportPageView::reload()
{
    pageCount_ = pages_->pageCount();
    images_.clear();
    recent_.clear();
    updateScrollBars();
    if (current_ > pageCount_)
        setCurrentPage(pageCount_);
    viewport()->update();
}

// The page is touched in recent_ even on a cache hit, so it counts as most recent. A new image has
// pageSize() × dpr physical pixels, and pageRendered is emitted only when an image is made.
const QImage &ReportPageView::pageImage(int page)
{
    recent_.removeOne(page);
    recent_.append(page);
    auto it = images_.find(page);
    if (it != images_.end())
        return *it;
    const qreal dpr = devicePixelRatioF();
    QImage image;
    try {
        image = pages_->renderPage(page, pageSize() * dpr, dpr);
    } catch (const Error &e) {
        // The rows could not be read: the page says why instead of ending the preview.
        image = QImage(pageSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawText(image.rect().adjusted(8, 8, -8, -8), Qt::TextWordWrap,
            tr("This page cannot be shown: %1").arg(e.message()));
    }
    Q_EMIT pageRendered(page);
    return *images_.insert(page, image);
}

// Pages from first to last are in view and are never dropped here.
void ReportPageView::dropImagesOutOf(int first, int last)
{
    qsizetype outOfView = 0, bytes = 0;
    for (int page : std::as_const(recent_))
        if (page < first || page > last) {
            ++outOfView;
            bytes += images_.value(page).sizeInBytes();
        }
    // The oldest first, until a few are left and they take little memory (pages zoomed
    // in are large).
    for (qsizetype i = 0; i < recent_.size() && (outOfView > kKeptOutOfView || bytes > kKeptBytes);) {
        const int page = recent_[i];
        if (page < first || page > last) {
            // take removes the image and hands back its size to subtract.
            bytes -= images_.take(page).sizeInBytes();
            recent_.removeAt(i);
            --outOfView;
        } else {
            ++i;
        }
    }
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QSize size = pageSize();
    const int slot = size.height() + kGap, top = verticalScrollBar()->value();
    const int viewWidth = viewport()->width(), contentWidth = size.width() + 2 * kGap;
    // A page narrower than the view is centred; otherwise it follows the horizontal scroll bar.
    const int left = contentWidth <= viewWidth ? (viewWidth - size.width()) / 2 : kGap - horizontalScrollBar()->value();
    // The first page whose slot reaches below the view's top; the clamp keeps it valid when
    // scrolled past the end.
    const int first = std::clamp(1 + std::max(0, top - kGap) / slot, 1, pageCount_);
    int last = first;
    // Drawing stops at the first page whose top is below the view.
    for (int page = first; page <= pageCount_ && pageTop(page) - top < viewport()->height(); ++page) {
        const QRect rect(QPoint(left, pageTop(page) - top), size);
        painter.drawImage(rect.topLeft(), pageImage(page));
        painter.setPen(palette().color(QPalette::Shadow));
        // The frame is drawn one pixel outside the page's top and left edges.
        painter.drawRect(rect.adjusted(-1, -1, 0, 0));
        last = page;
    }
    // The images are trimmed after each paint, once the visible range is known.
    dropImagesOutOf(first, last);
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // current_ is saved before the scroll bars change, since clamping their value scrolls the view
    // and may move current_.
    const int keep = current_;
    updateScrollBars();
    if (fit_ != Fit::None)
        applyZoom(fittedZoom(), keep);
}

void ReportPageView::scrollContentsBy(int, int)
{
    viewport()->update();
    updateCurrentPage();
}

void ReportPageView::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    // The page keys move by whole pages through setCurrentPage rather than by the scroll bar's
    // page step.
    case Qt::Key_PageDown:
        setCurrentPage(current_ + 1);
        break;
    case Qt::Key_PageUp:
        setCurrentPage(current_ - 1);
        break;
    case Qt::Key_Home:
        setCurrentPage(1);
        break;
    case Qt::Key_End:
        setCurrentPage(pageCount_);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Without Control these keys go on to the scroll area.
        control ? zoomIn() : QAbstractScrollArea::keyPressEvent(event);
        break;
    case Qt::Key_Minus:
        control ? zoomOut() : QAbstractScrollArea::keyPressEvent(event);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void ReportPageView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // One zoom step per wheel event, whatever the size of the delta; the event is accepted so it
    // goes no further.
    const int delta = event->angleDelta().y();
    if (delta > 0)
        zoomIn();
    else if (delta < 0)
        zoomOut();
    event->accept();
}

} // namespace qm
