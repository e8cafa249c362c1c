/*
 * Shows one mail's HTML file in a web view that never leaves that mail. All views share one
 * off-the-record profile with scripts off. An interceptor blocks every request outside the mail's
 * folder. The page refuses any navigation away from the shown file and hands clicked links to a
 * handler instead. showFile updates both guards before it loads, and callers reach the view only
 * through the MailView interface that createMailWebView returns.
 */
#include "mailwebview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace qm {

namespace {

// One profile for every mail view of the run: off the record (nothing written to disk),
// no script, nothing prefetched; it lives as long as the application.
QWebEngineProfile *mailProfile()
{
    // Made on the first call and parented to the application object, so every later view reuses
    // the same settings and the profile outlives them all.
    static QWebEngineProfile *profile = nullptr;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setSpellCheckEnabled(false);
        QWebEngineSettings *s = profile->settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
        s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    }
    return profile;
}

// Lets through only files of the shown mail's folder: no remote image, style sheet or
// frame of a mail ever reaches the network.
class MailboxOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    QString folder; // with a trailing "/"

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        const bool inFolder
            = url.isLocalFile() && !folder.isEmpty() && QDir::cleanPath(url.toLocalFile()).startsWith(folder);
        if (!inFolder)
            info.block(true);
    }
};

class MailPage : public QWebEnginePage {
public:
    MailPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) { }

    QUrl shown; // the only address the page may show
    std::function<void(const QUrl &)> linkClicked;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // Dropping the fragment lets "#part" anchors count as the shown file, which fromLocalFile
        // always stores without a fragment.
        const bool sameFile = url.adjusted(QUrl::RemoveFragment) == shown;
        if (type == NavigationTypeLinkClicked) {
            if (isMainFrame && sameFile)
                return true; // a jump inside the mail
            // The link is handed over but never followed here; returning false keeps the mail on
            // screen.
            if (isMainFrame && linkClicked)
                linkClicked(url);
            return false;
        }
        // Any other navigation, including those of subframes, is refused unless it reloads the
        // shown file in the main frame.
        return isMainFrame && sameFile;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override { }
};

class MailWebView : public QWebEngineView, public MailView {
public:
    explicit MailWebView(QWidget *parent) : QWebEngineView(parent)
    {
        setObjectName(QStringLiteral("mailView"));
        page_ = new MailPage(mailProfile(), this);
        // Parented to the page, so it goes when the page goes.
        guard_ = new MailboxOnly(page_);
        page_->setUrlRequestInterceptor(guard_);
        // A link meant for a new window is a click too; the new window is never made.
        connect(page_, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
            // Only requests the user started are passed on, so a page cannot open links by itself.
            if (request.isUserInitiated() && page_->linkClicked)
                page_->linkClicked(request.requestedUrl());
        });
        setPage(page_);
        // loaded_ may still be empty, since setLoadHandler can come after construction.
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (loaded_)
                loaded_(ok);
        });
    }

    QWidget *widget() override { return this; }

    void showFile(const QString &path) override
    {
        const QFileInfo file(path);
        // Set before the load so that the load's own request passes both the interceptor and
        // acceptNavigationRequest.
        guard_->folder = QDir::cleanPath(file.absolutePath()) + u'/';
        page_->shown = QUrl::fromLocalFile(file.absoluteFilePath());
        page_->load(page_->shown);
    }

    void setLinkHandler(std::function<void(const QUrl &)> handler) override { page_->linkClicked = std::move(handler); }
    void setLoadHandler(std::function<void(bool)> handler) override { loaded_ = std::move(handler); }

private:
    MailPage *page_;
    MailboxOnly *guard_;
    std::function<void(bool)> loaded_;
};

} // namespace

MailView *createMailWebView(QWidget *parent) { return new MailWebView(parent); }

} // namespace qm
