#pragma once
// What the program sees of the browser module (the web engine behind it, loaded on first
// use): the tabbed browser of the main window's overlay and the mail window's view.
#include "moduleloader.h"

#include <QWidget>
#include <functional>

class QBoxLayout;
class QUrl;

namespace qm {

// The tabbed web browser.
class BrowserSeam : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Puts the address into the URL box and runs GO: an empty address loads nothing.
    virtual void open(const QUrl &url) = 0;

Q_SIGNALS:
    // "collect": the address of the active page, for the collect dialog.
    void collectRequested(const QUrl &url);
};

// The browser view of the mail window.
class MailView {
public:
    virtual ~MailView() = default;
    // The view's widget; deleting it deletes the view.
    virtual QWidget *widget() = 0;
    // Shows a local HTML file. Nothing outside the file's folder is loaded with it: no
    // remote images, no frames, no script.
    virtual void showFile(const QString &path) = 0;
    // Gets the address of each link the user clicks; the view itself never follows one.
    virtual void setLinkHandler(std::function<void(const QUrl &)> handler) = 0;
    // Gets the end of each load (false when the page could not be shown).
    virtual void setLoadHandler(std::function<void(bool)> handler) = 0;
};

// Makes the browser widget: its bar controls go at the end of bar.
using BrowserFactory = BrowserSeam *(*)(QBoxLayout *bar, QWidget *parent);
using MailViewFactory = MailView *(*)(QWidget *parent);

// The module's entry points; programs that link the browser in (tests, benchmarks)
// set() theirs, and the module is then never loaded.
extern ModuleEntry<BrowserFactory> browserEntry;
extern ModuleEntry<MailViewFactory> mailViewEntry;

} // namespace qm
