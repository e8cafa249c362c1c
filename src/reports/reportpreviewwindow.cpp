/*
 * Builds a dialog around a ReportPageView over the window's own ReportPages, with a toolbar whose
 * actions drive the view and whose page box and zoom label follow the view's signals. Changes to
 * the query's rows are gathered into one reload that runs after control returns to the event loop,
 * and that reload recounts the pages. Print… edits the kept printer_ in the print dialog, then
 * printTo lays the pages onto it behind a progress window.
 */
#include "reportpreviewwindow.h"
#include "recordquery.h"
#include "reportpageview.h"
#include "reportprinting.h"
#include "ui.h"

#include <QAction>
#include <QLabel>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qm {

// pages_ is declared before view_, so it is built first and the address given to the view already
// points to a constructed object.
ReportPreviewWindow::ReportPreviewWindow(ReportKind kind, RecordQuery *query, QWidget *parent)
    : QDialog(parent), pages_(kind, query), view_(new ReportPageView(&pages_, this))
{
    setObjectName(pages_.layout().form);
    setWindowTitle(pages_.layout().title);
    prepareReportPrinter(printer_, kind);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolbar goes into the layout before the view, so it sits above it; its connections need
    // view_, which the initialiser list has already made.
    buildToolBar(layout);
    view_->setObjectName(QStringLiteral("pageView"));
    view_->setAccessibleName(tr("Pages"));
    layout->addWidget(view_, 1);
    connect(view_, &ReportPageView::currentPageChanged, this, &ReportPreviewWindow::showCurrentPage);
    connect(view_, &ReportPageView::zoomChanged, this, &ReportPreviewWindow::showZoom);
    // Rows that change while the preview is open (mail received meanwhile) change its pages.
    connect(query, &RecordQuery::reset, this, &ReportPreviewWindow::reloadLater);
    // Each of these row signals goes to reloadLater, so a burst of them costs only one reload.
    connect(query, &RecordQuery::rowsInserted, this, &ReportPreviewWindow::reloadLater);
    connect(query, &RecordQuery::rowInserted, this, &ReportPreviewWindow::reloadLater);
    connect(query, &RecordQuery::rowRemoved, this, &ReportPreviewWindow::reloadLater);
    connect(query, &RecordQuery::rowChanged, this, &ReportPreviewWindow::reloadLater);
    // Fills the page box's range and the "of N" label from the start, before the view has
    // signalled any page change.
    showCurrentPage(view_->currentPage());
    resize(900, 1000);
    view_->setFocus();
}

ReportPreviewWindow::~ReportPreviewWindow() = default;

// With a key, the action gets it as a shortcut and the tooltip shows it in the platform's own
// notation after the text; without one, the tooltip is just the text.
QAction *ReportPreviewWindow::makeAction(const QString &name, const QString &text, const QString &icon,
    const QKeySequence &key)
{
    auto *action = new QAction(QIcon::fromTheme(icon), text, this);
    action->setObjectName(name);
    action->setToolTip(text);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    }
    return action;
}

void ReportPreviewWindow::buildToolBar(QLayout *layout)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(bar);
    addPageBrowsing(bar);
    bar->addSeparator();
    addZoom(bar);
    bar->addSeparator();
    QAction *print = makeAction(QStringLiteral("printAction"), tr("Print…"), QStringLiteral("document-print"),
        QKeySequence::Print);
    QAction *close = makeAction(QStringLiteral("closeAction"), tr("Close"), QStringLiteral("window-close"));
    connect(print, &QAction::triggered, this, &ReportPreviewWindow::print);
    connect(close, &QAction::triggered, this, &QDialog::reject);
    bar->addActions({print, close});
}

void ReportPreviewWindow::addPageBrowsing(QToolBar *bar)
{
    // Page browsing: the keys for it (Page Up/Down, Home, End) belong to the page view.
    QAction *first = makeAction(QStringLiteral("firstPageAction"), tr("First page"), QStringLiteral("go-first"));
    QAction *previous
        = makeAction(QStringLiteral("previousPageAction"), tr("Previous page"), QStringLiteral("go-previous"));
    QAction *next = makeAction(QStringLiteral("nextPageAction"), tr("Next page"), QStringLiteral("go-next"));
    QAction *last = makeAction(QStringLiteral("lastPageAction"), tr("Last page"), QStringLiteral("go-last"));
    // Short texts on the buttons, so that the bar fits a narrow screen; the full ones in tips.
    first->setIconText(tr("First"));
    previous->setIconText(tr("Previous"));
    next->setIconText(tr("Next"));
    last->setIconText(tr("Last"));
    // setCurrentPage clamps, so Previous on page 1 asks for 0 and stays on 1, and Next on the last
    // page stays there.
    connect(first, &QAction::triggered, this, [this] { view_->setCurrentPage(1); });
    connect(previous, &QAction::triggered, this, [this] { view_->setCurrentPage(view_->currentPage() - 1); });
    connect(next, &QAction::triggered, this, [this] { view_->setCurrentPage(view_->currentPage() + 1); });
    connect(last, &QAction::triggered, this, [this] { view_->setCurrentPage(view_->pageCount()); });
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName(QStringLiteral("pageBox"));
    pageBox_->setAccessibleName(tr("Page"));
    // valueChanged fires only on Enter or focus loss, so typing "12" does not jump to page 1
    // first.
    pageBox_->setKeyboardTracking(false);
    pageCountLabel_ = new QLabel(bar);
    pageCountLabel_->setObjectName(QStringLiteral("pageCountLabel"));
    // The way back, view to box, goes through showCurrentPage, which blocks this signal so the two
    // do not feed each other.
    connect(pageBox_, &QSpinBox::valueChanged, view_, &ReportPageView::setCurrentPage);
    bar->addActions({first, previous});
    bar->addWidget(new QLabel(tr("Page") + QLatin1Char(' '), bar));
    bar->addWidget(pageBox_);
    bar->addWidget(pageCountLabel_);
    bar->addActions({next, last});
}

void ReportPreviewWindow::addZoom(QToolBar *bar)
{
    fitWidth_ = makeAction(QStringLiteral("fitWidthAction"), tr("Fit width"), QStringLiteral("zoom-fit-width"));
    fitPage_ = makeAction(QStringLiteral("fitPageAction"), tr("Fit page"), QStringLiteral("zoom-fit-best"));
    // Their checked state is set in showZoom from the view's fit.
    fitWidth_->setCheckable(true);
    fitPage_->setCheckable(true);
    QAction *zoomOut = makeAction(QStringLiteral("zoomOutAction"), tr("Zoom out"), QStringLiteral("zoom-out"),
        QKeySequence::ZoomOut);
    QAction *zoomIn
        = makeAction(QStringLiteral("zoomInAction"), tr("Zoom in"), QStringLiteral("zoom-in"), QKeySequence::ZoomIn);
    connect(fitWidth_, &QAction::triggered, this, [this] { view_->setFit(ReportPageView::Fit::Width); });
    connect(fitPage_, &QAction::triggered, this, [this] { view_->setFit(ReportPageView::Fit::Page); });
    connect(zoomOut, &QAction::triggered, view_, &ReportPageView::zoomOut);
    connect(zoomIn, &QAction::triggered, view_, &ReportPageView::zoomIn);
    zoomLabel_ = new QLabel(bar);
    zoomLabel_->setObjectName(QStringLiteral("zoomLabel"));
    // Reserves room for a three-digit percentage, so the width stays the same as the zoom changes.
    zoomLabel_->setMinimumWidth(zoomLabel_->fontMetrics().horizontalAdvance(QStringLiteral(" 500 % ")));
    zoomLabel_->setAlignment(Qt::AlignCenter);
    bar->addActions({fitWidth_, fitPage_, zoomOut});
    bar->addWidget(zoomLabel_);
    bar->addAction(zoomIn);
    // The view has not signalled a zoom yet, so the label and fit checks are filled in here.
    showZoom(view_->zoom());
}

void ReportPreviewWindow::showCurrentPage(int page)
{
    // Blocks valueChanged so that showing the page does not send it back to setCurrentPage.
    const QSignalBlocker blocker(pageBox_);
    // The range is set before the value: after a reload grows the count from 3 to 5, setValue(5)
    // under the old range 1..3 would become 3.
    pageBox_->setRange(1, view_->pageCount());
    pageBox_->setValue(page);
    pageCountLabel_->setText(QLatin1Char(' ') + tr("of %1").arg(view_->pageCount()) + QLatin1Char(' '));
}

void ReportPreviewWindow::showZoom(double zoom)
{
    // A zoom of 1.25 shows as "125 %".
    zoomLabel_->setText(tr("%1 %").arg(qRound(zoom * 100)));
    fitWidth_->setChecked(view_->fit() == ReportPageView::Fit::Width);
    fitPage_->setChecked(view_->fit() == ReportPageView::Fit::Page);
}

void ReportPreviewWindow::reloadLater()
{
    // Once, after the query has finished changing.
    if (reloadPending_)
        return;
    reloadPending_ = true;
    // A zero timeout runs after the signals of the current change have all been handled; clearing
    // the flag first lets a later change schedule another reload.
    QTimer::singleShot(0, this, [this] {
        reloadPending_ = false;
        // The pages are invalidated before the view reloads, so the view recounts from the new
        // rows.
        pages_.invalidate();
        view_->reload();
        // The count may change while the current page does not, so the box and label are refreshed
        // here too.
        showCurrentPage(view_->currentPage());
    });
}

void ReportPreviewWindow::print()
{
    // The dialog edits printer_ in place, so the chosen printer and range carry over to the next
    // Print….
    QPrintDialog dialog(&printer_, this);
    // Limits the range the user can enter to the pages the report has.
    dialog.setMinMax(1, view_->pageCount());
    if (dialog.exec() == QDialog::Accepted)
        printTo(&printer_);
}

int ReportPreviewWindow::printTo(QPrinter *printer)
{
    // Printing every page is what the user asked for: it may take a while, with progress.
    QProgressDialog progress(tr("Printing %1…").arg(pages_.layout().title), tr("Cancel"), 0, view_->pageCount(), this);
    progress.setWindowModality(Qt::WindowModal);
    // Jobs finishing within half a second never show the progress window.
    progress.setMinimumDuration(500);
    bool cancelled = false, failed = false;
    // Stays -1 when the print fails before it returns, which the check below relies on.
    int printed = -1;
    // Rows that cannot be read end the job with their own message.
    failed = !guarded([&] {
        printed = pages_.print(printer, [&](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            // Returning false from the callback asks pages_.print to stop.
            cancelled = progress.wasCanceled();
            return !cancelled;
        });
    });
    // Only a -1 that is neither a cancel nor a caught failure gets this message; an empty output
    // file name means a printer rather than a file.
    if (printed < 0 && !cancelled && !failed)
        showError(printer->outputFileName().isEmpty()
                ? tr("The report could not be printed on %1.").arg(printer->printerName())
                : tr("The report could not be written to %1.").arg(printer->outputFileName()));
    return printed;
}

} // namespace qm
