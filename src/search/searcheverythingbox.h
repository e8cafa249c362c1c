#pragma once
// "Search everything": a box that searches every kind as the user types and shows the
// hits grouped by kind in a list below it; Enter or a click opens a hit where it lives,
// through the SearchTarget the main window implements.
#include "searchquery.h"

#include <QTimer>
#include <QWidget>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {

class SearchService;

class SearchTarget {
public:
    virtual ~SearchTarget() = default;
    // Shows the item where it lives (its panel with its row current, its window, its page).
    virtual void openSearchHit(SearchKind kind, qint64 rowid) = 0;
};

class SearchEverythingBox : public QWidget {
    Q_OBJECT
public:
    SearchEverythingBox(SearchService *service, SearchTarget *target, QWidget *parent = nullptr);

    QLineEdit *edit() const { return edit_; }
    QTreeWidget *results() const { return results_; }
    // Focuses the box with its text selected (Ctrl+K).
    void focusBox();
    // Shows the index build's progress in the box's place-holder while it runs.
    void showBuildProgress(int done, int total);
    void buildFinished(const QString &error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textTyped();
    void showResults(const QString &text, const SearchOutcome &outcome);
    void moveCurrent(int step);
    void openItem(QTreeWidgetItem *item);
    void placePopup();

    SearchService *service_;
    SearchTarget *target_;
    QLineEdit *edit_ = nullptr;
    QWidget *popup_ = nullptr;
    QTreeWidget *results_ = nullptr;
    QTimer typing_;
};

} // namespace qm
