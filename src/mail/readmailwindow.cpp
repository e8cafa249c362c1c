/*
 * A modal dialog that shows one mail, either a stored row by rowid or a message file (an attached
 * message) whose parts go into a temporary folder the window owns. Reading runs on the
 * mailContentReaders() pool. loaded() then fills the header fields and the attachment list, and
 * puts the body either as plain text in contentMemo or as a page in a browser view stacked in
 * contentArea. The reply, forward and edit buttons stay disabled until loading succeeds. They
 * build drafts from mail_ and bodyText() and pass them to draftHandler_. A nested window opens
 * attached messages.
 */
#include "readmailwindow.h"
#include "browserseam.h"
#include "database.h"
#include "datamodule.h"
#include "error.h"
#include "interchangecommands.h"
#include "logging.h"
#include "mailreading.h"
#include "mailwindow.h"
#include "namedbutton.h"
#include "programfolder.h"
#include "shellopen.h"
#include "ui.h"
#include "windowplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace qm {

// A mail as read off the user-interface thread, with the view its body gets.
struct LoadedMail {
    ReadMail mail;
    ReadView view;
    // Non-empty when reading threw a qm::Error. mail and view are then left at their defaults.
    QString error;
};

namespace {

// Runs on a worker thread. Only qm::Error is caught, and its message goes into error. The saved
// body part's type is passed on so the view can treat the body by it. If several attachments share
// the part's name, the last one's type wins.
LoadedMail prepare(const std::function<ReadMail()> &read)
{
    LoadedMail out;
    try {
        out.mail = read();
        const QString part = savedPartName(out.mail.content);
        QString type;
        for (const MailAttachment &a : std::as_const(out.mail.attachments))
            if (a.name == part)
                type = a.type;
        out.view = receivedMailView(out.mail.content, out.mail.partsDir, mailViewDir(), type);
    } catch (const Error &e) {
        out.error = e.message();
    }
    return out;
}

QIcon typeIcon(const QString &type, const QStyle *style)
{
    static const QMimeDatabase types;
    const QMimeType mime = types.mimeTypeForName(type);
    // Falls back from the type's own theme icon to its generic one, and then to the style's plain
    // file icon.
    return QIcon::fromTheme(mime.iconName(),
        QIcon::fromTheme(mime.genericIconName(), style->standardIcon(QStyle::SP_FileIcon)));
}

bool hasSuffix(const MailAttachment &a, const char *suffix)
{
    // The suffix comes from the name the user sees, compared without regard to case.
    return QFileInfo(a.name).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

bool isMessage(const MailAttachment &a)
{
    return hasSuffix(a, "eml") || a.type.startsWith(QLatin1String("message/rfc822"), Qt::CaseInsensitive);
}

bool isCalendar(const MailAttachment &a)
{
    return hasSuffix(a, "ics") || a.type.startsWith(QLatin1String("text/calendar"));
}

bool isCard(const MailAttachment &a)
{
    return hasSuffix(a, "vcf") || a.type.startsWith(QLatin1String("text/vcard"))
        || a.type.startsWith(QLatin1String("text/x-vcard"));
}

} // namespace

ReadMailWindow::ReadMailWindow(DataModule *data, QWidget *parent) : QDialog(parent), data_(data) { build(); }

ReadMailWindow::ReadMailWindow(DataModule *data, qint64 rowid, QWidget *parent) : ReadMailWindow(data, parent)
{
    // The lambda captures only the absolute path and the rowid, and it opens its own Database
    // inside the worker, so the read never uses data_'s connection off the UI thread.
    const QString file = QFileInfo(data_->database.path()).absoluteFilePath();
    load([file, rowid] {
        Database db;
        db.open(file, Database::DateRewrite::Later);
        return readStoredMail(db, rowid, mailboxDir());
    });
}

ReadMailWindow::ReadMailWindow(DataModule *data, const QString &messageFile, QWidget *parent)
    : ReadMailWindow(data, parent)
{
    // The temporary folder belongs to this window. Parts extracted from the message file live in
    // it and go away when the window is destroyed.
    parts_ = std::make_unique<QTemporaryDir>();
    const QString root = parts_->path();
    load([messageFile, root] { return readMessageFile(messageFile, root); });
}

ReadMailWindow::~ReadMailWindow() = default;

void ReadMailWindow::build()
{
    setObjectName(QStringLiteral("readMailWindow"));
    setWindowTitle(tr("Read mail"));
    setModal(true);
    setSizeGripEnabled(true);
    resize(760, 640);
    // Every header field is a frameless, read-only line edit named for lookup.
    auto field = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        edit->setFrame(false);
        return edit;
    };
    fromField = field("fromField");
    toField = field("toField");
    ccField = field("ccField");
    dateField = field("dateField");
    subjectField = field("subjectField");
    auto *fields = new QFormLayout;
    fields->addRow(tr("From"), fromField);
    fields->addRow(tr("To"), toField);
    fields->addRow(tr("CC"), ccField);
    fields->addRow(tr("Date"), dateField);
    fields->addRow(tr("Subject"), subjectField);

    replyButton = namedButton(tr("Reply"), QStringLiteral("replyButton"), this, this, &ReadMailWindow::reply);
    replyAllButton
        = namedButton(tr("Reply all"), QStringLiteral("replyAllButton"), this, this, &ReadMailWindow::replyAll);
    forwardButton = namedButton(tr("Forward"), QStringLiteral("forwardButton"), this, this, &ReadMailWindow::forward);
    editAsNewButton
        = namedButton(tr("Edit as new"), QStringLiteral("editAsNewButton"), this, this, &ReadMailWindow::editAsNew);
    // Close rejects the dialog. Only editAsNew() accepts it.
    closeButton = namedButton(tr("Close"), QStringLiteral("closeButton"), this, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {replyButton, replyAllButton, forwardButton, editAsNewButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    contentMemo = new QPlainTextEdit(this);
    contentMemo->setObjectName(QStringLiteral("contentMemo"));
    contentMemo->setReadOnly(true);
    contentArea = new QStackedWidget(this);
    contentArea->addWidget(contentMemo);

    attachmentList = new QListWidget(this);
    attachmentList->setObjectName(QStringLiteral("attachmentList"));
    // Attachments flow left to right and wrap, capped at 88 pixels high.
    attachmentList->setFlow(QListView::LeftToRight);
    attachmentList->setWrapping(true);
    attachmentList->setResizeMode(QListView::Adjust);
    attachmentList->setSpacing(4);
    attachmentList->setMaximumHeight(88);
    attachmentList->setContextMenuPolicy(Qt::CustomContextMenu);
    attachmentList->hide();
    // The row matches an index into shown_, because showAttachments() adds the items in shown_'s
    // order.
    connect(attachmentList, &QListWidget::itemActivated, this,
        [this](QListWidgetItem *item) { openAttachment(attachmentList->row(item)); });
    connect(attachmentList, &QListWidget::customContextMenuRequested, this, &ReadMailWindow::attachmentMenu);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(fields);
    layout->addWidget(contentArea, 1);
    layout->addWidget(attachmentList);
    for (QPushButton *b : {replyButton, replyAllButton, forwardButton, editAsNewButton})
        b->setEnabled(false); // until the mail is read
}

void ReadMailWindow::showEvent(QShowEvent *event)
{
    centreOnScreen(this);
    QDialog::showEvent(event);
}

// The watcher is parented to the window, and its finished signal runs loaded() on the UI thread.
// read is moved into the task.
void ReadMailWindow::load(std::function<ReadMail()> read)
{
    loading_ = true;
    contentMemo->setPlaceholderText(tr("Loading…"));
    loader_ = new QFutureWatcher<LoadedMail>(this);
    connect(loader_, &QFutureWatcher<LoadedMail>::finished, this, &ReadMailWindow::loaded);
    loader_->setFuture(QtConcurrent::run(&mailContentReaders(), &prepare, std::move(read)));
}

void ReadMailWindow::loaded()
{
    const LoadedMail done = loader_->result();
    loading_ = false;
    contentMemo->setPlaceholderText(QString());
    // On failure the fields stay empty and the buttons stay disabled.
    if (!done.error.isEmpty()) {
        showError(done.error);
        return;
    }
    mail_ = done.mail;
    showMail();
    // The attachment shown as the page is the body, not an attachment.
    const QString part = savedPartName(mail_.content);
    // The body part counts as the page only when the view is a browser page and the part's name
    // contains ".tmp". It is then left out of shown_, while names still lists every attachment.
    const bool partIsPage = done.view.kind == ReadView::Browser && part.contains(QLatin1String(".tmp"));
    shown_.clear();
    QStringList names;
    for (const MailAttachment &a : std::as_const(mail_.attachments)) {
        names << a.name;
        if (!(partIsPage && a.name == part))
            shown_ << a;
    }
    showAttachments();
    // A page body returns here without setting shownText_. pageFile_ is set instead, and
    // bodyText() reads it.
    if (done.view.kind == ReadView::Browser) {
        showPage(done.view.file);
        return;
    }
    shownText_ = withoutPartLines(done.view.text, names);
    contentMemo->setPlainText(shownText_);
}

void ReadMailWindow::showMail()
{
    fromField->setText(mail_.from);
    toField->setText(mail_.to);
    ccField->setText(mail_.cc);
    dateField->setText(shownMailDate(mail_));
    subjectField->setText(mail_.subject);
    // Resetting the cursor makes long texts show their beginning.
    for (QLineEdit *e : {fromField, toField, ccField, dateField, subjectField})
        e->setCursorPosition(0);
    // A blank subject keeps the title "Read mail".
    if (!mail_.subject.trimmed().isEmpty())
        setWindowTitle(mail_.subject.trimmed());
    for (QPushButton *b : {replyButton, replyAllButton, forwardButton})
        b->setEnabled(true);
    // Only stored mails can be edited as new. A mail read from a file has rowid 0.
    editAsNewButton->setEnabled(mail_.rowid > 0);
}

void ReadMailWindow::showAttachments()
{
    attachmentList->clear();
    for (const MailAttachment &a : std::as_const(shown_)) {
        // Each item reads like "a.pdf (1.2 MB)", with the content type as its tooltip.
        auto *item = new QListWidgetItem(typeIcon(a.type, style()), tr("%1 (%2)").arg(a.name, sizeText(a.size)));
        item->setToolTip(a.type);
        attachmentList->addItem(item);
    }
    attachmentList->setVisible(!shown_.isEmpty());
}

void ReadMailWindow::showPage(const QString &file)
{
    // The browser view is made once, on the first page. If it cannot be made, the error is shown
    // and the plain-text memo stays in front.
    if (!view_) {
        QString error;
        view_ = mailViewEntry.make(&error, contentArea);
        if (!view_) {
            showError(tr("The mail cannot be shown as a page: %1").arg(error));
            return;
        }
        view_->setLinkHandler([this](const QUrl &url) { linkClicked(url); });
        // pageLoaded_ stays false from each showFile() until the view reports, and the result is
        // passed on as pageFinished().
        view_->setLoadHandler([this](bool ok) {
            pageLoaded_ = ok;
            Q_EMIT pageFinished(ok);
        });
        contentArea->addWidget(view_->widget());
    }
    pageFile_ = file;
    pageLoaded_ = false;
    view_->showFile(file);
    contentArea->setCurrentWidget(view_->widget());
}

// True only when a browser view exists and is the widget on top.
bool ReadMailWindow::pageInFront() const { return view_ && contentArea->currentWidget() == view_->widget(); }

void ReadMailWindow::linkClicked(const QUrl &url)
{
    // Only addresses for the desktop's browser or mail program; never a local file.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        ShellOpen::instance().openUrl(url);
}

QString ReadMailWindow::bodyText() const
{
    // Without a page the shown text is used. A page's HTML is turned into plain text, and an
    // unreadable page file gives an empty body.
    if (pageFile_.isEmpty())
        return shownText_;
    QFile f(pageFile_);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QTextDocumentFragment::fromHtml(QString::fromUtf8(f.readAll())).toPlainText();
}

void ReadMailWindow::handDraft(const MailDraft &draft)
{
    // With no handler set, the draft is dropped.
    if (draftHandler_)
        draftHandler_(draft);
}

void ReadMailWindow::reply() { handDraft(replyDraft(mail_, bodyText(), false, QString())); }

void ReadMailWindow::replyAll()
{
    QString own;
    guarded([&] {
        RecordQuery *accounts = data_->accountQuery;
        // The current account's USER text becomes own only when the account query is active and on
        // a record. Otherwise own stays empty.
        if (accounts->isActive() && accounts->recNo() >= 0)
            own = accounts->text(QStringLiteral("USER"));
    });
    handDraft(replyDraft(mail_, bodyText(), true, own));
}

void ReadMailWindow::forward() { handDraft(forwardDraft(mail_, bodyText())); }

void ReadMailWindow::editAsNew()
{
    if (!editAsNew_ || mail_.rowid <= 0)
        return;
    // The rowid and the handler are copied first, so the handler runs after accept() without
    // depending on the window's members.
    const qint64 rowid = mail_.rowid;
    const auto handler = editAsNew_;
    accept();
    handler(rowid);
}

QStringList ReadMailWindow::attachmentActions(int index) const
{
    // An index out of range gives no actions. Example: "invite.ics" gives openAction, saveAction
    // and addToCalendarAction, and "note.eml" gives readAction and saveAction.
    if (index < 0 || index >= shown_.size())
        return {};
    const MailAttachment &a = shown_[index];
    QStringList names{QStringLiteral("openAction"), QStringLiteral("saveAction")};
    if (isMessage(a))
        names.replace(0, QStringLiteral("readAction"));
    if (isCalendar(a))
        names << QStringLiteral("addToCalendarAction");
    if (isCard(a))
        names << QStringLiteral("addToAddressBookAction");
    return names;
}

void ReadMailWindow::attachmentMenu(const QPoint &at)
{
    // A click between items makes itemAt() return null, row() then gives -1, and no menu opens.
    const int index = attachmentList->row(attachmentList->itemAt(at));
    if (index < 0)
        return;
    QMenu menu(this);
    for (const QString &name : attachmentActions(index)) {
        QAction *action = nullptr;
        if (name == QLatin1String("openAction"))
            action = menu.addAction(tr("Open"), this, [this, index] { openAttachment(index); });
        else if (name == QLatin1String("readAction"))
            action = menu.addAction(tr("Open as mail"), this, [this, index] { readAttachedMail(index); });
        else if (name == QLatin1String("saveAction"))
            action = menu.addAction(tr("Save as…"), this, [this, index] { saveAttachment(index); });
        else if (name == QLatin1String("addToCalendarAction"))
            action = menu.addAction(tr("Add to calendar"), this, [this, index] { importAttachment(index); });
        else
            action = menu.addAction(tr("Add to address book"), this, [this, index] { importAttachment(index); });
        action->setObjectName(name);
    }
    // The position arrives in viewport coordinates, so it is mapped from the viewport. exec()
    // blocks until the menu closes.
    menu.exec(attachmentList->viewport()->mapToGlobal(at));
}

void ReadMailWindow::openAttachment(int index)
{
    if (index < 0 || index >= shown_.size())
        return;
    const MailAttachment &a = shown_[index];
    // An attached message opens in a nested reading window, even when it is activated from the
    // list.
    if (isMessage(a)) {
        readAttachedMail(index);
        return;
    }
    if (!QFileInfo(a.path).isFile()) {
        showMessage(tr("The attachment \"%1\" is no longer in the mailbox folder.").arg(a.name));
        return;
    }
    // A possible program opens only after the user confirms.
    if (mayRunProgram(a)
        && !Ui::instance().confirm(tr("Warning"),
            tr("\"%1\" is a program or a script: opening it may run it. Open it only if you trust its sender.\n"
               "Open it?")
                .arg(a.name)))
        return;
    const QFileInfo info(a.path);
    if (!ShellOpen::instance().open(info.path(), info.fileName(), QFile::encodeName(a.path)))
        showMessage(tr("No program on this computer opens \"%1\".").arg(a.name));
}

void ReadMailWindow::saveAttachment(int index)
{
    if (index < 0 || index >= shown_.size())
        return;
    const MailAttachment &a = shown_[index];
    // The dialog starts in the home folder with the attachment's own name.
    const QString target
        = Ui::instance().saveFileName(tr("Save attachment"), QDir::home().filePath(a.name), tr("All files (*)"));
    if (target.isEmpty())
        return;
    // The dialog asked before replacing a file of that name.
    if (QFileInfo(target) != QFileInfo(a.path) && QFileInfo::exists(target))
        QFile::remove(target);
    QFile source(a.path);
    if (!source.copy(target))
        showMessage(tr("Cannot save \"%1\" as %2: %3").arg(a.name, target, source.errorString()));
}

void ReadMailWindow::importAttachment(int index)
{
    // An index out of range is ignored.
    if (index >= 0 && index < shown_.size())
        interchangeui::importFiles(data_, {shown_[index].path});
}

void ReadMailWindow::readAttachedMail(int index)
{
    if (index < 0 || index >= shown_.size())
        return;
    // The nested window lives on the stack and keeps its parts in its own temporary folder. It
    // gets the same draft handler, so replies from it go the same way. attached_ points to it only
    // while exec() runs.
    ReadMailWindow window(data_, shown_[index].path, this);
    window.setDraftHandler(draftHandler_);
    attached_ = &window;
    window.exec();
    attached_ = nullptr;
}

} // namespace qm
