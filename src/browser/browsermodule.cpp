// The browser module's one entry point. The main window loads this library on the first
// "Web Browser" and reaches the widget only through the meta-object system, so no C++
// type crosses the boundary and the program itself never maps the web engine.
#include "webbrowser.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT QWidget *quillmate_create_browser(QBoxLayout *bar, QWidget *parent)
{
    return qm::createWebBrowser(bar, parent);
}
