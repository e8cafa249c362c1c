#pragma once
// The browser view of the mail window. The web engine lives in the browser module, loaded
// on the first mail that needs it; only this small interface crosses the boundary.
#include <QString>
#include <functional>

class QUrl;
class QWidget;

namespace qm {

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

using MailViewFactory = MailView *(*)(QWidget *parent);

// Programs that link the web engine in (tests, benchmarks) register the view's factory;
// the module is then never loaded.
void setMailViewFactory(MailViewFactory factory);

// The view from the registered factory, or else from the browser module; null with the
// reason in error when the module cannot be loaded.
MailView *createMailView(QWidget *parent, QString *error);

} // namespace qm
