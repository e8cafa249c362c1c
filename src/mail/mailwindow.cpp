/*
 * Runs the dialog that edits, sends and stores one row of the mail query. Its fields are bound to
 * the row's columns through the binder. The content is read on a single background thread
 * (readContent), then either shown as a page in a view made on first need, or put into the text
 * box in timed pieces by fillNextChunk. The first attachment is the row's ATTACH; the rest are
 * kept in more_ and written to mailattach after the row is posted. Sending is driven by the
 * MailSender's signals: while sending_ is set the window can't be closed or edited, and when the
 * mail has gone, what was sent is stored in the Send Box.
 */
#include "mailwindow.h"
#include "accountsecurity.h"
#include "browserseam.h"
#include "database.h"
#include "datamodule.h"
#include "error.h"
#include "fieldbinder.h"
#include "mailreading.h"
#include "mailsender.h"
#include "mailstore.h"
#include "namedbutton.h"
#include "programfolder.h"
#include "progresswindow.h"
#include "readmail.h"
#include "shellopen.h"
#include "statement.h"
#include "ui.h"
#include "windowplacement.h"

#include <QComboBox>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTextCursor>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace qm {

QString MailWindow::sendingText() { return tr("It's receiving mails....."); }
QString MailWindow::sentText() { return tr("Send successful!"); }

// A mail's content as read off the user-interface thread, and how it is to be shown.
struct LoadedContent {
    // Either a page file for the view or a text for the box, as its kind says.
    ReadView view;
    bool decoded = false; // the text shown differs from the one stored
    // Set when reading threw; contentLoaded then shows this message and no content.
    QString error;
};

namespace {

// Characters put into the content box at once, and how long the window lets one step of
// such pieces take before it answers again.
constexpr qsizetype kFillChunk = 16 * 1024;
// At 16 K characters a piece, a text of a million characters takes at least 62 pieces, spread over
// as many 20 ms steps as they need.
constexpr qint64 kFillStepMillis = 20;

} // namespace

// A pool with a single thread, made on first use, so content reads run one at a time and a later
// read waits for the one before it.
QThreadPool &mailContentReaders()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

namespace {

// Reads a mail's content on a connection of its own (unless held already) and prepares
// its view: the page written, the text decoded, a saved part's recorded type looked up.
LoadedContent readContent(const QString &databaseFile, qint64 rowid, const std::optional<QString> &held,
    MailWindow::Content kind, const std::shared_ptr<std::atomic_bool> &cancelled)
{
    LoadedContent out;
    try {
        Database db;
        // A connection is opened when the text must be read from the table, or when the mail is
        // Received, whose saved parts and attachment are looked up below; a held text needs no
        // connection for the other kinds.
        if (!held || kind == MailWindow::Content::Received)
            db.open(databaseFile, Database::DateRewrite::Later);
        const QString stored
            = held ? *held : db.scalar(QStringLiteral("select content from mail where rowid = ?"), {rowid}).toString();
        // Checked after the slow read: a window that was closed or has started another load gets
        // an empty result, which it never uses.
        if (*cancelled)
            return out;
        // As stored: the text goes to the box unchanged, with no decoding and no page.
        if (kind == MailWindow::Content::AsStored) {
            out.view.text = stored;
            return out;
        }
        const QString part = savedPartName(stored);
        // A content that names a saved part gets that part's recorded type passed on to
        // receivedMailView; a content without a part gets an empty type.
        const QString type = part.isEmpty() ? QString() : savedPartType(db, rowid, part);
        // A mail's saved parts lie in its folder inside the mailbox (older ones in the mailbox).
        QString partsDir = mailboxDir();
        const QString first = attachmentFile(
            db.scalar(QStringLiteral("select attach from mail where rowid = ?"), {rowid}).toString(), mailboxDir());
        // The first attachment's folder decides where the parts are looked for: a folder whose
        // name starts with kPartFolderPrefix is used; otherwise the mailbox itself is used.
        if (QFileInfo(QFileInfo(first).path()).fileName().startsWith(kPartFolderPrefix))
            partsDir = QFileInfo(first).path();
        out.view = receivedMailView(stored, partsDir, mailViewDir(), type);
        // Compared here: two long texts would cost the window thread a stall.
        out.decoded = out.view.kind == ReadView::Text && out.view.text != stored;
    } catch (const Error &e) {
        // A qm::Error on the reader thread becomes text for the window. Only qm::Error is caught
        // here.
        out.error = e.message();
    }
    return out;
}

// The address book's e-mails, in its order, each once.
QStringList addressBookEmails(RecordQuery *linkman)
{
    QStringList emails;
    // An inactive query, or one with no EMAIL column, gives an empty list rather than an error.
    if (!linkman->isActive())
        return emails;
    const int column = linkman->fieldIndex(QStringLiteral("EMAIL"));
    if (column < 0)
        return emails;
    for (int row = 0; row < linkman->recordCount(); ++row) {
        const QString email = linkman->valueAt(row, column).toString().trimmed();
        // The first occurrence keeps its place. The match is exact and case-sensitive, so two
        // spellings that differ only in case both stay.
        if (!email.isEmpty() && !emails.contains(email))
            emails << email;
    }
    return emails;
}

// Completes the address being typed after the last comma of the To box.
class AddressCompleter : public QCompleter {
public:
    AddressCompleter(const QStringList &addresses, QObject *parent) : QCompleter(addresses, parent)
    {
        // Matches are case-insensitive and may lie anywhere in an address: typing "smi" offers any
        // address that contains "Smi".
        setCaseSensitivity(Qt::CaseInsensitive);
        setFilterMode(Qt::MatchContains);
        setCompletionMode(QCompleter::PopupCompletion);
    }
    // Only the text after the last comma is matched: for "a@x, bo" the completer looks for "bo".
    QStringList splitPath(const QString &path) const override { return {path.section(QLatin1Char(','), -1).trimmed()}; }
    QString pathFromIndex(const QModelIndex &index) const override
    {
        // The widget is the To box's line edit, which the constructor sets. With no widget, the
        // choice replaces everything.
        const QString typed = widget() ? static_cast<QLineEdit *>(widget())->text() : QString();
        const qsizetype comma = typed.lastIndexOf(QLatin1Char(','));
        // The choice replaces only that last piece: "a@x, bo" with "bob@y" picked becomes "a@x, "
        // plus "bob@y"; with no comma, the whole text is replaced.
        const QString before = comma < 0 ? QString() : typed.left(comma + 1) + QLatin1Char(' ');
        return before + index.data().toString();
    }
};

// The addresses the To box completes: the address book's, and those mailed before.
QStringList knownAddresses(Database &db, const QStringList &addressBook)
{
    QStringList all = addressBook;
    // Duplicates are judged on mailboxAddress of each entry in lower case, so entries that differ
    // only in case count once.
    QSet<QString> seen;
    for (const QString &a : addressBook)
        seen.insert(mailboxAddress(a).toLower());
    // Only mails of kind '1', the kind storeInSendBox writes, are read; To and CC are columns 0
    // and 1.
    Statement st{db.prepare(QStringLiteral("select \"to\", cc from mail where kind = '1'"), {})};
    while (sqlite3_step(st.s) == SQLITE_ROW) {
        for (int c = 0; c < 2; ++c)
            for (const QString &r : splitRecipients(columnValue(st.s, c).toString())) {
                const QString key = mailboxAddress(r).toLower();
                // A recipient whose key has no '@' is skipped. The first spelling of an address is
                // the one kept, and the address book's spellings come first.
                if (!key.contains(QLatin1Char('@')) || seen.contains(key))
                    continue;
                seen.insert(key);
                all << r;
            }
    }
    return all;
}

} // namespace

MailWindow::MailWindow(DataModule *data, QWidget *parent)
    : QDialog(parent), data_(data), query_(data->mailQuery), binder_(new FieldBinder(query_, this)),
      sender_(new MailSender(this))
{
    setObjectName(QStringLiteral("TmailFrm"));
    setWindowTitle(tr("Send mail"));
    setModal(true);
    setSizeGripEnabled(true);
    resize(673, 607);

    auto lineEdit = [this](const char *name, const QString &column) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        binder_->bind(edit, column);
        return edit;
    };
    // To is typed or picked from the address book, whose choice replaces the text.
    toBox = new QComboBox(this);
    toBox->setObjectName(QStringLiteral("toBox"));
    toBox->setEditable(true);
    // Picking or typing doesn't add entries to the list.
    toBox->setInsertPolicy(QComboBox::NoInsert);
    toBox->addItems(addressBookEmails(data_->linkmanQuery));
    // Completed as the user types, from the same list and from the addresses mailed before.
    guarded([this] {
        // The combo box's own completer is removed, so that only the address completer works on
        // its line edit; done inside guarded, so that a failing address query leaves the box
        // without completion instead of failing the window.
        toBox->setCompleter(nullptr);
        toBox->lineEdit()->setCompleter(
            new AddressCompleter(knownAddresses(data_->database, addressBookEmails(data_->linkmanQuery)), toBox));
    });
    binder_->bind(toBox, QStringLiteral("TO"));
    fromEdit = lineEdit("fromEdit", QStringLiteral("FROM"));
    ccEdit = lineEdit("ccEdit", QStringLiteral("CC"));
    subjectEdit = lineEdit("subjectEdit", QStringLiteral("SUBJECT"));
    // Bound but hidden by buildAttachmentList; it is kept so that changes to ATTACH reach
    // showAttachments through its textChanged.
    attachEdit = lineEdit("attachEdit", QStringLiteral("ATTACH"));
    attachButton = namedButton(tr("Attach"), QStringLiteral("attachButton"), this, this, &MailWindow::attach);
    // Must come after attachEdit exists and before the layout, which places attachmentList and
    // removeAttachmentButton.
    buildAttachmentList();
    sendButton = namedButton(tr("Send"), QStringLiteral("sendButton"), this, this, &MailWindow::send);
    saveButton = namedButton(tr("Save"), QStringLiteral("saveButton"), this, this, &MailWindow::save);
    closeButton = namedButton(tr("Close"), QStringLiteral("closeButton"), this, this, &MailWindow::cancelAndClose);

    contentMemo = new QPlainTextEdit(this);
    contentMemo->setObjectName(QStringLiteral("contentMemo"));
    contentMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Filled once its content is read (loadContent); what the user types goes to the row.
    contentMemo->setReadOnly(true);
    // textChanged also fires while the box is cleared and filled; memoTyped ignores those changes
    // through loading_.
    connect(contentMemo, &QPlainTextEdit::textChanged, this, &MailWindow::memoTyped);
    // Both views lie in the same place and take the same size; only the front one is seen.
    contentArea = new QStackedWidget(this);
    contentArea->addWidget(contentMemo);

    auto *fields = new QGridLayout;
    // QT_TR_NOOP only marks the captions for translation; tr translates them in the loop below.
    const std::pair<const char *, QWidget *> rows[] = {{QT_TR_NOOP("To"), toBox}, {QT_TR_NOOP("From"), fromEdit},
        {QT_TR_NOOP("CC"), ccEdit}, {QT_TR_NOOP("Subject"), subjectEdit}, {QT_TR_NOOP("Attachment"), attachmentList}};
    int r = 0;
    for (const auto &[caption, field] : rows) {
        auto *label = new QLabel(tr(caption), this);
        label->setBuddy(field);
        fields->addWidget(label, r, 0);
        fields->addWidget(field, r++, 1);
    }
    auto *attachButtons = new QVBoxLayout;
    attachButtons->addWidget(attachButton);
    attachButtons->addWidget(removeAttachmentButton);
    // r - 1 is the last row, the attachment list, so the attach buttons sit beside it.
    fields->addLayout(attachButtons, r - 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(tr("Content"), this));
    buttons->addStretch();
    for (QPushButton *b : {sendButton, saveButton, closeButton})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Stretch 1 gives the content area all the spare height.
    layout->addWidget(contentArea, 1);

    // Each outcome (sent, partlySent, sendFailed) calls sendingEnded, which gives the window back
    // to the user.
    connect(sender_, &MailSender::transmitting, this, &MailWindow::transmitting);
    connect(sender_, &MailSender::progress, this, &MailWindow::progressed);
    connect(sender_, &MailSender::succeeded, this, &MailWindow::sent);
    connect(sender_, &MailSender::partlySent, this, &MailWindow::partlySent);
    connect(sender_, &MailSender::failed, this, &MailWindow::sendFailed);
}

MailWindow::~MailWindow()
{
    // Flags a running read so that its thread returns after its query; loader_ is a child and is
    // deleted with the window.
    if (loadCancelled_)
        *loadCancelled_ = true;
    delete progress_;
}

void MailWindow::loadContent(Content kind)
{
    // While loading_ is set, memoTyped doesn't write the clearing and the filling back to the row.
    loading_ = true;
    contentMemo->clear();
    contentMemo->setReadOnly(true);
    contentMemo->setPlaceholderText(tr("Loading…"));
    showText();
    std::optional<QString> held;
    qint64 rowid = 0;
    // The row's CONTENT is taken when the query holds it, which spares the reader a query; the
    // rowid is needed for the attachments and by the reader either way.
    const bool read = guarded([&] {
        if (query_->holdsValue(QStringLiteral("CONTENT")))
            held = query_->text(QStringLiteral("CONTENT"));
        rowid = query_->rowidAt(query_->recNo());
    });
    if (!read) {
        // When the row can't be read, the box is left empty and becomes editable again, unless a
        // mail is being sent.
        loadingEnded();
        return;
    }
    // A stored mail's further attachments.
    if (rowid > 0)
        guarded([&] {
            const QStringList stored = storedAttachmentTexts(data_->database, rowid);
            // The first entry is dropped, because attachments() takes the first from ATTACH.
            more_ = stored.isEmpty() ? QStringList() : stored.mid(1);
        });
    showAttachments();
    // A held text that is to be shown as stored needs no thread.
    if (held && kind == Content::AsStored) {
        fillText(*held);
        return;
    }
    // The previous read is flagged and a new flag is made, so each read has its own; deleting the
    // old watcher before it signals keeps a stale result from reaching contentLoaded.
    if (loadCancelled_)
        *loadCancelled_ = true;
    loadCancelled_ = std::make_shared<std::atomic_bool>(false);
    delete loader_;
    loader_ = new QFutureWatcher<LoadedContent>(this);
    connect(loader_, &QFutureWatcher<LoadedContent>::finished, this, &MailWindow::contentLoaded);
    // The absolute database path is passed because the reader opens its own connection on the
    // pool's thread.
    loader_->setFuture(QtConcurrent::run(&mailContentReaders(), &readContent,
        QFileInfo(data_->database.path()).absoluteFilePath(), rowid, held, kind, loadCancelled_));
}

void MailWindow::contentLoaded()
{
    const LoadedContent loaded = loader_->result();
    if (!loaded.error.isEmpty()) {
        loadingEnded();
        showError(loaded.error);
        return;
    }
    // A page is shown in the view; the text box behind it stays empty.
    if (loaded.view.kind == ReadView::Browser) {
        loadingEnded();
        showPage(loaded.view.file);
        return;
    }
    // The decoded text is shown; it is stored only when the user saves.
    if (loaded.decoded && !guarded([&] { query_->setDefault(QStringLiteral("CONTENT"), loaded.view.text); })) {
        loadingEnded();
        return;
    }
    fillText(loaded.view.text);
}

void MailWindow::fillText(const QString &text)
{
    // A large text goes in a piece at a time, each ending at a line end, so the window
    // answers meanwhile; nothing can be typed until it is all in.
    filling_ = text;
    // Undo is turned off while filling, so that the pieces put in don't become steps the user
    // could undo.
    filled_ = 0;
    contentMemo->setUndoRedoEnabled(false);
    fillNextChunk();
}

void MailWindow::fillNextChunk()
{
    // Pieces go in until a step has taken long enough, then the window answers again.
    QElapsedTimer step;
    step.start();
    QTextCursor cursor(contentMemo->document());
    cursor.movePosition(QTextCursor::End);
    // At least one piece goes in on each step, since the timer has only just started when the loop
    // is first checked.
    while (filled_ < filling_.size() && step.elapsed() < kFillStepMillis) {
        qsizetype end = qMin(filled_ + kFillChunk, filling_.size());
        // A piece is stretched to the next line end: when the 16 K mark falls mid-line, end moves
        // just past the next '\n'; when no '\n' follows, the rest of the text goes in at once.
        if (end < filling_.size()) {
            const qsizetype nl = filling_.indexOf(u'\n', end);
            end = nl < 0 ? filling_.size() : nl + 1;
        }
        cursor.insertText(QStringView(filling_).mid(filled_, end - filled_).toString());
        filled_ = end;
    }
    if (filled_ < filling_.size()) {
        // A zero timer lets queued events, such as repaints and clicks, run before the next step.
        QTimer::singleShot(0, this, &MailWindow::fillNextChunk);
        return;
    }
    filling_.clear();
    contentMemo->setUndoRedoEnabled(true);
    // The cursor goes back to the start, so that a long mail opens at its top.
    contentMemo->moveCursor(QTextCursor::Start);
    loadingEnded();
}

void MailWindow::loadingEnded()
{
    loading_ = false;
    contentMemo->setPlaceholderText(QString());
    // The box stays read-only while a mail is being sent.
    contentMemo->setReadOnly(sending_);
}

void MailWindow::memoTyped()
{
    if (loading_)
        return;
    // Each edit copies the box's whole text into CONTENT.
    guarded([this] { query_->setDisplayText(QStringLiteral("CONTENT"), contentMemo->toPlainText()); });
}

ProgressWindow *MailWindow::progressWindow() const { return progress_; }

void MailWindow::showEvent(QShowEvent *event)
{
    centreOnScreen(this);
    QDialog::showEvent(event);
}

void MailWindow::showText() { contentArea->setCurrentWidget(contentMemo); }

void MailWindow::showPage(const QString &file)
{
    if (!view_) {
        QString error;
        // The view is made once, for the first page. If that fails, the text box is shown with the
        // reason, and the next page tries again, because view_ stays null.
        view_ = mailViewEntry.make(&error, contentArea);
        if (!view_) {
            showText();
            showError(tr("The mail cannot be shown as a page: %1").arg(error));
            return;
        }
        view_->setLinkHandler([this](const QUrl &url) { linkClicked(url); });
        view_->setLoadHandler([this](bool ok) {
            // pageLoaded_ is reset before each load and set by the view's load handler when the
            // load ends.
            pageLoaded_ = ok;
            Q_EMIT pageFinished(ok);
        });
        contentArea->addWidget(view_->widget());
    }
    pageLoaded_ = false;
    view_->showFile(file);
    contentArea->setCurrentWidget(view_->widget());
}

bool MailWindow::pageInFront() const { return view_ && contentArea->currentWidget() == view_->widget(); }

void MailWindow::linkClicked(const QUrl &url)
{
    // Only addresses for the desktop's browser or mail program; never a local file or
    // a program the mail names.
    const QString scheme = url.scheme().toLower();
    // Links with any other scheme, file included, are ignored without a message.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        ShellOpen::instance().openUrl(url);
}

void MailWindow::buildAttachmentList()
{
    // The attachments as a list, each removable; the first is the row's ATTACH.
    attachEdit->hide();
    attachmentList = new QListWidget(this);
    attachmentList->setObjectName(QStringLiteral("attachmentList"));
    attachmentList->setFlow(QListView::LeftToRight);
    attachmentList->setWrapping(true);
    attachmentList->setMaximumHeight(60);
    removeAttachmentButton = namedButton(tr("Remove"), QStringLiteral("removeAttachmentButton"), this, this,
        [this] { removeAttachment(attachmentList->currentRow()); });
    connect(attachEdit, &QLineEdit::textChanged, this, &MailWindow::showAttachments);
    // Files dropped on the window are added as attachments (dragEnterEvent, dropEvent).
    setAcceptDrops(true);
}

void MailWindow::attach()
{
    const QString file = Ui::instance().openFileName(tr("Attach"), QString(), tr("All files (*)"));
    if (!file.isEmpty())
        addAttachments({file});
}

QStringList MailWindow::attachments()
{
    QStringList all;
    // ATTACH comes first when it isn't blank, then more_; if ATTACH can't be read, more_ is all
    // that is left.
    guarded([&] {
        const QString first = query_->text(QStringLiteral("ATTACH")).trimmed();
        if (!first.isEmpty())
            all << first;
    });
    return all + more_;
}

void MailWindow::setMoreAttachments(const QStringList &files)
{
    more_ = files;
    showAttachments();
}

void MailWindow::addAttachments(const QStringList &files)
{
    // The total before, counted on the paths resolved in the mailbox; a file that is missing
    // counts as 0 bytes.
    const qint64 before = [this] {
        qint64 total = 0;
        for (const QString &f : attachments())
            total += QFileInfo(attachmentFile(f, mailboxDir())).size();
        return total;
    }();
    qint64 added = 0;
    for (const QString &file : files) {
        // Duplicates are skipped by exact path, checked against the list as it grows, so a file
        // named twice in one drop is added once.
        if (file.isEmpty() || attachments().contains(file))
            continue;
        added += QFileInfo(file).size();
        if (query_->text(QStringLiteral("ATTACH")).trimmed().isEmpty()) {
            // The first attachment goes into ATTACH; if it can't be written, the call ends without
            // refreshing the list or warning.
            if (!guarded([&] { query_->setText(QStringLiteral("ATTACH"), file); }))
                return;
        } else {
            more_ << file;
            // The row changes with its attachments, so that it is kept.
            guarded([&] { query_->setText(QStringLiteral("ATTACH"), query_->text(QStringLiteral("ATTACH"))); });
        }
    }
    showAttachments();
    // The warning appears only in the call that crosses kAttachmentWarnBytes, that is when the
    // total was at or under it before and is over it after; later additions stay silent.
    if (before <= kAttachmentWarnBytes && before + added > kAttachmentWarnBytes)
        showMessage(tr("The attachments come to %1 in total. Many mail servers refuse mails larger than 25 MB.")
                        .arg(sizeText(before + added)));
}

void MailWindow::removeAttachment(int index)
{
    const QStringList all = attachments();
    if (index < 0 || index >= all.size())
        return;
    if (index == 0) {
        // Removing the first promotes the next one from more_ into ATTACH, or blanks ATTACH when
        // there is none.
        const QString next = more_.isEmpty() ? QString() : more_.takeFirst();
        guarded([&] { query_->setText(QStringLiteral("ATTACH"), next); });
    } else {
        // The list's index 1 is more_[0], because index 0 is ATTACH.
        more_.removeAt(index - 1);
        // As in addAttachments, ATTACH is written back with its own value so that the row counts
        // as changed.
        guarded([&] { query_->setText(QStringLiteral("ATTACH"), query_->text(QStringLiteral("ATTACH"))); });
    }
    showAttachments();
}

void MailWindow::showAttachments()
{
    attachmentList->clear();
    for (const QString &f : attachments()) {
        const QFileInfo info(attachmentFile(f, mailboxDir()));
        auto *item
            = new QListWidgetItem(tr("%1 (%2)").arg(info.fileName(), sizeText(info.isFile() ? info.size() : -1)));
        item->setToolTip(f);
        attachmentList->addItem(item);
    }
}

void MailWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Drags are refused while a mail is being sent.
    if (event->mimeData()->hasUrls() && !sending_)
        event->acceptProposedAction();
}

void MailWindow::dropEvent(QDropEvent *event)
{
    QStringList files;
    // Only local files are kept; folders and remote URLs are left out without a message.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files << url.toLocalFile();
    addAttachments(files);
    event->acceptProposedAction();
}

void MailWindow::storeInSendBox()
{
    if (query_->state() != RecordQuery::Insert && query_->state() != RecordQuery::Edit)
        query_->edit(); // stored before: edited again
    // KIND '1' puts the row in the Send Box; knownAddresses reads these rows.
    query_->setText(QStringLiteral("KIND"), QStringLiteral("1"));
    query_->post();
    // Runs after post, so that the row has its rowid.
    storeMoreAttachments();
}

void MailWindow::storeMoreAttachments()
{
    const qint64 rowid = query_->rowidAt(query_->recNo());
    // A row still without a rowid keeps no further attachments.
    if (rowid <= 0)
        return;
    Database &db = data_->database;
    // mailattach is rewritten in full: the old entries are deleted, then each entry of more_ is
    // inserted at positions counted from 1.
    db.exec(QStringLiteral("delete from mailattach where mail = ?"), {rowid});
    for (int i = 0; i < more_.size(); ++i)
        db.exec(QStringLiteral("insert into mailattach (mail, position, path) values (?, ?, ?)"),
            {rowid, i + 1, more_[i]});
}

void MailWindow::save()
{
    // A failure leaves the window open on the row.
    guarded([this] { storeInSendBox(); });
}

void MailWindow::cancelAndClose()
{
    if (sending_)
        return;
    // Unsaved changes to the row are dropped before the window closes; the whole step is ignored
    // while a mail is being sent.
    guarded([this] { query_->cancel(); });
    QDialog::reject();
}

void MailWindow::reject()
{
    // Escape and the title bar's close button go through here; both are refused while a mail is
    // being sent.
    if (!sending_)
        QDialog::reject();
}

void MailWindow::send()
{
    if (sending_)
        return;
    OutgoingMail mail;
    SmtpAccount account;
    bool haveAccount = false;
    const bool read = guarded([&] {
        mail.to = query_->text(QStringLiteral("TO"));
        mail.from = query_->text(QStringLiteral("FROM"));
        mail.cc = query_->text(QStringLiteral("CC"));
        mail.subject = query_->text(QStringLiteral("SUBJECT"));
        mail.content = query_->text(QStringLiteral("CONTENT"));
        mail.attachment = query_->text(QStringLiteral("ATTACH"));
        RecordQuery *accounts = data_->accountQuery;
        // An account is used only when the account query is active and on a row; otherwise the
        // send is refused below.
        haveAccount = accounts->isActive() && accounts->recNo() >= 0;
        if (haveAccount) {
            account.smtp = accounts->text(QStringLiteral("SMTP"));
            account.user = accounts->text(QStringLiteral("USER"));
            // A password still in the table is newer than the store's (not moved yet).
            account.password = accounts->text(QStringLiteral("PASSWORD"));
            if (account.password.isEmpty())
                account.password = accountPassword(account.user, accounts->text(QStringLiteral("POP")));
            account.security = accountSecurity(data_->database, accounts->rowidAt(accounts->recNo()));
        }
    });
    if (!read)
        return;
    if (mail.to.trimmed().isEmpty()) {
        showMessage(tr("Recipients can't be null!"));
        return;
    }
    // These checks only look for an '@', so "a@" passes; the rest is left to the server.
    if (!mail.to.contains(u'@')) {
        showMessage(tr("To is invalid!"));
        return;
    }
    if (!mail.cc.isEmpty() && !mail.cc.contains(u'@')) {
        showMessage(tr("CC is invalid!"));
        return;
    }
    // A received mail's part is named inside the mailbox folder.
    mail.attachment = attachmentFile(mail.attachment, mailboxDir());
    for (const QString &more : std::as_const(more_))
        mail.more << attachmentFile(more, mailboxDir());
    // Every attachment must be an existing file before anything is sent.
    for (const QString &attachment : mail.attachments()) {
        if (!QFileInfo(attachment).isFile()) {
            showMessage(missingAttachmentText(attachment)); // the mail stays as typed
            return;
        }
    }
    // When send returns false the mail never started, so the window stays editable.
    if (!haveAccount || !sender_->send(account, mail)) {
        showMessage(MailSender::connectFailedText());
        return;
    }
    // The window stays responsive while the mail goes, but nothing may close it, change
    // what is being sent or send it twice meanwhile.
    sending_ = true;
    // The copy with resolved paths is kept, so that storeSnapshot writes exactly what was sent
    // into the row.
    outgoing_ = mail;
    setEditable(false);
}

void MailWindow::setEditable(bool editable)
{
    for (QPushButton *b : {sendButton, saveButton, closeButton, attachButton, removeAttachmentButton})
        b->setEnabled(editable);
    for (QLineEdit *e : {fromEdit, ccEdit, subjectEdit, attachEdit})
        e->setReadOnly(!editable);
    toBox->setEnabled(editable);
    // The box stays read-only while its content is still loading.
    contentMemo->setReadOnly(!editable || loading_);
}

void MailWindow::transmitting(qint64 total)
{
    // Any earlier progress window is replaced by a new one.
    delete progress_;
    progress_ = new ProgressWindow(this);
    progress_->setText(sendingText());
    // The byte total is capped to int's range, because the bar takes ints.
    progress_->setMaximum(int(qMin<qint64>(total, std::numeric_limits<int>::max())));
    progress_->setPosition(0);
    progress_->show();
}

void MailWindow::progressed(qint64 done)
{
    if (progress_)
        progress_->setPosition(int(qMin<qint64>(done, progress_->maximum())));
}

void MailWindow::sendingEnded()
{
    delete progress_;
    sending_ = false;
    setEditable(true);
}

void MailWindow::storeSnapshot()
{
    // The Send Box keeps what went out.
    if (query_->state() != RecordQuery::Insert && query_->state() != RecordQuery::Edit)
        query_->edit();
    query_->setText(QStringLiteral("TO"), outgoing_.to);
    query_->setText(QStringLiteral("FROM"), outgoing_.from);
    query_->setText(QStringLiteral("CC"), outgoing_.cc);
    query_->setText(QStringLiteral("SUBJECT"), outgoing_.subject);
    query_->setText(QStringLiteral("CONTENT"), outgoing_.content);
    query_->setText(QStringLiteral("ATTACH"), outgoing_.attachment);
    // more_ takes the resolved paths too, and storeMoreAttachments writes them to mailattach.
    more_ = outgoing_.more;
    storeInSendBox();
}

void MailWindow::sent()
{
    sendingEnded();
    showMessage(sentText());
    // The window closes only when the snapshot is stored; otherwise it stays open on the row.
    if (guarded([this] { storeSnapshot(); }))
        accept();
}

void MailWindow::partlySent(const QStringList &refused)
{
    sendingEnded();
    // The refused recipients are listed one per line. The mail is then stored and the window
    // closed, as after a full success.
    showMessage(
        tr("The mail was sent, but the server refused these recipients:\n%1").arg(refused.join(QLatin1Char('\n'))));
    if (guarded([this] { storeSnapshot(); }))
        accept();
}

void MailWindow::sendFailed(const QString &reason)
{
    // Nothing typed is lost: the window stays open on the row in editing, for a retry or Save.
    sendingEnded();
    // The sender's reason is shown as it is; the row is neither stored nor cancelled.
    showMessage(reason);
}

} // namespace qm
