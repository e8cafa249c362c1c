#pragma once
// The preview's pages in a scrolling column: only the pages in view are laid out and
// painted, each when it first comes into view, and a few are kept for scrolling back.
#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>

namespace qm {

class ReportPages;

class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Fit { Width, Page, None };

    explicit ReportPageView(const ReportPages *pages, QWidget *parent = nullptr);

    int pageCount() const { return pageCount_; }
    int currentPage() const { return current_; }
    // Scrolls page (1-based, clamped) to the top of the view.
    void setCurrentPage(int page);

    Fit fit() const { return fit_; }
    void setFit(Fit fit);
    // Screen pixels per millimetre of paper over the screen's own: 1 is the paper's size.
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();

    // The pages changed (the report's rows did): recounts them and paints them anew.
    void reload();
    // The pages whose images are kept now (those in view among them).
    QList<int> keptPages() const { return recent_; }

Q_SIGNALS:
    void currentPageChanged(int page);
    void zoomChanged(double zoom);
    void pageRendered(int page); // a page was laid out into an image for the screen

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QSize pageSize() const; // one page on screen, in pixels
    int pageTop(int page) const; // in the column's coordinates
    void applyZoom(double zoom, int keepPage);
    double fittedZoom() const;
    void updateScrollBars();
    void updateCurrentPage();
    const QImage &pageImage(int page);
    void dropImagesOutOf(int first, int last);

    const ReportPages *pages_;
    int pageCount_ = 1;
    int current_ = 1;
    bool settingPage_ = false;
    Fit fit_ = Fit::Width;
    double zoom_ = 1;
    QHash<int, QImage> images_;
    QList<int> recent_; // pages in images_, the last painted last
};

} // namespace qm
