/*
 * Each edit by the user restarts a 120 ms single-shot timer, and when it fires, text worth
 * searching goes to the SearchService. The service's resultsReady reaches showResults, which drops
 * results for text typed since, then fills a flat list of bold kind headings and two-line rich
 * labels. It makes the first hit current and shows the list in a popup under the box. An event
 * filter on the edit sends arrows, Enter and Escape to that list, so the focus stays in the box.
 * Index build progress and its outcome appear in the placeholder and tooltip.
 */
#include "searcheverythingbox.h"
#include "searchservice.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm {

namespace {
// Headings and hits carry their kind; only hits carry a rowid, and its presence is how moveCurrent
// and openItem tell a hit.
constexpr int kKindRole = Qt::UserRole;
constexpr int kRowidRole = Qt::UserRole + 1;
} // namespace

SearchEverythingBox::SearchEverythingBox(SearchService *service, SearchTarget *target, QWidget *parent)
    : QWidget(parent), service_(service), target_(target)
{
    setObjectName(QStringLiteral("searchEverythingBox"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("searchEverything"));
    edit_->setPlaceholderText(tr("Search everything"));
    edit_->setAccessibleName(tr("Search everything"));
    edit_->setClearButtonEnabled(true);
    edit_->setMinimumWidth(260);
    layout->addWidget(edit_);
    // Lets arrows, Enter and Escape drive the results while the edit keeps the focus.
    edit_->installEventFilter(this);

    // A window of its own that never takes the focus: the user goes on typing in the box.
    popup_ = new QWidget(this, Qt::ToolTip | Qt::FramelessWindowHint);
    popup_->setObjectName(QStringLiteral("searchPopup"));
    popup_->setAttribute(Qt::WA_ShowWithoutActivating);
    auto *popupLayout = new QVBoxLayout(popup_);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    results_ = new QTreeWidget(popup_);
    results_->setObjectName(QStringLiteral("searchResults"));
    results_->setAccessibleName(tr("Search results"));
    results_->setHeaderHidden(true);
    results_->setRootIsDecorated(false);
    results_->setFocusPolicy(Qt::NoFocus);
    popupLayout->addWidget(results_);

    typing_.setSingleShot(true);
    typing_.setInterval(120);
    connect(&typing_, &QTimer::timeout, this, &SearchEverythingBox::textTyped);
    // textEdited comes only from the user's typing, so keys pressed within 120 ms of each other
    // give one search of the final text.
    connect(edit_, &QLineEdit::textEdited, this, [this] { typing_.start(); });
    // textChanged also comes from the clear button; an empty box hides the popup at once, without
    // waiting for the timer.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.isEmpty())
            popup_->hide();
    });
    connect(service_, &SearchService::resultsReady, this, &SearchEverythingBox::showResults);
    connect(service_, &SearchService::buildProgress, this, &SearchEverythingBox::showBuildProgress);
    connect(service_, &SearchService::buildFinished, this, &SearchEverythingBox::buildFinished);
    connect(results_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { openItem(item); });
}

void SearchEverythingBox::focusBox()
{
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

void SearchEverythingBox::showBuildProgress(int done, int total)
{
    edit_->setPlaceholderText(tr("Search everything (indexing: %1 of %2)").arg(done).arg(total));
}

void SearchEverythingBox::buildFinished(const QString &error)
{
    edit_->setPlaceholderText(tr("Search everything"));
    // An empty error clears the tooltip left by an earlier failed build.
    edit_->setToolTip(error.isEmpty() ? QString() : tr("The search index could not be built: %1").arg(error));
    if (error.isEmpty() && popup_->isVisible())
        textTyped(); // what was found while building may be incomplete
}

void SearchEverythingBox::textTyped()
{
    const QString text = edit_->text();
    // A single letter such as "a" counts one letter and no CJK, so the search in flight is
    // cancelled and the popup hidden.
    if (!worthSearching(text)) {
        service_->cancel();
        popup_->hide();
        return;
    }
    service_->search(text);
}

void SearchEverythingBox::showResults(const QString &text, const SearchOutcome &outcome)
{
    if (text != edit_->text())
        return; // typed on since
    results_->clear();
    QTreeWidgetItem *group = nullptr;
    for (const SearchHit &hit : outcome.hits) {
        // A heading is added whenever a hit's kind differs from the last heading's; headings are
        // only enabled, so they cannot be selected.
        if (!group || group->data(0, kKindRole).toInt() != int(hit.kind)) {
            group = new QTreeWidgetItem(results_, {searchKindName(hit.kind)});
            group->setData(0, kKindRole, int(hit.kind));
            group->setFlags(Qt::ItemIsEnabled);
            QFont bold = results_->font();
            bold.setBold(true);
            group->setFont(0, bold);
        }
        // Hits are top-level items like the headings, which keeps the list flat for moveCurrent's
        // row indices.
        auto *item = new QTreeWidgetItem(results_);
        item->setData(0, kKindRole, int(hit.kind));
        item->setData(0, kRowidRole, hit.rowid);
        item->setText(0, hit.title); // what the accessibility tools read
        item->setToolTip(0, hit.context.text);
        auto *label
            = new QLabel(QStringLiteral("%1 <span style='color:gray'>%2</span><br><small>%3</small>")
                             .arg(hit.title.toHtmlEscaped(), hit.date.toHtmlEscaped(), markedHtml(hit.context)));
        label->setTextFormat(Qt::RichText);
        // Clicks pass through the label to the tree, so itemClicked still fires.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The size hint is taken from the label, so the row is tall enough for its two lines; the
        // item's own text is then cleared so it is not painted under the label, and
        // AccessibleTextRole keeps the title.
        item->setSizeHint(0, label->sizeHint());
        item->setText(0, QString());
        item->setData(0, Qt::AccessibleTextRole, hit.title);
        results_->setItemWidget(item, 0, label);
    }
    if (outcome.hits.isEmpty())
        new QTreeWidgetItem(results_, {tr("Nothing found")});
    // After clear() there is no current item, so this starts at row -1 and passes the first
    // heading at row 0 to the first hit at row 1.
    moveCurrent(1);
    placePopup();
}

void SearchEverythingBox::placePopup()
{
    const QPoint below = edit_->mapToGlobal(QPoint(0, edit_->height()));
    // The popup is a top-level window, so it is placed in global coordinates: at least 420 pixels
    // wide and 360 tall.
    popup_->setGeometry(below.x(), below.y(), qMax(edit_->width(), 420), 360);
    popup_->show();
    popup_->raise();
}

// The next item that is a hit (group headings are passed over).
void SearchEverythingBox::moveCurrent(int step)
{
    const int count = results_->topLevelItemCount();
    int row
        = results_->currentItem() ? results_->indexOfTopLevelItem(results_->currentItem()) : (step > 0 ? -1 : count);
    for (row += step; row >= 0 && row < count; row += step) {
        QTreeWidgetItem *item = results_->topLevelItem(row);
        if (item->data(0, kRowidRole).isValid()) {
            results_->setCurrentItem(item);
            return;
        }
    }
}

void SearchEverythingBox::openItem(QTreeWidgetItem *item)
{
    // Headings and the "Nothing found" item have no rowid and are ignored.
    if (!item || !item->data(0, kRowidRole).isValid())
        return;
    popup_->hide();
    target_->openSearchHit(SearchKind(item->data(0, kKindRole).toInt()), item->data(0, kRowidRole).toLongLong());
}

bool SearchEverythingBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Down:
            moveCurrent(1);
            return true;
        case Qt::Key_Up:
            moveCurrent(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter is consumed even when the popup is hidden.
            if (popup_->isVisible())
                openItem(results_->currentItem());
            return true;
        case Qt::Key_Escape:
            // With no popup, Escape is left to the edit and its parents.
            if (!popup_->isVisible())
                return false;
            popup_->hide();
            return true;
        default:
            break;
        }
    }
    // The popup stays up while the pointer is over the results, so a click on a hit is not lost to
    // the focus change; the event still passes on.
    if (watched == edit_ && event->type() == QEvent::FocusOut && !results_->underMouse())
        popup_->hide();
    return QWidget::eventFilter(watched, event);
}

} // namespace qm
