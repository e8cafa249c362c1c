#pragma once
// The print preview the "Print" buttons show: the report's pages in a scrolling column,
// laid out as they come into view, with page browsing, zoom and printing. Its objectName
// is the report form's name and its caption the report title.
#include "reportpages.h"

#include <QDialog>
#include <QPrinter>

class QAction;
class QLabel;
class QSpinBox;
class QToolBar;

namespace qm {

class RecordQuery;
class ReportPageView;

class ReportPreviewWindow : public QDialog {
    Q_OBJECT
public:
    ReportPreviewWindow(ReportKind kind, RecordQuery *query, QWidget *parent = nullptr);
    ~ReportPreviewWindow() override;

    ReportPageView *view() const { return view_; }
    const ReportPages &pages() const { return pages_; }
    // The printer Print… offers, set up for the report (A4, the title as the job's name).
    QPrinter *printer() { return &printer_; }
    // Asks for a printer and a range in the print dialog, then prints.
    void print();
    // Prints onto printer (its range) with a progress window; returns the pages printed,
    // or -1 when cancelled or failed (a failure is shown).
    int printTo(QPrinter *printer);

private:
    QAction *makeAction(const QString &name, const QString &text, const QString &icon, const QKeySequence &key = {});
    void buildToolBar(QLayout *layout);
    void addPageBrowsing(QToolBar *bar);
    void addZoom(QToolBar *bar);
    void showCurrentPage(int page);
    void showZoom(double zoom);
    void reloadLater();

    ReportPages pages_;
    QPrinter printer_{QPrinter::HighResolution};
    ReportPageView *view_;
    QSpinBox *pageBox_ = nullptr;
    QLabel *pageCountLabel_ = nullptr;
    QLabel *zoomLabel_ = nullptr;
    QAction *fitWidth_ = nullptr;
    QAction *fitPage_ = nullptr;
    bool reloadPending_ = false;
};

} // namespace qm
