#pragma once
// The tabbed web browser of the overlay: the bar's controls ("URL", the URL box, "GO",
// "New", "Refresh", "<<", ">>", "collect", "Save") and the page control "Page2" with one
// web view per tab and a small "Close" at its corner. It is made on first use, so the
// web engine costs nothing until then; its browsing data lives in data/browser/.
#include "browserseam.h"
#include <QDateTime>
#include <QHash>
#include <QPointer>

#include <QUrl>
#include <QWidget>

class QBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWebEngineDownloadRequest;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;

namespace qm {

class BrowserPage;

class WebBrowser : public BrowserSeam {
    Q_OBJECT
public:
    // Puts the bar's controls at the end of bar (the overlay's bar, which holds the menu
    // toggle) and fills itself with the page control. The "Home" tab shows about:blank.
    explicit WebBrowser(QBoxLayout *bar, QWidget *parent = nullptr);
    ~WebBrowser() override;

    // Puts the address into the URL box and runs GO: an empty address loads nothing.
    void open(const QUrl &url) override;

    // The bar's actions.
    void go();
    void back();
    void forward();
    void refresh();
    void newTab();
    void closeTab();
    void collect();
    void save();

    int tabCount() const;
    QWebEngineView *activeView() const;
    QWebEngineView *viewAt(int index) const;
    QWebEngineProfile *profile() const { return profile_; }

private:
    friend class BrowserPage;
    QWebEngineView *addTab(const QString &caption);
    // A page asks for a window: a new tab opens it, or it is refused.
    void windowRequested(BrowserPage *opener, QWebEngineNewWindowRequest &request);
    // Shows text in the line above the view's page ("" hides it); a page going elsewhere
    // hides it.
    void notify(QWebEngineView *view, const QString &text);
    // A page closed its own window.
    void pageClosed(QWebEngineView *view);
    void removeTab(int index);
    void setActive(int index);
    void tabPicked(int index);
    void download(QWebEngineDownloadRequest *request);

    // A file a page is saved to, as it was before the save.
    struct FileBefore {
        bool existed = false;
        QDateTime modified;
        qint64 size = 0;
        bool filesFolderExisted = false; // NAME_files beside it, the page's parts
        static FileBefore of(const QString &path);
    };
    static QString filesFolderOf(const QString &path);
    void watchSave(QWebEngineDownloadRequest *request);
    static QString checkSaved(QWebEngineDownloadRequest *request, const QString &target);
    static QString notWritten(const QString &target);
    static bool diskFull(const QString &target);
    static void removePartial(const QString &target, const FileBefore &before);

    QWebEngineProfile *profile_;
    QLineEdit *urlBox_;
    QTabWidget *pages_;
    QPushButton *closeButton_;
    bool closingTab_ = false; // set while "Close" destroys a tab
    bool switchingByCode_ = false; // the URL box follows only the user's picking of a tab
    QHash<QString, FileBefore> savesBefore_; // by the path a save writes, until it starts
};

// Makes the browser as the module's factory does (tests and benchmarks that link the
// browser in register this with the main window instead of loading the module).
BrowserSeam *createWebBrowser(QBoxLayout *bar, QWidget *parent);

} // namespace qm
