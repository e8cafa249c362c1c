#include "webbrowser.h"
#include "browserrules.h"
#include "programfolder.h"
#include "ui.h"

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace qm {

namespace {

// Keeps pages away from the program folder's files, whatever asks for them (a link, a
// frame, a script's request), unless the user or the program opened the file itself.
class ProgramFolderGuard : public QWebEngineUrlRequestInterceptor {
public:
    ProgramFolderGuard(QObject *parent) : QWebEngineUrlRequestInterceptor(parent), dir_(programDir()) { }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const bool opened = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
            && info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeTyped;
        if (refusesLocalFile(info.requestUrl(), dir_, opened))
            info.block(true);
    }

private:
    QString dir_;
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
    profile->setUrlRequestInterceptor(new ProgramFolderGuard(profile));
    QWebEngineSettings *s = profile->settings();
    // A page never hands an address to another program (mailto:, custom schemes).
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    return profile;
}

} // namespace

// One tab's page: its window requests and its own close go to the browser; it shows no
// script error reports.
class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(QWebEngineProfile *profile, WebBrowser *browser, QWebEngineView *view)
        : QWebEnginePage(profile, view), browser_(browser)
    {
        // The tab goes after the page's signal has returned.
        connect(
            this, &QWebEnginePage::windowCloseRequested, browser, [browser, view] { browser->pageClosed(view); },
            Qt::QueuedConnection);
    }

protected:
    QWebEnginePage *createWindow(WebWindowType type) override
    {
        return browser_->windowRequested(type == QWebEnginePage::WebDialog);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override { }

private:
    WebBrowser *browser_;
};

WebBrowser::WebBrowser(QBoxLayout *bar, QWidget *parent) : QWidget(parent), profile_(makeProfile(this))
{
    setObjectName(QStringLiteral("browser"));
    QWidget *host = bar->parentWidget();
    bar->addWidget(new QLabel(QStringLiteral("URL"), host));
    urlBox_ = new QLineEdit(host);
    urlBox_->setObjectName(QStringLiteral("edURL"));
    connect(urlBox_, &QLineEdit::returnPressed, this, &WebBrowser::go);
    bar->addWidget(urlBox_, 1);
    struct Action {
        const char *caption, *name;
        void (WebBrowser::*act)();
    };
    const Action actions[] = {{"GO", "goButton", &WebBrowser::go}, {"New", "newButton", &WebBrowser::newTab},
        {"Refresh", "refreshButton", &WebBrowser::refresh}, {"<<", "backButton", &WebBrowser::back},
        {">>", "forwardButton", &WebBrowser::forward}, {"collect", "collectButton", &WebBrowser::collect},
        {"Save", "saveButton", &WebBrowser::save}};
    for (const Action &a : actions) {
        auto *b = new QPushButton(QString::fromLatin1(a.caption), host);
        b->setObjectName(QString::fromLatin1(a.name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, a.act);
        bar->addWidget(b);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("Page2"));
    closeButton_ = new QPushButton(QStringLiteral("Close"), pages_);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setFlat(true);
    connect(closeButton_, &QPushButton::clicked, this, &WebBrowser::closeTab);
    pages_->setCornerWidget(closeButton_, Qt::TopRightCorner);
    connect(pages_, &QTabWidget::currentChanged, this, &WebBrowser::tabPicked);
    layout->addWidget(pages_);
    connect(profile_, &QWebEngineProfile::downloadRequested, this, &WebBrowser::download);

    QWebEngineView *home = addTab(QStringLiteral("Home"));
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
    auto *view = new QWebEngineView(pages_);
    view->setPage(new BrowserPage(profile_, this, view));
    connect(view, &QWebEngineView::titleChanged, this, [this, view](const QString &title) {
        // about:blank is no page title: a tab keeps "Home" or "New Page" for it.
        if (title != QLatin1String("about:blank"))
            pages_->setTabText(pages_->indexOf(view), tabCaption(title));
    });
    switchingByCode_ = true;
    pages_->addTab(view, caption);
    switchingByCode_ = false;
    return view;
}

int WebBrowser::tabCount() const { return pages_->count(); }

QWebEngineView *WebBrowser::viewAt(int index) const { return qobject_cast<QWebEngineView *>(pages_->widget(index)); }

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

BrowserPage *WebBrowser::windowRequested(bool dialog)
{
    const bool opens = opensTab(dialog ? WindowRequest::Dialog : WindowRequest::Tab, closingTab_);
    closingTab_ = false;
    if (!opens)
        return nullptr;
    newTab();
    return static_cast<BrowserPage *>(activeView()->page());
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
    const int index = pages_->indexOf(view);
    if (index < 0 || !canCloseTab(tabCount()))
        return;
    const bool active = index == pages_->currentIndex();
    const int stays = active ? tabAfterClose(index) : pages_->currentIndex() - (index < pages_->currentIndex());
    removeTab(index);
    setActive(stays);
}

void WebBrowser::removeTab(int index)
{
    QWebEngineView *view = viewAt(index);
    switchingByCode_ = true;
    pages_->removeTab(index);
    switchingByCode_ = false;
    delete view;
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
    const QString name = page->title().isEmpty() ? QStringLiteral("page") : page->title();
    const QString path
        = Ui::instance().saveFileName(QStringLiteral("Save As"), QDir::home().filePath(name + QStringLiteral(".html")),
            QStringLiteral("Web Page, complete (*.html *.htm);;Web Archive, single file (*.mhtml *.mht)"));
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool oneFile = suffix == QLatin1String("mhtml") || suffix == QLatin1String("mht");
    page->save(path,
        oneFile ? QWebEngineDownloadRequest::MimeHtmlSaveFormat : QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
}

void WebBrowser::download(QWebEngineDownloadRequest *request)
{
    const bool savingPage = request->isSavePageDownload();
    if (!savingPage) {
        // Downloads always ask where to go.
        const QString path = Ui::instance().saveFileName(QStringLiteral("Save As"),
            QDir(request->downloadDirectory()).filePath(request->downloadFileName()), QString());
        if (path.isEmpty()) {
            request->cancel();
            return;
        }
        const QFileInfo chosen(path);
        request->setDownloadDirectory(chosen.absolutePath());
        request->setDownloadFileName(chosen.fileName());
        request->accept();
    }
    // The engine can report a page saved that it could not write: the file must be there.
    const QString target = QDir(request->downloadDirectory()).filePath(request->downloadFileName());
    connect(request, &QWebEngineDownloadRequest::stateChanged, this,
        [request, savingPage, target](QWebEngineDownloadRequest::DownloadState state) {
            QString reason;
            if (state == QWebEngineDownloadRequest::DownloadInterrupted)
                reason = request->interruptReasonString();
            else if (state == QWebEngineDownloadRequest::DownloadCompleted && !QFileInfo(target).isFile())
                reason = QStringLiteral("%1 was not written.").arg(QDir::toNativeSeparators(target));
            if (reason.isEmpty())
                return;
            showMessage((savingPage ? QStringLiteral("The page could not be saved: ")
                                    : QStringLiteral("The file could not be saved: "))
                + reason);
        });
}

QWidget *createWebBrowser(QBoxLayout *bar, QWidget *parent) { return new WebBrowser(bar, parent); }

} // namespace qm
