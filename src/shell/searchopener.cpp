/*
 * Wires "Search everything" into the main window. installSearch makes the search service on the
 * database's path, a target that opens a hit, the box, and Ctrl+K to focus the box, and it passes
 * the data module's replace and new-mail signals to the service. A chosen hit goes to
 * WindowSearchTarget::openSearchHit, which shows the hit's panel through the window and moves that
 * panel's query to the hit's rowid.
 */
#include "searchopener.h"
#include "datamodule.h"
#include "mailseam.h"
#include "mainwindow.h"
#include "mediaseam.h"
#include "recordpanel.h"
#include "recordquery.h"
#include "rowlocate.h"
#include "searcheverythingbox.h"
#include "searchservice.h"

#include <QLineEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <functional>

namespace qm {

namespace {

// Finds the row in what the query shows, or else in all its rows.
void showRow(RecordQuery *query, qint64 rowid, const std::function<void()> &showAll)
{
    // The first try works when the row is among what the query shows now. Otherwise showAll widens
    // the query, and the second try's result is not checked, so a row still missing is not
    // reported.
    if (moveToRowid(query, rowid))
        return;
    showAll();
    moveToRowid(query, rowid);
}

class WindowSearchTarget : public SearchTarget {
public:
    WindowSearchTarget(MainWindow *window, DataModule *data) : window_(window), data_(data) { }

    void openSearchHit(SearchKind kind, qint64 rowid) override
    {
        switch (kind) {
        case SearchKind::Plan:
            return openRecord(RecordKind::Plan, rowid);
        case SearchKind::Memo:
            return openRecord(RecordKind::Memo, rowid);
        case SearchKind::Diary:
            return openRecord(RecordKind::Diary, rowid);
        case SearchKind::Contact:
            return openRecord(RecordKind::Linkman, rowid);
        case SearchKind::Alert:
            return openInPanel(QStringLiteral("Panel5"), data_->awakeQuery, rowid);
        case SearchKind::Appointment:
            return openInPanel(QStringLiteral("Panel7"), data_->appointQuery, rowid);
        case SearchKind::WebsiteNote:
            openInPanel(QStringLiteral("Panel8"), data_->linksQuery, rowid);
            // The browser opens only when the links query really landed on the hit, so a row that
            // was not found does not open another note's link.
            if (data_->linksQuery->rowidAt(data_->linksQuery->recNo()) == rowid)
                window_->openInBrowser(QUrl::fromUserInput(data_->linksQuery->text(QStringLiteral("link"))));
            return;
        case SearchKind::Mail:
            return openMail(rowid);
        case SearchKind::Library:
            return openSong(rowid);
        }
    }

private:
    void openRecord(RecordKind kind, qint64 rowid)
    {
        RecordPanel *panel = window_->recordPanel(kind);
        window_->showPanel(panel);
        showRow(panel->query(), rowid, [panel] { panel->showAll(); });
    }

    // The mail in the mail window, over its box in the e-mail panel.
    void openMail(qint64 rowid)
    {
        // mailPanel() and library() are null when their module cannot be made; the hit then does
        // nothing beyond the error that panelNamed shows.
        if (MailSeam *mail = window_->mailPanel()) {
            window_->showPanel(mail);
            mail->openMailRow(rowid);
        }
    }

    // The song starts in the player, as a double-click in the library does.
    void openSong(qint64 rowid)
    {
        if (MediaLibrary *library = window_->library()) {
            window_->showPanel(library);
            library->openRow(rowid);
        }
    }

    void openInPanel(const QString &name, RecordQuery *query, qint64 rowid)
    {
        window_->showPanel(window_->panelNamed(name));
        showRow(query, rowid, [query] { query->reopen(); });
    }

    MainWindow *window_;
    DataModule *data_;
};

// Where the box sits: on the main tool bar where the window has one, else at the right of
// the status bar.
void placeSearchBox(MainWindow *window, SearchEverythingBox *box)
{
    if (auto *bar = window->findChild<QToolBar *>(QStringLiteral("mainToolBar")))
        bar->addWidget(box);
    else
        window->statusBar()->addPermanentWidget(box);
}

} // namespace

SearchEverythingBox *installSearch(MainWindow *window, DataModule *data)
{
    auto *service = new SearchService(data->database.path(), window);
    auto *target = new WindowSearchTarget(window, data);
    auto *box = new SearchEverythingBox(service, target, window);
    // The target has no parent here, so this connection deletes it together with the box.
    QObject::connect(box, &QObject::destroyed, [target] { delete target; });
    placeSearchBox(window, box);
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), window);
    QObject::connect(shortcut, &QShortcut::activated, box, &SearchEverythingBox::focusBox);
    // When the database is replaced or mail arrives, the service is told, so its index follows the
    // data.
    QObject::connect(data, &DataModule::replaced, service, &SearchService::databaseReplaced);
    QObject::connect(data, &DataModule::mailReceived, service, &SearchService::indexReceivedMail);
    // The first frame comes first; the build then runs in the background.
    if (window->startFinished())
        service->buildIfNeeded();
    else
        QObject::connect(
            window, &MainWindow::started, service, [service] { service->buildIfNeeded(); }, Qt::SingleShotConnection);
    return box;
}

} // namespace qm
