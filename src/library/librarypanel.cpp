/*
 * Shows the media library: a tree of kinds, a player bar with a notice line, a grid over a
 * RecordQuery, and buttons, a menu and a search box. Choosing a kind requeries the list. "Add dir"
 * runs a FolderScan on its own thread and connection, and appends each committed batch to the
 * list; the list-changing actions stay disabled until scanEnded tears the scan down. Opening a row
 * plays audio and video, emits pages as URLs and starts or shell-opens other files. When a piece
 * ends or fails in a chain, advance moves to the next playable row, and failedChainStart_ ends a
 * full round in which nothing played.
 */
#include "librarypanel.h"
#include "database.h"
#include "dbgrid.h"
#include "error.h"
#include "folderscan.h"
#include "libraryrules.h"
#include "librarystore.h"
#include "longtasks.h"
#include "namedbutton.h"
#include "panelheading.h"
#include "playlist.h"
#include "recordquery.h"
#include "rowlocate.h"
#include "shellopen.h"
#include "ui.h"
#include "videowindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// The text LongTasks holds while a scan runs.
QString scanTaskText() { return QCoreApplication::translate("qm", "A folder scan is under way. Please wait."); }

// Cells shown centred (the "Kind" column).
class CentredDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base class has filled the option, so it overrides whatever alignment the
        // model gave.
        option->displayAlignment = Qt::AlignCenter;
    }
};

// The tree's two pictures: a closed folder, and an open one while a node is selected.
QIcon kindIcon()
{
    // Both pictures share the tab and body; the open one adds a lighter, slanted front over the
    // body.
    auto folder = [](bool open) {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0x8a, 0x6a, 0x10));
        p.setBrush(QColor(0xf2, 0xc9, 0x4c));
        p.drawRoundedRect(3, 7, 12, 6, 2, 2);
        p.drawRect(3, 10, 26, 17);
        if (open) {
            p.setBrush(QColor(0xfb, 0xe3, 0x8e));
            p.drawPolygon(QPolygon({QPoint(7, 15), QPoint(31, 15), QPoint(27, 27), QPoint(3, 27)}));
        }
        return pm;
    };
    QIcon icon(folder(false));
    // QIcon uses the Selected-mode pixmap while an item is selected, which gives the tree its open
    // folder.
    icon.addPixmap(folder(true), QIcon::Selected);
    return icon;
}

} // namespace

// setQuery must run before the panel is used: the grid and nearly every handler read query_ and
// database_.
MediaLibrary *makeLibraryPanel(RecordQuery *query, Database *database, QWidget *parent)
{
    auto *panel = new LibraryPanel(parent);
    panel->setQuery(query, database);
    return panel;
}

// The build order matters: buildFileMenu connects to fileGrid and the connects below use player_,
// both made by buildPlayerAndGrid.
LibraryPanel::LibraryPanel(QWidget *parent) : MediaLibrary(parent)
{
    setObjectName(QStringLiteral("Panel12"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(panelHeading(tr("My Entertainment"), this));
    auto *body = new QHBoxLayout;
    body->addWidget(buildKindsTree());
    body->addLayout(buildPlayerAndGrid(), 1);
    column->addLayout(body, 1);
    buildFileMenu();
    column->addLayout(buildSearchBar());

    connect(player_, &MediaPlayerBar::fileNameChanged, this, &MediaLibrary::playerTookFile);
    // The bar's signals reach their handlers through guarded, as the tree, menu and button
    // handlers do.
    connect(player_, &MediaPlayerBar::completed, this, [this] { guarded([this] { pieceEnded(); }); });
    connect(player_, &MediaPlayerBar::failed, this,
        [this](const QString &reason) { guarded([this, &reason] { playFailed(reason); }); });
    connect(player_, &MediaPlayerBar::pressed, this,
        [this](MediaPlayerBar::Button b) { guarded([this, b] { playerPressed(b); }); });
}

// A kind's name as the user reads it; the catalogue stores the English names.
QString LibraryPanel::shownKind(const QString &kind)
{
    // The array is never read; it exists so translation tools collect the kind names, and tr below
    // looks the stored English name up at run time, returning it unchanged when it has no
    // translation.
    static const char *const names[] = {QT_TR_NOOP("All"), QT_TR_NOOP("Music"), QT_TR_NOOP("Movie"), QT_TR_NOOP("Game"),
        QT_TR_NOOP("Software"), QT_TR_NOOP("Book"), QT_TR_NOOP("Picture"), QT_TR_NOOP("Other")};
    Q_UNUSED(names);
    return tr(kind.toUtf8().constData());
}

// "All" with the kinds under it.
QTreeWidget *LibraryPanel::buildKindsTree()
{
    kindsTree = new QTreeWidget(this);
    kindsTree->setObjectName(QStringLiteral("TreeView2"));
    kindsTree->setHeaderHidden(true);
    kindsTree->setIndentation(35);
    kindsTree->setIconSize(QSize(32, 32));
    kindsTree->setFixedWidth(180);
    const QIcon icon = kindIcon();
    // Each node shows its kind by name and carries the kind as the catalogue stores it.
    auto node = [&icon](QTreeWidgetItem *item, const QString &kind) {
        item->setText(0, shownKind(kind));
        // chooseKind reads this stored name back, so the catalogue is queried in English whatever
        // language is shown.
        item->setData(0, Qt::UserRole, kind);
        item->setIcon(0, icon);
        return item;
    };
    // The root stands for kAllKinds, which addFolder and addFile refuse as a target.
    QTreeWidgetItem *root = node(new QTreeWidgetItem(kindsTree), kAllKinds);
    for (const QString &kind : libraryKinds())
        node(new QTreeWidgetItem(root), kind);
    kindsTree->expandAll();
    connect(kindsTree, &QTreeWidget::itemClicked, this, [this] { guarded([this] { chooseKind(); }); });
    return kindsTree;
}

// The player bar, its notice line and the grid of files.
QVBoxLayout *LibraryPanel::buildPlayerAndGrid()
{
    auto *right = new QVBoxLayout;
    player_ = new MediaPlayerBar(this);
    right->addWidget(player_);
    playerNotice_ = new QLabel(this);
    playerNotice_->setObjectName(QStringLiteral("playerNotice"));
    playerNotice_->setTextFormat(Qt::PlainText);
    playerNotice_->setWordWrap(true);
    playerNotice_->hide();
    right->addWidget(playerNotice_);
    fileGrid = new DBGrid(this);
    fileGrid->setObjectName(QStringLiteral("DBGrid6"));
    fileGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Column 1 is "Kind", the second of the columns setQuery gives the grid.
    fileGrid->setItemDelegateForColumn(1, new CentredDelegate(fileGrid));
    fileGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(fileGrid, 1);
    connect(fileGrid, &QAbstractItemView::doubleClicked, this, [this] { guarded([this] { openCurrentRow(); }); });
    return right;
}

// The grid's context menu.
void LibraryPanel::buildFileMenu()
{
    fileMenu = new QMenu(this);
    fileMenu->setObjectName(QStringLiteral("PopFiles"));
    // Each action gets an object name and a translated caption, and its handler runs through
    // guarded.
    auto act = [this](const char *name, const char *caption, void (LibraryPanel::*handler)()) {
        QAction *a = fileMenu->addAction(tr(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    act("N4", QT_TR_NOOP("Add Directory"), &LibraryPanel::addFolder);
    act("N5", QT_TR_NOOP("Add File"), &LibraryPanel::addFile);
    act("N6", QT_TR_NOOP("Remove File"), &LibraryPanel::removeSelected);
    act("N7", QT_TR_NOOP("Remove All"), &LibraryPanel::removeAll);
    connect(fileGrid, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { fileMenu->popup(fileGrid->viewport()->mapToGlobal(at)); });
}

// The buttons and the file name search under the grid.
QHBoxLayout *LibraryPanel::buildSearchBar()
{
    auto *bar = new QHBoxLayout;
    auto button = [this, bar](const char *name, const char *caption, void (LibraryPanel::*handler)()) {
        QPushButton *b = namedButton(tr(caption), QString::fromLatin1(name), this, this,
            [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
        bar->addWidget(b);
        return b;
    };
    addFolderButton = button("Button86", QT_TR_NOOP("Add dir"), &LibraryPanel::addFolder);
    addFileButton = button("Button87", QT_TR_NOOP("Add file"), &LibraryPanel::addFile);
    removeButton = button("Button88", QT_TR_NOOP("Remove"), &LibraryPanel::removeSelected);
    bar->addSpacing(20);
    bar->addWidget(new QLabel(tr("File name"), this));
    fileNameEdit = new QLineEdit(this);
    fileNameEdit->setObjectName(QStringLiteral("etFileName"));
    fileNameEdit->setMinimumWidth(160);
    bar->addWidget(fileNameEdit, 1);
    searchButton = button("btSearch", QT_TR_NOOP("Query"), &LibraryPanel::search);
    allButton = button("Button68", QT_TR_NOOP("All"), &LibraryPanel::listAll);
    // Return in the name box does what the Query button does.
    connect(fileNameEdit, &QLineEdit::returnPressed, searchButton, &QPushButton::click);
    return bar;
}

LibraryPanel::~LibraryPanel()
{
    // A running scan is cancelled and its thread waited for before the panel goes; the scan itself
    // is a child of the panel and goes with it.
    if (scan_) {
        scan_->cancel();
        scanThread_->wait();
        delete scanThread_;
    }
    player_->setDisplay(nullptr); // the video window goes before the player
    delete videoWindow_;
}

void LibraryPanel::setQuery(RecordQuery *query, Database *database)
{
    query_ = query;
    database_ = database;
    // The grid shows the title and kind columns, 363 and 236 wide.
    fileGrid->setDataSource(query,
        {{QStringLiteral("title"), tr("File Name"), 363}, {QStringLiteral("kind"), tr("Kind"), 236}});
}

bool LibraryPanel::hasCurrentRow() const
{
    // False on an empty list and also past its end, where advance can leave the query.
    return query_ && query_->isActive() && !query_->isEmpty() && !query_->eof();
}

QString LibraryPanel::currentFullName() const
{
    return fullFileName(query_->text(QStringLiteral("path")), query_->text(QStringLiteral("fname")));
}

QByteArray LibraryPanel::currentFilePath() const
{
    // The row's rowid is passed with its texts, so the file's bytes can be found for a name that
    // is not readable text.
    return rowFilePath(*database_, query_->rowidAt(query_->recNo()), query_->text(QStringLiteral("path")),
        query_->text(QStringLiteral("fname")));
}

// --- The catalogue -----------------------------------------------------------------

void LibraryPanel::chooseKind()
{
    QTreeWidgetItem *node = kindsTree->currentItem();
    if (!node)
        return;
    // currentKind_ is what addFolder, addFile and preloadPlayer go by afterwards.
    currentKind_ = node->data(0, Qt::UserRole).toString();
    const LibrarySql list = kindListSql(currentKind_);
    query_->requery(list.sql, list.params);
}

void LibraryPanel::addFolder()
{
    if (currentKind_ == kAllKinds) {
        showMessage(tr("Please select a kind, can't be all!"));
        return;
    }
    const QString folder = Ui::instance().existingDirectory(tr("Select"), QString());
    // Empty when the dialog was cancelled; the player is still given the current row.
    if (folder.isEmpty()) {
        preloadPlayer();
        return;
    }
    query_->appendStored({}); // a closed list refuses here, before anything is stored

    // The scan opens the same database file through a connection of its own, so the file name
    // comes from this connection's main database.
    const QString databaseFile = QString::fromUtf8(sqlite3_db_filename(database_->handle(), "main"));
    scan_ = new FolderScan(databaseFile, folder, currentKind_, this);
    connect(scan_, &FolderScan::batchStored, this, &LibraryPanel::scanStored);
    scanTask_ = std::make_unique<LongTasks>(scanTaskText());
    // The lambda holds the pointer, so run() on the new thread reaches the same FolderScan.
    scanThread_ = QThread::create([scan = scan_] { scan->run(); });
    // finished is delivered to the panel's thread, where scanEnded tears the scan down.
    connect(scanThread_, &QThread::finished, this, &LibraryPanel::scanEnded);

    // Shown only when the scan lasts longer than a moment.
    scanProgress_ = new QProgressDialog(tr("Adding the files of %1 ...").arg(folder), tr("Cancel"), 0, 0, window());
    scanProgress_->setObjectName(QStringLiteral("scanProgress"));
    scanProgress_->setWindowTitle(kAppTitle);
    scanProgress_->setWindowModality(Qt::WindowModal);
    scanProgress_->setMinimumDuration(500);
    scanProgress_->setValue(0); // a range of 0..0 starts its half-second wait only from here
    // With both off, the dialog stays up until scanEnded deletes it, whatever value it shows.
    scanProgress_->setAutoClose(false);
    scanProgress_->setAutoReset(false);
    // cancel only sets an atomic flag, which the walk reads before each entry.
    connect(scanProgress_, &QProgressDialog::canceled, scan_, &FolderScan::cancel);
    // Disabled before the thread starts, so nothing else changes the list while rows are appended.
    setActionsEnabled(false);
    scanThread_->start();
}

void LibraryPanel::scanStored(const QVector<qint64> &rowids, int total)
{
    // The label shows the running total, for example "20000 file(s) added ..." after two full
    // batches of 10,000.
    guarded([&] { query_->appendStored(rowids); });
    if (scanProgress_)
        scanProgress_->setLabelText(tr("%n file(s) added ...", nullptr, total));
}

void LibraryPanel::scanEnded()
{
    // finished can arrive while the thread is still ending, so it is waited for before it is
    // deleted.
    scanThread_->wait();
    delete scanThread_;
    scanThread_ = nullptr;
    // The error is read before the scan that holds it is deleted.
    const QString error = scan_->error();
    delete scan_;
    scan_ = nullptr;
    scanTask_.reset();
    if (scanProgress_)
        scanProgress_->deleteLater();
    setActionsEnabled(true);
    if (!error.isEmpty())
        showError(error);
    else
        preloadPlayer();
    // Emitted after any scan, whether it ended by an error, a cancel or its end.
    Q_EMIT scanFinished();
}

void LibraryPanel::setActionsEnabled(bool on)
{
    // While a scan stores rows, nothing else changes the list.
    for (QWidget *w : {static_cast<QWidget *>(kindsTree), static_cast<QWidget *>(addFolderButton),
             static_cast<QWidget *>(addFileButton), static_cast<QWidget *>(removeButton),
             static_cast<QWidget *>(searchButton), static_cast<QWidget *>(allButton)})
        w->setEnabled(on);
    fileMenu->setEnabled(on);
}

void LibraryPanel::addFile()
{
    if (currentKind_ == kAllKinds) {
        showMessage(tr("Please select a kind, can't be null!"));
        return;
    }
    const QString name = Ui::instance().openFileName(tr("Open"), QString(), QString());
    if (!name.isEmpty()) {
        const QFileInfo file(name);
        QString folder = file.absolutePath();
        // The stored folder ends in '/', so "/home/a" becomes "/home/a/" and "/" stays as it is.
        if (!folder.endsWith(u'/'))
            folder += u'/';
        // One row is added through the query, with the same three fields the grid and player read.
        query_->append();
        query_->setText(QStringLiteral("fname"), file.fileName());
        query_->setText(QStringLiteral("path"), folder);
        query_->setText(QStringLiteral("kind"), currentKind_);
        query_->post();
    }
    preloadPlayer();
}

void LibraryPanel::removeSelected() { query_->removeRows(fileGrid->selectedRecordRows()); }

void LibraryPanel::removeAll()
{
    // What the list shows, after a question with the count; the list stays open.
    const int count = query_->isActive() ? query_->recordCount() : 0;
    if (count == 0) {
        showMessage(tr("The list is empty: there is nothing to remove."));
        return;
    }
    if (!confirmDelete(tr("Remove the %n file(s) the list shows from the library?\nThe files themselves stay on "
                          "the disk.",
            nullptr, count)))
        return;
    QList<int> rows;
    rows.reserve(count);
    // Every row the list shows, 0 to count-1: with a count of 3 the rows are 0, 1 and 2.
    for (int row = 0; row < count; ++row)
        rows << row;
    query_->removeRows(rows);
}

void LibraryPanel::search()
{
    const LibrarySql found = titleSearchSql(fileNameEdit->text());
    query_->requery(found.sql, found.params);
}

void LibraryPanel::listAll()
{
    const LibrarySql all = allRowsSql();
    query_->requery(all.sql, all.params);
}

// --- Playing ------------------------------------------------------------------------

void LibraryPanel::preloadPlayer()
{
    // Only the Music kind preloads, and never over a file the player already has.
    if (currentKind_ != kMusicKind || !player_->fileName().isEmpty() || !hasCurrentRow())
        return;
    player_->setFileName(currentFullName(), currentFilePath());
    player_->open(); // a file that cannot be opened is passed over silently
}

VideoWindow *LibraryPanel::ensureVideoWindow()
{
    // Made on first need and without a parent, so the destructor deletes it.
    if (!videoWindow_) {
        videoWindow_ = new VideoWindow;
        connect(videoWindow_, &VideoWindow::closedByUser, this, [this] { guarded([this] { videoClosed(); }); });
    }
    return videoWindow_;
}

void LibraryPanel::openRow(qint64 rowid)
{
    guarded([this, rowid] {
        // A row not in the current list is looked for again in the full list; when it is absent
        // there too, nothing opens.
        if (!moveToRowid(query_, rowid)) {
            listAll();
            if (!moveToRowid(query_, rowid))
                return;
        }
        openCurrentRow();
    });
}

void LibraryPanel::openCurrentRow()
{
    if (!hasCurrentRow())
        return;
    const QString fname = query_->text(QStringLiteral("fname"));
    switch (classifyFile(fname)) {
    case FileClass::Audio:
    case FileClass::Video:
        // Opening by hand starts afresh, with no earlier chain of failures.
        failedChainStart_ = 0;
        playCurrentRow(Origin::User);
        break;
    case FileClass::Page: {
        const QByteArray path = currentFilePath();
        const QString name = currentFullName();
        // When the raw bytes are the UTF-8 of the shown name, the URL is built from the name;
        // otherwise it is built from the raw bytes.
        Q_EMIT openPageRequested(path == name.toUtf8() ? QUrl::fromLocalFile(name) : localFileUrl(path));
        break;
    }
    case FileClass::Other:
        openOtherFile();
        break;
    }
}

// Programs of the kinds "Game" and "Software" are started; any other file goes to the
// desktop's program for it.
void LibraryPanel::openOtherFile()
{
    const QString folder = query_->text(QStringLiteral("path")), fname = query_->text(QStringLiteral("fname"));
    const QByteArray path = currentFilePath();
    struct stat st;
    // A program must be of a program kind, be a regular file and be executable; anything else goes
    // to the desktop's program.
    const bool program = isProgramKind(query_->text(QStringLiteral("kind"))) && ::stat(path.constData(), &st) == 0
        && S_ISREG(st.st_mode) && ::access(path.constData(), X_OK) == 0;
    if (program) {
        startProgram(folder, fname, path);
        return;
    }
    // Checking existence first tells a missing file apart from one that no program is set up to
    // open.
    if (::access(path.constData(), F_OK) != 0)
        showMessage(tr("The file %1 cannot be opened: it does not exist.").arg(currentFullName()));
    else if (!ShellOpen::instance().open(folder, fname, path))
        showMessage(tr("No program on this computer is set up to open %1.").arg(currentFullName()));
}

// Asked the first time for each catalogued program (and again when its path changed).
void LibraryPanel::startProgram(const QString &folder, const QString &fname, const QByteArray &path)
{
    const qint64 docid = query_->rowidAt(query_->recNo());
    // Agreement is kept per catalogue row and path, so a moved program is asked about again.
    if (!isProgramAgreed(*database_, docid, path)) {
        if (!Ui::instance().confirm(kAppTitle,
                tr("%1 is a program. Start it now?\n\nIt runs with all your rights: start only programs you "
                   "trust.")
                    .arg(currentFullName())))
            return;
        // Recorded only after the user said yes.
        agreeToProgram(*database_, docid, path);
    }
    const QString error = ShellOpen::instance().start(folder, fname, path);
    if (!error.isEmpty())
        showMessage(tr("The program %1 cannot be started: %2.").arg(currentFullName(), error));
}

// Plays the current row; the user's double-click also takes the buttons over from auto-enable.
void LibraryPanel::playCurrentRow(Origin origin)
{
    // origin_ is set before open, because a failing open calls playFailed, which goes by it.
    origin_ = origin;
    player_->setFileName(currentFullName(), currentFilePath());
    if (!player_->open()) {
        playFailed(player_->openError());
        return;
    }
    // Made only for a file that opened: the first video window costs about a second.
    VideoWindow *video = ensureVideoWindow();
    // The window shows for video and hides for audio; the player gets its display either way.
    if (classifyFile(query_->text(QStringLiteral("fname"))) == FileClass::Video)
        video->show();
    else
        video->hide();
    player_->setDisplay(video->display());
    player_->play();
    // Only a user's start takes the buttons from auto-enable; a chain leaves them as they are.
    if (origin == Origin::User) {
        player_->setAutoEnable(false);
        player_->setEnabledButtons(MediaPlayerBar::kPlayingSet);
    }
}

// Said once, naming the file; the bar stays usable, and a chain goes on past the file.
void LibraryPanel::playFailed(const QString &reason)
{
    if (videoWindow_)
        videoWindow_->hide();
    // The buttons are set by hand only when the bar does not enable them itself.
    if (!player_->autoEnable())
        player_->setEnabledButtons(MediaPlayerBar::kStoppedSet);
    const QString text = MediaPlayerBar::cannotPlayText(player_->fileName(), reason);
    // A user's own failure is shown as a message and the chain does not go on.
    if (origin_ == Origin::User) {
        showMessage(text);
        return;
    }
    playerNotice_->setText(text);
    playerNotice_->show();
    // The failed row is 0 when no row is current.
    const qint64 failed = query_ && hasCurrentRow() ? query_->rowidAt(query_->recNo()) : 0;
    // Only the first failure of a chain is kept. Example: A, B and C all fail from A; the chain
    // starts at A and advance stops when it comes round to A again.
    if (failedChainStart_ == 0)
        failedChainStart_ = failed;
    // From the event loop: a long run of missing files is a loop, not a recursion.
    QTimer::singleShot(0, this, [this] { guarded([this] { advance(); }); });
}

void LibraryPanel::pieceEnded()
{
    // A piece that played to its end breaks any chain of failures and clears the notice.
    failedChainStart_ = 0;
    playerNotice_->hide();
    advance();
}

// The next playable row is found in the list's data; the grid moves once, to it.
void LibraryPanel::advance()
{
    if (!query_)
        return;
    const QueryPlayList list(query_, database_);
    const int row = nextPlayableRow(list);
    if (row < 0) {
        // With nothing playable found, a list whose last row just played is moved past its end.
        if (list.current() == list.count() - 1)
            query_->next(); // the last row played: the list ends past it
        return;
    }
    query_->moveTo(row);
    // This compares the row now current with the first failure of the chain, after the move.
    if (failedChainStart_ != 0 && query_->rowidAt(query_->recNo()) == failedChainStart_)
        return; // round the list once without a piece that plays: the chain ends
    playCurrentRow(Origin::Chain);
}

void LibraryPanel::playerPressed(MediaPlayerBar::Button button)
{
    switch (button) {
    case MediaPlayerBar::Pause:
        // Each press sets the buttons the bar should offer next.
        player_->setEnabledButtons(MediaPlayerBar::kPausedSet);
        break;
    case MediaPlayerBar::Stop:
        player_->setEnabledButtons(MediaPlayerBar::kStoppedSet);
        if (videoWindow_)
            videoWindow_->hide();
        break;
    case MediaPlayerBar::Play:
        player_->setEnabledButtons(MediaPlayerBar::kPlayingSet);
        // Play pressed by hand counts as a user's start for playFailed.
        origin_ = Origin::User;
        // For music, the current row's file is loaded afresh before the bar plays.
        if (currentKind_ == kMusicKind && hasCurrentRow()) {
            player_->setFileName(currentFullName(), currentFilePath());
            // Then the bar plays it from its start, or says why it cannot.
            if (!player_->open() && !player_->autoEnable())
                player_->setEnabledButtons(MediaPlayerBar::kStoppedSet);
        }
        break;
    default:
        break;
    }
}

void LibraryPanel::videoClosed()
{
    // Closing the video window stops playback and leaves the bar in its stopped state.
    player_->stop();
    player_->setEnabledButtons(MediaPlayerBar::kStoppedSet);
}

void LibraryPanel::playMusic()
{
    // playMusic and stopMusic do nothing while no file is loaded.
    if (!player_->fileName().isEmpty())
        player_->play();
}

void LibraryPanel::stopMusic()
{
    if (!player_->fileName().isEmpty())
        player_->stop();
}

} // namespace qm
