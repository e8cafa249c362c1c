// The browser module's entry points. The main window loads this library on the first
// "Web Browser", the mail window on the first mail shown as a page; they reach the browser
// and the view only through the interfaces of browserseam.h, so the program itself never
// maps the web engine.
#include "mailwebview.h"
#include "webbrowser.h"

#include <QGuiApplication>
#include <QOpenGLContext>

// Qt's own hook (exported by Qt GUI) for the context the web engine shares.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

// A linked-in engine asks for a shared GL context before the application exists; made
// here, only on first use, start-up does not pay for it.
void shareGlContext()
{
    if (!QOpenGLContext::globalShareContext()) {
        auto *shared = new QOpenGLContext(qApp);
        shared->create();
        qt_gl_set_global_share_context(shared);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
}

} // namespace

extern "C" Q_DECL_EXPORT qm::BrowserSeam *quillmate_create_browser(QBoxLayout *bar, QWidget *parent)
{
    shareGlContext();
    return qm::createWebBrowser(bar, parent);
}

extern "C" Q_DECL_EXPORT qm::MailView *quillmate_create_mail_view(QWidget *parent)
{
    shareGlContext();
    return qm::createMailWebView(parent);
}
