#pragma once
// A report over a query as pages laid out one at a time, when they are wanted. Every page
// holds the same number of bands, so the page count follows from the rows' count and any
// page is laid out from its own rows alone: the preview shows its first page at once and
// lays out only the pages in view, however long the report.
#include "reportlayout.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <functional>

class QPrinter;

namespace qm {

class RecordQuery;

class ReportPages {
public:
    ReportPages(ReportKind kind, RecordQuery *query);

    const ReportLayout &layout() const { return *layout_; }
    int pageCount() const;
    // Page (1-based) laid out for a device of the given resolution.
    LaidOutReport layOutPage(int page, const QPaintDevice *metrics) const;
    // Page painted into an image of the given size in device pixels (dpr: its pixel ratio).
    // Pages are laid out at the printer's resolution, as they print, and kept for a while.
    QImage renderPage(int page, QSize pixels, qreal dpr = 1) const;
    // The rows changed: forgets what was laid out.
    void invalidate();

    // Paints the pages the printer's range names (all by default) onto it, a device page
    // each, in as many copies as it asks for and cannot make itself. progress(done, total) is asked after each page;
    // false cancels the job. Returns the pages printed, or -1 when cancelled or the printer could not start.
    int print(QPrinter *printer, const std::function<bool(int done, int total)> &progress = {}) const;

private:
    ReportRows rowsOfPage(int page) const;
    const LaidOutReport &previewPage(int page) const;

    const ReportLayout *layout_;
    RecordQuery *query_;
    QImage metrics_; // the printer's resolution, for the preview's layout
    mutable QHash<int, LaidOutReport> laidOut_;
    mutable QList<int> recent_; // pages in laidOut_, the last used last
};

// What walking the report leaves behind: a pending row settled and the last row current.
void walkForReport(RecordQuery *query);

} // namespace qm
