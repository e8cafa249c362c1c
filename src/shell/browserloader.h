#pragma once
// The web browser lives in a module the main window loads on first use, so start-up never
// maps the web engine. The widget is reached only through the meta-object system.
#include <QString>

class QBoxLayout;
class QWidget;

namespace qm {

// Makes the browser widget: its bar controls go at the end of bar.
using BrowserFactory = QWidget *(*)(QBoxLayout *bar, QWidget *parent);

// Programs that link the browser in (tests, benchmarks) register its factory here; the
// module is then never loaded.
void setBrowserFactory(BrowserFactory factory);

// The browser from the registered factory, or else from the module; null with the reason
// in error when the module cannot be loaded.
QWidget *createBrowser(QBoxLayout *bar, QWidget *parent, QString *error);

} // namespace qm
