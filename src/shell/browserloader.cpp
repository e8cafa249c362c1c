#include "browserloader.h"
#include "programfolder.h"

#include <QLibrary>

namespace qm {

namespace {
BrowserFactory &registeredFactory()
{
    static BrowserFactory factory = nullptr;
    return factory;
}
} // namespace

void setBrowserFactory(BrowserFactory factory) { registeredFactory() = factory; }

QWidget *createBrowser(QBoxLayout *bar, QWidget *parent, QString *error)
{
    BrowserFactory &factory = registeredFactory();
    if (!factory) {
        // The library stays loaded for the program's life: the web engine cannot be unloaded.
        QLibrary module(browserModulePath());
        factory = reinterpret_cast<BrowserFactory>(module.resolve("quillmate_create_browser"));
        if (!factory) {
            *error = module.errorString();
            return nullptr;
        }
    }
    return factory(bar, parent);
}

} // namespace qm
