#include "webbrowser.h"
#include "browserrules.h"
#include "logging.h"
#include "programfolder.h"
#include "ui.h"

#include <QBoxLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStorageInfo>
#include <QTabWidget>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <algorithm>
#include <unistd.h>

namespace qm {

namespace {

// The path with its links resolved (/proc/self/root, /proc/self/cwd, a link to a folder);
// the cleaned absolute path when it does not exist.
QString resolvedPath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}

// The data folder and the program folder are closed to pages, the manual open.
LocalFileRule localFileRule()
{
    LocalFileRule rule;
    for (const QString &dir : {dataDir(), programDir()})
        rule.closed << resolvedPath(dir) << QDir::cleanPath(QDir(dir).absolutePath());
    rule.open << resolvedPath(appDir());
    return rule;
}

// How the engine's request asks for a local file.
FileRequest fileRequest(const QWebEngineUrlRequestInfo &info)
{
    switch (info.resourceType()) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        return info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeTyped ? FileRequest::Typed
                                                                                      : FileRequest::Page;
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeObject:
    case QWebEngineUrlRequestInfo::ResourceTypePluginResource:
        return FileRequest::Frame;
    case QWebEngineUrlRequestInfo::ResourceTypeXhr:
        return FileRequest::Read;
    default:
        return FileRequest::Part;
    }
}

// Keeps pages away from the user's files and the program's, whatever asks for them (a
// link, a frame, a picture, a script's request), unless the user or the program opened
// the file itself; and keeps a local page from reading other files.
class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    LocalFileGuard(QObject *parent) : QWebEngineUrlRequestInterceptor(parent), rule_(localFileRule()) { }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (!url.isLocalFile())
            return;
        const QUrl page = info.firstPartyUrl();
        const QString pageFolder
            = page.isLocalFile() ? resolvedPath(QFileInfo(page.toLocalFile()).absolutePath()) : QString();
        const QString asked = url.toLocalFile();
        if (refusesLocalFile(asked, resolvedPath(asked), rule_, fileRequest(info), pageFolder)) {
            qCInfo(lcBrowser) << "refused a page the file" << url.toString();
            info.block(true);
        }
    }

private:
    LocalFileRule rule_;
};

QWebEngineProfile *makeProfile(QObject *parent)
{
    // Cookies, cache and local storage live in the program's data folder, as everything
    // the user keeps does.
    const QString dir = browserProfileDir();
    QDir().mkpath(dir);
    // A named profile writes its first preferences under the user's data home before it
    // is given its folder: for that moment the data home is inside the profile folder.
    // (Put back as the same variable, set, which the engine's threads may read safely.)
    const QByteArray dataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME")
        ? qgetenv("XDG_DATA_HOME")
        : QFile::encodeName(QDir::homePath() + QStringLiteral("/.local/share"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir + QStringLiteral("/engine")));
    auto *profile = new QWebEngineProfile(QStringLiteral("browser"), parent);
    qputenv("XDG_DATA_HOME", dataHome);
    profile->setPersistentStoragePath(dir);
    profile->setCachePath(dir + QStringLiteral("/cache"));
    profile->setSpellCheckEnabled(false);
    profile->setUrlRequestInterceptor(new LocalFileGuard(profile));
    QWebEngineSettings *s = profile->settings();
    // A page never hands an address to another program (mailto:, custom schemes).
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // LocalContentCanAccessFileUrls stays on: off, the engine also refuses a local page
    // its own pictures, style sheets and links. The guard refuses the reading instead.
    return profile;
}

// A tab: the line that says what the browser refused its page, above the page.
class PageTab : public QWidget {
public:
    PageTab(QWebEngineView *view, QWidget *parent) : QWidget(parent), view(view)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        notice = new QLabel(this);
        notice->setObjectName(QStringLiteral("pageNotice"));
        notice->setWordWrap(true);
        notice->setContentsMargins(6, 3, 6, 3);
        notice->setStyleSheet(QStringLiteral("background: palette(tool-tip-base); color: palette(tool-tip-text);"));
        notice->hide();
        layout->addWidget(notice);
        layout->addWidget(view, 1);
    }
    QWebEngineView *view;
    QLabel *notice;
};

} // namespace

// One tab's page: its window requests and its own close go to the browser; it shows no
// script error reports; its dialogs are modal to the browser's window only, and a page
// that keeps showing them is silenced.
class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(QWebEngineProfile *profile, WebBrowser *browser, QWebEngineView *view)
        : QWebEnginePage(profile, view), browser_(browser), view_(view)
    {
        // The tab goes after the page's signal has returned.
        connect(
            this, &QWebEnginePage::windowCloseRequested, browser, [browser, view] { browser->pageClosed(view); },
            Qt::QueuedConnection);
        connect(this, &QWebEnginePage::newWindowRequested, browser,
            [this](QWebEngineNewWindowRequest &request) { browser_->windowRequested(this, request); });
        clock_.start();
    }

    // Windows this page and the tabs it opened without a click may still open.
    std::shared_ptr<AttemptLimit> opens = std::make_shared<AttemptLimit>(windowOpenLimit());
    qint64 now() const { return clock_.elapsed(); }
    QWebEngineView *tabView() const { return view_; }

protected:
    // What was refused to a page is said until it goes to another.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame)
            browser_->notify(view_, QString());
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
    // Window requests are answered through newWindowRequested, which says whether the
    // user clicked.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override { }

    void javaScriptAlert(const QUrl &origin, const QString &text) override
    {
        if (mayShowDialog())
            finishDialog(showBox(QMessageBox::Information, origin, text, QMessageBox::Ok) == QMessageBox::Ok);
    }
    bool javaScriptConfirm(const QUrl &origin, const QString &text) override
    {
        if (!mayShowDialog())
            return false;
        return finishDialog(
            showBox(QMessageBox::Question, origin, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok);
    }
    bool javaScriptPrompt(const QUrl &origin, const QString &text, const QString &value, QString *result) override
    {
        if (!mayShowDialog())
            return false;
        QInputDialog box(view_->window());
        box.setWindowModality(Qt::WindowModal);
        box.setWindowTitle(dialogTitle(origin));
        box.setLabelText(text);
        box.setTextValue(value);
        const bool ok = box.exec() == QDialog::Accepted;
        if (ok)
            *result = box.textValue();
        return finishDialog(ok);
    }

private:
    // A page's dialog blocks the browser's window only, never the program's other windows.
    int showBox(QMessageBox::Icon icon, const QUrl &origin, const QString &text, QMessageBox::StandardButtons buttons)
    {
        QMessageBox box(icon, dialogTitle(origin), text, buttons, view_->window());
        box.setWindowModality(Qt::WindowModal);
        box.setTextFormat(Qt::PlainText);
        return box.exec();
    }
    static QString dialogTitle(const QUrl &origin)
    {
        const QString host = origin.host().isEmpty() ? origin.toString() : origin.host();
        return WebBrowser::tr("The page at %1 says").arg(host);
    }
    // False once the page has shown its share: the dialog is then suppressed and the tab
    // says so.
    bool mayShowDialog()
    {
        if (dialogs_.allows(now()))
            return true;
        dialogs_.record(now());
        browser_->notify(view_, WebBrowser::tr("This page tried to show more dialog boxes; they were not shown."));
        return false;
    }
    // The time a dialog is answered is what counts: a page that asks again at once is
    // asking in a loop.
    bool finishDialog(bool answer)
    {
        dialogs_.record(now());
        return answer;
    }

    WebBrowser *browser_;
    QWebEngineView *view_;
    AttemptLimit dialogs_ = pageDialogLimit();
    QElapsedTimer clock_;
};

WebBrowser::WebBrowser(QBoxLayout *bar, QWidget *parent) : BrowserSeam(parent), profile_(makeProfile(this))
{
    setObjectName(QStringLiteral("browser"));
    QWidget *host = bar->parentWidget();
    bar->addWidget(new QLabel(tr("URL"), host));
    urlBox_ = new QLineEdit(host);
    urlBox_->setObjectName(QStringLiteral("edURL"));
    connect(urlBox_, &QLineEdit::returnPressed, this, &WebBrowser::go);
    bar->addWidget(urlBox_, 1);
    struct Action {
        const char *caption, *name;
        void (WebBrowser::*act)();
    };
    const Action actions[] = {{QT_TR_NOOP("GO"), "goButton", &WebBrowser::go},
        {QT_TR_NOOP("New"), "newButton", &WebBrowser::newTab},
        {QT_TR_NOOP("Refresh"), "refreshButton", &WebBrowser::refresh},
        {QT_TR_NOOP("<<"), "backButton", &WebBrowser::back}, {QT_TR_NOOP(">>"), "forwardButton", &WebBrowser::forward},
        {QT_TR_NOOP("collect"), "collectButton", &WebBrowser::collect},
        {QT_TR_NOOP("Save"), "saveButton", &WebBrowser::save}};
    for (const Action &a : actions) {
        auto *b = new QPushButton(tr(a.caption), host);
        b->setObjectName(QString::fromLatin1(a.name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, a.act);
        bar->addWidget(b);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("Page2"));
    closeButton_ = new QPushButton(tr("Close"), pages_);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setFlat(true);
    connect(closeButton_, &QPushButton::clicked, this, &WebBrowser::closeTab);
    pages_->setCornerWidget(closeButton_, Qt::TopRightCorner);
    connect(pages_, &QTabWidget::currentChanged, this, &WebBrowser::tabPicked);
    layout->addWidget(pages_);
    connect(profile_, &QWebEngineProfile::downloadRequested, this, &WebBrowser::download);

    QWebEngineView *home = addTab(tr("Home"));
    home->setObjectName(QStringLiteral("Web"));
    home->load(QUrl(QStringLiteral("about:blank")));
}

WebBrowser::~WebBrowser()
{
    // Pages go before their profile.
    delete pages_;
    delete profile_;
}

QWebEngineView *WebBrowser::addTab(const QString &caption)
{
    auto *view = new QWebEngineView;
    auto *tab = new PageTab(view, pages_);
    view->setPage(new BrowserPage(profile_, this, view));
    connect(view, &QWebEngineView::titleChanged, this, [this, tab](const QString &title) {
        // about:blank is no page title: a tab keeps "Home" or "New Page" for it.
        if (title != QLatin1String("about:blank"))
            pages_->setTabText(pages_->indexOf(tab), tabCaption(title));
    });
    switchingByCode_ = true;
    pages_->addTab(tab, caption);
    switchingByCode_ = false;
    return view;
}

void WebBrowser::notify(QWebEngineView *view, const QString &text)
{
    auto *tab = static_cast<PageTab *>(view->parentWidget());
    if (tab->notice->text() == text)
        return;
    tab->notice->setText(text);
    tab->notice->setVisible(!text.isEmpty());
}

int WebBrowser::tabCount() const { return pages_->count(); }

QWebEngineView *WebBrowser::viewAt(int index) const
{
    auto *tab = static_cast<PageTab *>(pages_->widget(index));
    return tab ? tab->view : nullptr;
}

QWebEngineView *WebBrowser::activeView() const { return viewAt(pages_->currentIndex()); }

void WebBrowser::open(const QUrl &url)
{
    urlBox_->setText(url.toString());
    go();
}

void WebBrowser::go()
{
    const QUrl url = addressToLoad(urlBox_->text());
    if (url.isValid())
        activeView()->load(url);
}

void WebBrowser::back() { activeView()->back(); }
void WebBrowser::forward() { activeView()->forward(); }
void WebBrowser::refresh() { activeView()->reload(); }

void WebBrowser::newTab()
{
    addTab(newTabCaption(QUrl()));
    setActive(tabCount() - 1);
}

void WebBrowser::windowRequested(BrowserPage *opener, QWebEngineNewWindowRequest &request)
{
    const bool dialog = request.destination() == QWebEngineNewWindowRequest::InNewDialog;
    const bool opens = opensTab(dialog ? WindowRequest::Dialog : WindowRequest::Tab, closingTab_);
    closingTab_ = false;
    if (!opens)
        return;
    // Without a click, a page and the tabs it opened so share one allowance.
    if (!request.isUserInitiated()) {
        const qint64 now = opener->now();
        const bool allowed = opener->opens->allows(now);
        opener->opens->record(now);
        if (!allowed) {
            notify(opener->tabView(), tr("This page tried to open more windows."));
            return;
        }
    }
    newTab();
    auto *page = static_cast<BrowserPage *>(activeView()->page());
    if (!request.isUserInitiated())
        page->opens = opener->opens;
    request.openIn(page);
}

void WebBrowser::closeTab()
{
    if (!canCloseTab(tabCount()))
        return;
    const int index = pages_->currentIndex();
    closeButton_->setEnabled(false);
    closingTab_ = true;
    removeTab(index);
    closingTab_ = false;
    setActive(tabAfterClose(index));
    closeButton_->setEnabled(true);
}

void WebBrowser::pageClosed(QWebEngineView *view)
{
    const int index = pages_->indexOf(view->parentWidget());
    if (index < 0 || !canCloseTab(tabCount()))
        return;
    const int stays = tabAfterPageClose(index, pages_->currentIndex());
    removeTab(index);
    setActive(stays);
}

void WebBrowser::removeTab(int index)
{
    QWidget *tab = pages_->widget(index);
    switchingByCode_ = true;
    pages_->removeTab(index);
    switchingByCode_ = false;
    delete tab;
}

void WebBrowser::setActive(int index)
{
    switchingByCode_ = true;
    pages_->setCurrentIndex(index);
    switchingByCode_ = false;
}

void WebBrowser::tabPicked(int index)
{
    if (switchingByCode_ || index < 0)
        return;
    urlBox_->setText(viewAt(index)->url().toString());
}

void WebBrowser::collect() { Q_EMIT collectRequested(activeView()->url()); }

void WebBrowser::save()
{
    QWebEnginePage *page = activeView()->page();
    const QString proposed = QDir::home().filePath(fileNameForTitle(page->title()) + QStringLiteral(".html"));
    const QString path = Ui::instance().saveFileName(tr("Save As"), proposed,
        tr("Web Page, complete (*.html *.htm);;Web Archive, single file (*.mhtml *.mht)"));
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) {
        const QString shown = QDir::toNativeSeparators(folder.absoluteFilePath());
        showMessage(folder.exists() ? tr("The page could not be saved: %1 is not a folder.").arg(shown)
                                    : tr("The page could not be saved: the folder %1 does not exist.").arg(shown));
        return;
    }
    const QString suffix = file.suffix().toLower();
    const bool oneFile = suffix == QLatin1String("mhtml") || suffix == QLatin1String("mht");
    savesBefore_.insert(file.absoluteFilePath(), FileBefore::of(file.absoluteFilePath()));
    page->save(file.absoluteFilePath(),
        oneFile ? QWebEngineDownloadRequest::MimeHtmlSaveFormat : QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
}

WebBrowser::FileBefore WebBrowser::FileBefore::of(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo files(filesFolderOf(path));
    return {file.exists(), file.lastModified(), file.size(), files.exists()};
}

QString WebBrowser::filesFolderOf(const QString &path)
{
    const QFileInfo file(path);
    return file.absoluteDir().filePath(file.completeBaseName() + QStringLiteral("_files"));
}

void WebBrowser::download(QWebEngineDownloadRequest *request)
{
    if (request->isSavePageDownload()) {
        watchSave(request);
        return;
    }
    // Downloads always ask where to go.
    const QString path = Ui::instance().saveFileName(tr("Save As"),
        QDir(request->downloadDirectory()).filePath(request->downloadFileName()), QString());
    if (path.isEmpty()) {
        request->cancel();
        return;
    }
    const QFileInfo chosen(path);
    request->setDownloadDirectory(chosen.absolutePath());
    request->setDownloadFileName(chosen.fileName());
    request->accept();
    const QString target = chosen.absoluteFilePath();
    connect(request, &QWebEngineDownloadRequest::stateChanged, this,
        [request, target](QWebEngineDownloadRequest::DownloadState state) {
            QString reason;
            if (state == QWebEngineDownloadRequest::DownloadInterrupted)
                reason = request->interruptReasonString();
            else if (state == QWebEngineDownloadRequest::DownloadCompleted && !QFileInfo(target).isFile())
                reason = tr("%1 was not written.").arg(QDir::toNativeSeparators(target));
            if (!reason.isEmpty())
                showMessage(tr("The file could not be saved: ") + reason);
        });
}

// A page save ends as completed, interrupted or cancelled by the engine itself (a disk
// that fills up); completed is believed only when the file holds what was written.
void WebBrowser::watchSave(QWebEngineDownloadRequest *request)
{
    const QString target
        = QFileInfo(QDir(request->downloadDirectory()), request->downloadFileName()).absoluteFilePath();
    // A save this browser did not start is taken as the file stands now.
    const FileBefore before = savesBefore_.contains(target) ? savesBefore_.take(target) : FileBefore::of(target);
    connect(request, &QWebEngineDownloadRequest::stateChanged, this,
        [this, request, target, before](QWebEngineDownloadRequest::DownloadState state) {
            QString reason;
            if (state == QWebEngineDownloadRequest::DownloadInterrupted)
                reason = request->interruptReasonString();
            else if (state == QWebEngineDownloadRequest::DownloadCancelled)
                reason = notWritten(target);
            else if (state == QWebEngineDownloadRequest::DownloadCompleted)
                reason = checkSaved(request, target);
            if (reason.isEmpty())
                return;
            removePartial(target, before);
            showMessage(tr("The page could not be saved: ") + reason);
        });
}

QString WebBrowser::checkSaved(QWebEngineDownloadRequest *request, const QString &target)
{
    const QFileInfo file(target);
    if (!file.isFile() || file.size() == 0)
        return notWritten(target);
    // A single-file archive counts its bytes; a complete page counts only its files, and
    // the engine reports it completed even when the disk ran full and cut it short.
    const bool oneFile = request->savePageFormat() == QWebEngineDownloadRequest::MimeHtmlSaveFormat;
    if ((oneFile && request->receivedBytes() > 0 && file.size() != request->receivedBytes()) || diskFull(target))
        return notWritten(target);
    return {};
}

bool WebBrowser::diskFull(const QString &target)
{
    const QStorageInfo disk(QFileInfo(target).absolutePath());
    if (!disk.isValid())
        return false;
    const qint64 block = std::max(disk.blockSize(), 512);
    // Root may still write into the blocks a file system keeps back for it.
    const qint64 left = ::geteuid() == 0 ? disk.bytesFree() : disk.bytesAvailable();
    return left < block;
}

QString WebBrowser::notWritten(const QString &target)
{
    if (diskFull(target))
        return tr("the disk that holds %1 is full.").arg(QDir::toNativeSeparators(target));
    return tr("%1 could not be written whole.").arg(QDir::toNativeSeparators(target));
}

// What a failed save wrote goes; a file or folder the save did not touch stays.
void WebBrowser::removePartial(const QString &target, const FileBefore &before)
{
    const QFileInfo file(target);
    const bool untouched
        = before.existed && file.exists() && file.lastModified() == before.modified && file.size() == before.size;
    if (file.exists() && !untouched)
        QFile::remove(target);
    if (!before.filesFolderExisted)
        QDir(filesFolderOf(target)).removeRecursively();
}

BrowserSeam *createWebBrowser(QBoxLayout *bar, QWidget *parent) { return new WebBrowser(bar, parent); }

} // namespace qm
