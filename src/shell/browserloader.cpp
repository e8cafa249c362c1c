/*
 * A registered factory is used first; otherwise the first call resolves one from the web module
 * and keeps it for later calls.
 */
#include "browserloader.h"
#include "webmodule.h"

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
        factory = reinterpret_cast<BrowserFactory>(resolveWebModule("quillmate_create_browser", error));
        // A failed lookup leaves the factory null, so the next call tries the module again.
        if (!factory)
            return nullptr;
    }
    return factory(bar, parent);
}

} // namespace qm
