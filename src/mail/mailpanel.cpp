/*
 * Builds the e-mail panel: two tabs listing received and sent mails from the shared mailQuery,
 * re-queried on every tab change, a row of buttons, and the receiver whose signals drive a
 * progress window and a closing status. The grids' delegate draws from marks_, a cache of mail
 * dates and unread marks reloaded from maildate and mailunread after each tab change and each
 * stored mail. Reading, editing, new mails and drafts all work on mailQuery's current row and open
 * modal windows; printing copies the chosen mails into a temporary table for the report.
 */
#include "mailpanel.h"
#include "accountsecurity.h"
#include "database.h"
#include "datamodule.h"
#include "dbgrid.h"
#include "error.h"
#include "logging.h"
#include "longtasks.h"
#include "mailaccountdialog.h"
#include "mailreading.h"
#include "mailreceiver.h"
#include "mailreplies.h"
#include "mailwindow.h"
#include "namedbutton.h"
#include "panelheading.h"
#include "programfolder.h"
#include "progresswindow.h"
#include "readmail.h"
#include "readmailwindow.h"
#include "receivedrows.h"
#include "reportprinting.h"
#include "rowlocate.h"
#include "statement.h"
#include "ui.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <algorithm>
#include <sqlite3.h>

namespace qm {

// The progress window shows this while a receive runs.
QString MailPanel::receivingText() { return tr("It's receiving mails\uFF0CPlease wait...."); }

namespace {

// Newest first, by the mail's own date where it is known, else by the moment it was stored.
const QString kReceiveBoxSql = QStringLiteral(
    "select * from mail where kind='0' order by coalesce((select datetime(sent, 'localtime') from maildate "
    "where maildate.mail = mail.rowid), \"date\") desc, rowid desc");
// The Send Box has no order by, so its rows come in the order SQLite returns them.
const QString kSendBoxSql = QStringLiteral("select * from mail where kind='1'");
// Index of the third grid column, DATE, as mailGrid lays the columns out.
constexpr int kDateColumn = 2;

// Draws a mail list's rows: unread ones bold, the Date column from the mail's own date.
class MailRowDelegate : public QStyledItemDelegate {
public:
    // marks points at the panel's marks_, so each reload is seen at the next repaint without
    // touching the delegate.
    MailRowDelegate(RecordQuery *query, const MailListMarks *marks, QObject *parent)
        : QStyledItemDelegate(parent), query_(query), marks_(marks)
    {
    }
    // Rows past recordCount or without a positive rowid keep their default look. An unread mail is
    // bold in every column; its Date cell shows the mail's own date when maildate has one, else
    // the stored DATE text. Public, so listedDate and listedBold read exactly what is painted.
    void describe(QStyleOptionViewItem *option, const QModelIndex &index) const
    {
        const qint64 rowid = index.row() < query_->recordCount() ? query_->rowidAt(index.row()) : 0;
        if (rowid <= 0)
            return;
        if (marks_->unread.contains(rowid))
            option->font.setBold(true);
        const auto sent = marks_->sent.constFind(rowid);
        if (index.column() == kDateColumn && sent != marks_->sent.constEnd())
            option->text = shownMailDate(*sent, QString());
    }

protected:
    // The default look is built first, then adjusted.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        describe(option, index);
    }

private:
    RecordQuery *query_;
    const MailListMarks *marks_;
};

// Both grids show the same mailQuery; only the second column differs (FROM for received, TO for
// sent). Extended selection lets print and delete take several rows.
DBGrid *mailGrid(const char *name, RecordQuery *query, const QString &second, const QString &field, QWidget *parent)
{
    auto *g = new DBGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setDataSource(query,
        {{QStringLiteral("SUBJECT"), QCoreApplication::translate("qm", "Subject"), 317}, {field, second, 286},
            {QStringLiteral("DATE"), QCoreApplication::translate("qm", "Date"), 215}});
    return g;
}

} // namespace

MailPanel::MailPanel(DataModule *data, QWidget *parent) : MailSeam(parent), data_(data)
{
    setObjectName(QStringLiteral("Panel6"));
    QLabel *heading = panelHeading(tr("Emails"), this);

    configButton = namedButton(tr("Config"), QStringLiteral("Button54"), this);
    receiveButton = namedButton(tr("Receive"), QStringLiteral("Button46"), this);
    priorButton = namedButton(tr("Prior"), QStringLiteral("priorButton"), this);
    nextButton = namedButton(tr("Next"), QStringLiteral("nextButton"), this);
    newButton = namedButton(tr("New"), QStringLiteral("Button51"), this);
    editButton = namedButton(tr("Edit"), QStringLiteral("editButton"), this);
    deleteButton = namedButton(tr("Delete"), QStringLiteral("deleteButton"), this);
    printButton = namedButton(tr("Print"), QStringLiteral("printButton"), this);
    connect(configButton, &QPushButton::clicked, this, &MailPanel::config);
    connect(receiveButton, &QPushButton::clicked, this, &MailPanel::receive);
    connect(priorButton, &QPushButton::clicked, this, &MailPanel::prior);
    connect(nextButton, &QPushButton::clicked, this, &MailPanel::next);
    connect(newButton, &QPushButton::clicked, this, &MailPanel::newMail);
    connect(editButton, &QPushButton::clicked, this, &MailPanel::openMail);
    connect(deleteButton, &QPushButton::clicked, this, &MailPanel::deleteMail);
    connect(printButton, &QPushButton::clicked, this, &MailPanel::print);
    auto *row = new QHBoxLayout;
    for (QPushButton *b :
        {configButton, receiveButton, priorButton, nextButton, newButton, editButton, deleteButton, printButton})
        row->addWidget(b);
    row->addStretch();

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    pages->setDocumentMode(true);
    receiveGrid = mailGrid("DBGrid10", data_->mailQuery, tr("From"), QStringLiteral("FROM"), pages);
    sendGrid = mailGrid("DBGrid11", data_->mailQuery, tr("To"), QStringLiteral("TO"), pages);
    // The Receive Box keeps its selection visible when it loses focus.
    QPalette pal = receiveGrid->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    receiveGrid->setPalette(pal);
    pages->addTab(receiveGrid, tr("Receive Box"));
    pages->addTab(sendGrid, tr("Send Box"));
    // The viewport filter turns a double click into readMail, see eventFilter.
    for (DBGrid *grid : {receiveGrid, sendGrid}) {
        grid->viewport()->installEventFilter(this);
        grid->setItemDelegate(new MailRowDelegate(data_->mailQuery, &marks_, grid));
    }
    connect(pages, &QTabWidget::currentChanged, this, &MailPanel::pageChanged);

    auto *l = new QVBoxLayout(this);
    l->addWidget(heading);
    l->addLayout(row);
    l->addWidget(pages, 1);

    receiver_ = new MailReceiver(data_, this);
    connect(receiver_, &MailReceiver::accountStarted, this, &MailPanel::accountStarted);
    connect(receiver_, &MailReceiver::advanced, this, &MailPanel::advanced);
    // Marks are reloaded before the stored mail is shown, so it appears with its date and unread
    // mark.
    connect(receiver_, &MailReceiver::mailStored, this, [this] {
        reloadMarks();
        showStoredMail(data_->mailQuery);
    });
    // Listed newest first from the start.
    if (data_->mailQuery->isActive() && data_->mailQuery->state() == RecordQuery::Browse)
        pageChanged(0);
    connect(receiver_, &MailReceiver::accountFinished, this, &MailPanel::accountFinished);
    connect(receiver_, &MailReceiver::failed, this, &MailPanel::runFailed);
    connect(receiver_, &MailReceiver::finished, this, &MailPanel::runFinished);
}

MailPanel::~MailPanel() { delete progress_; }

ProgressWindow *MailPanel::progressWindow() const { return progress_; }

MailWindow *MailPanel::mailWindow() const { return mailWindow_; }

ReadMailWindow *MailPanel::readWindow() const { return readWindow_; }

MailAccountDialog *MailPanel::accountDialog()
{
    // Made on first use: most starts never open it, and it reads the secret store.
    if (!accountDialog_) {
        accountDialog_ = new MailAccountDialog(data_, this);
        // Keeps it a window of its own while parented to the panel.
        accountDialog_->setWindowFlag(Qt::Dialog);
    }
    return accountDialog_;
}

void MailPanel::config() { accountDialog()->exec(); }

// started stays Busy when start throws; guarded then returns false and nothing more is shown. With
// no account the dialog opens so one can be made.
void MailPanel::receive()
{
    MailReceiver::Start started = MailReceiver::Start::Busy;
    if (!guarded([&] { started = receiver_->start(); }))
        return;
    if (started == MailReceiver::Start::NoAccount)
        accountDialog()->exec();
    else if (started == MailReceiver::Start::Busy)
        showMessage(LongTasks::current().isEmpty() ? MailReceiver::busyText() : LongTasks::current());
}

// A fresh progress window per account, its maximum the account's message count; its Cancel goes to
// the receiver.
void MailPanel::accountStarted(int, int count)
{
    delete progress_;
    progress_ = new ProgressWindow(this);
    progress_->setText(receivingText());
    progress_->setMaximum(count);
    progress_->setPosition(0);
    progress_->offerCancel();
    connect(progress_, &ProgressWindow::cancelRequested, receiver_, &MailReceiver::cancel);
    progress_->show();
}

void MailPanel::advanced(int position)
{
    if (progress_)
        progress_->setPosition(position);
}

void MailPanel::accountFinished() { delete progress_; }

// A server's refusal is a message; anything else, such as a refused database write, is shown as an
// error.
void MailPanel::runFailed(const MailReceiver::Failure &failure)
{
    delete progress_;
    showReceivedAccount(data_->accountQuery, receiver_->summary().lastAccount);
    if (failure.byServer())
        showMessage(failure.message());
    else
        showError(failure.message()); // the database refused a write
}

// Order matters: a failed run was already told by runFailed; mails passed over outrank the status
// line. Example: passedOver 2 shows the count with each reason on its own line and no status.
void MailPanel::runFinished()
{
    delete progress_;
    const ReceiveSummary &done = receiver_->summary();
    if (done.failed)
        return; // the failure was told
    showReceivedAccount(data_->accountQuery, done.lastAccount);
    if (done.passedOver > 0) {
        showMessage(tr("%n message(s) could not be received; the next Receive tries them again.", "", done.passedOver)
            + QLatin1Char('\n') + done.reasons.join(QLatin1Char('\n')));
        return;
    }
    if (done.cancelled)
        showStatus(tr("Receiving cancelled: %n new message(s) kept.", "", done.stored));
    else if (done.stored == 0)
        showStatus(tr("No new mail."));
    else
        showStatus(tr("%n new message(s).", "", done.stored));
}

void MailPanel::prior()
{
    guarded([this] { data_->mailQuery->prior(); });
}

void MailPanel::next()
{
    guarded([this] { data_->mailQuery->next(); });
}

void MailPanel::pageChanged(int page)
{
    // A mail left in editing (its window closed by the frame) is stored first if it was
    // changed: the re-query would drop it.
    guarded([this, page] {
        data_->mailQuery->settle();
        reloadMarks();
        // Marks are reloaded before the re-query, so the rows listed are drawn with current marks.
        data_->mailQuery->requery(page == 0 ? kReceiveBoxSql : kSendBoxSql);
    });
}

// Returns null when the list is empty; print then says "No records!". Without a selection the
// current row is taken. Rows are sorted so the report follows the list, and the position column
// keeps that order in the temporary table, which is emptied on every call. Only the first 1024
// characters decide whether the content is read as HTML.
std::unique_ptr<RecordQuery> MailPanel::selectedMails()
{
    RecordQuery *mails = data_->mailQuery;
    if (!mails->isActive() || mails->isEmpty())
        return nullptr;
    DBGrid *grid = pages->currentIndex() == 0 ? receiveGrid : sendGrid;
    QList<int> rows = grid->selectedRecordRows();
    if (rows.isEmpty() && mails->recNo() >= 0)
        rows << mails->recNo();
    std::sort(rows.begin(), rows.end());
    // The mails as the report prints them, in a table of this connection alone: each with
    // the date the list shows and its text readable (a page's text without its tags).
    Database &db = data_->database;
    db.exec(QStringLiteral("create temp table if not exists mailprint (\"from\" text, \"to\" text, cc text, "
                           "subject text, content text, \"date\" text, position integer)"));
    db.exec(QStringLiteral("delete from mailprint"));
    for (int i = 0; i < rows.size(); ++i) {
        const ReadMail m = readStoredMail(db, mails->rowidAt(rows[i]), mailboxDir());
        const QString text = looksLikeHtml(m.content.left(1024).toUtf8())
            ? QTextDocumentFragment::fromHtml(m.content).toPlainText()
            : m.content;
        db.exec(QStringLiteral("insert into mailprint values (?, ?, ?, ?, ?, ?, ?)"),
            {m.from, m.to, m.cc, m.subject, text, shownMailDate(m), i});
    }
    auto selected = std::make_unique<RecordQuery>(&db, QStringLiteral("selectedMailQuery"));
    selected->requery(QStringLiteral("select * from mailprint order by position"));
    return selected;
}

void MailPanel::print()
{
    guarded([this] {
        std::unique_ptr<RecordQuery> selected = selectedMails();
        if (!selected) {
            showMessage(tr("No records!"));
            return;
        }
        previewReport(ReportKind::Mail, selected.get(), this);
    });
}

// Reads into a local copy and then replaces marks_. When a read fails, a warning is logged and the
// lists show what was read before the failure.
void MailPanel::reloadMarks()
{
    MailListMarks marks;
    try {
        Database &db = data_->database;
        Statement dates{db.prepare(QStringLiteral("select mail, sent from maildate"), {})};
        while (sqlite3_step(dates.s) == SQLITE_ROW)
            marks.sent.insert(sqlite3_column_int64(dates.s, 0),
                QDateTime::fromString(columnValue(dates.s, 1).toString(), Qt::ISODate));
        Statement unread{db.prepare(QStringLiteral("select mail from mailunread"), {})};
        while (sqlite3_step(unread.s) == SQLITE_ROW)
            marks.unread.insert(sqlite3_column_int64(unread.s, 0));
    } catch (const Error &e) {
        qCWarning(lcMail, "The mail lists show no dates or marks: %s", qPrintable(e.message()));
    }
    marks_ = std::move(marks);
    for (DBGrid *grid : {receiveGrid, sendGrid})
        grid->viewport()->update();
}

// The Date text a row of the current tab is drawn with, through the same describe the delegate
// paints with.
QString MailPanel::listedDate(int row) const
{
    DBGrid *grid = pages->currentIndex() == 0 ? receiveGrid : sendGrid;
    QStyleOptionViewItem option;
    const QModelIndex index = grid->model()->index(row, kDateColumn);
    option.text = index.data().toString();
    static_cast<MailRowDelegate *>(grid->itemDelegate())->describe(&option, index);
    return option.text;
}

// Whether a row of the current tab is drawn bold, worked out the same way.
bool MailPanel::listedBold(int row) const
{
    DBGrid *grid = pages->currentIndex() == 0 ? receiveGrid : sendGrid;
    QStyleOptionViewItem option;
    static_cast<MailRowDelegate *>(grid->itemDelegate())->describe(&option, grid->model()->index(row, 0));
    return option.font.bold();
}

void MailPanel::showMailWindow(MailWindow &window)
{
    // mailWindow() returns the window set here.
    mailWindow_ = &window;
    window.exec();
}

// With no account, the account dialog opens and no mail is started. Otherwise the Send Box is
// re-queried, directly when it is already shown, else through the tab change, and a row is
// appended with kind 1 and From from the account's display name and user. Returns false when any
// step throws.
bool MailPanel::startNewMail()
{
    RecordQuery *accounts = data_->accountQuery;
    if (!accounts->isActive() || accounts->isEmpty()) {
        accountDialog()->exec();
        return false;
    }
    if (pages->currentIndex() == 1)
        pageChanged(1);
    else
        pages->setCurrentIndex(1); // re-queries for the Send Box
    RecordQuery *mails = data_->mailQuery;
    if (!guarded([&] {
            mails->append();
            // A new mail belongs in the Send Box; proposed values alone do not keep an
            // untouched mail.
            mails->setDefault(QStringLiteral("KIND"), QStringLiteral("1"));
            // The account's address with its display name.
            QString from;
            // With no current account row, From is left empty.
            if (accounts->recNo() >= 0)
                from = fromWithName(accountDisplayName(data_->database, accounts->rowidAt(accounts->recNo())),
                    accounts->text(QStringLiteral("USER")));
            mails->setDefault(QStringLiteral("FROM"), from);
        }))
        return false;
    return true;
}

void MailPanel::newMail()
{
    if (!startNewMail())
        return;
    MailWindow window(data_, this->window());
    window.loadContent(MailWindow::Content::AsStored);
    showMailWindow(window);
}

// The first attachment goes in the ATTACH column, the rest to the window. When a default cannot be
// set, the appended row is cancelled.
void MailPanel::composeDraft(const MailDraft &draft)
{
    if (!startNewMail())
        return;
    RecordQuery *mails = data_->mailQuery;
    if (!guarded([&] {
            mails->setDefault(QStringLiteral("TO"), draft.to);
            mails->setDefault(QStringLiteral("CC"), draft.cc);
            mails->setDefault(QStringLiteral("SUBJECT"), draft.subject);
            mails->setDefault(QStringLiteral("CONTENT"), draft.content);
            mails->setDefault(QStringLiteral("ATTACH"), draft.attachments.value(0));
        })) {
        guarded([mails] { mails->cancel(); });
        return;
    }
    MailWindow window(data_, this->window());
    window.loadContent(MailWindow::Content::AsStored);
    window.setMoreAttachments(draft.attachments.mid(1));
    showMailWindow(window);
}

// The database row goes first; only then are the cache and the Receive Box updated. A failure
// leaves the mark and logs a warning.
void MailPanel::markRead(qint64 rowid)
{
    try {
        data_->database.exec(QStringLiteral("delete from mailunread where mail = ?"), {rowid});
        marks_.unread.remove(rowid);
        receiveGrid->viewport()->update();
    } catch (const Error &e) {
        qCWarning(lcMail, "A read mail keeps its unread mark: %s", qPrintable(e.message()));
    }
}

// In the Send Box, or on an empty list, the mail opens for editing instead. The row is settled
// before its rowid is read, and marked read before the window opens. An "Edit as new" request only
// records its row; it is acted on after the reading window has closed.
void MailPanel::readMail()
{
    RecordQuery *mails = data_->mailQuery;
    if (pages->currentIndex() == 1 || !mails->isActive() || mails->isEmpty()) {
        openMail();
        return;
    }
    qint64 rowid = 0;
    if (!guarded([&] {
            mails->settle();
            rowid = mails->rowidAt(mails->recNo());
        })
        || rowid <= 0)
        return;
    markRead(rowid);
    qint64 editAfter = 0;
    {
        ReadMailWindow window(data_, rowid, this->window());
        window.setDraftHandler([this](const MailDraft &draft) { composeDraft(draft); });
        window.setEditAsNewHandler([&editAfter](qint64 row) { editAfter = row; });
        readWindow_ = &window;
        window.exec();
    }
    // "Edit as new": the mail in the "Send mail" window, as Edit opens it.
    if (editAfter > 0) {
        // Switching tabs re-queries, so the row is then looked up by rowid.
        if (pages->currentIndex() != 0)
            pages->setCurrentIndex(0);
        bool found = false;
        if (guarded([&] { found = moveToRowid(mails, editAfter); }) && found)
            openMail();
    }
}

// Received mails open as received content, Send Box mails as stored.
void MailPanel::openMail()
{
    RecordQuery *mails = data_->mailQuery;
    if (!guarded([mails] { mails->edit(); })) // on an empty list this starts a new mail
        return;
    // The window comes up at once; its content is read and prepared off this thread.
    MailWindow window(data_, this->window());
    window.loadContent(pages->currentIndex() == 1 ? MailWindow::Content::AsStored : MailWindow::Content::Received);
    showMailWindow(window);
}

void MailPanel::openMailRow(qint64 rowid)
{
    // The Send Box lists kind '1', the Receive Box the rest of what is received.
    bool found = false;
    // A mail no longer in the table has no kind: nothing moves, found stays false and the user is
    // told it is gone.
    const bool moved = guarded([&] {
        const QVariant kind = data_->database.scalar(QStringLiteral("select kind from mail where rowid = ?"), {rowid});
        if (kind.isNull())
            return;
        const int page = kind.toString() == QLatin1String("1") ? 1 : 0;
        if (pages->currentIndex() != page)
            pages->setCurrentIndex(page); // re-queries for that box
        found = moveToRowid(data_->mailQuery, rowid);
        if (!found) { // stored since the box was listed
            pageChanged(page);
            found = moveToRowid(data_->mailQuery, rowid);
        }
    });
    if (!moved)
        return;
    if (found)
        readMail();
    else
        showMessage(tr("That mail is no longer in the mailbox."));
}

// A confirmation comes first; then the rows selected in the current grid are removed.
void MailPanel::deleteMail()
{
    RecordQuery *mails = data_->mailQuery;
    if (!mails->isActive() || mails->isEmpty()) {
        showMessage(tr("No records!"));
        return;
    }
    if (!confirmDelete(tr("Are you sure\uFF1F")))
        return;
    DBGrid *grid = pages->currentIndex() == 0 ? receiveGrid : sendGrid;
    guarded([&] { mails->removeRows(grid->selectedRecordRows()); });
}

// A double click on either list's viewport reads the mail and is consumed; every other event goes
// on as usual.
bool MailPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == receiveGrid->viewport() || watched == sendGrid->viewport())) {
        readMail();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm
