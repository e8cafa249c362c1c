#include "mailview.h"
#include "programfolder.h"

#include <QLibrary>

namespace qm {

namespace {
MailViewFactory &registeredFactory()
{
    static MailViewFactory factory = nullptr;
    return factory;
}
} // namespace

void setMailViewFactory(MailViewFactory factory) { registeredFactory() = factory; }

MailView *createMailView(QWidget *parent, QString *error)
{
    MailViewFactory &factory = registeredFactory();
    if (!factory) {
        // The library stays loaded for the program's life: the web engine cannot be unloaded.
        QLibrary module(browserModulePath());
        factory = reinterpret_cast<MailViewFactory>(module.resolve("quillmate_create_mail_view"));
        if (!factory) {
            *error = module.errorString();
            return nullptr;
        }
    }
    return factory(parent);
}

} // namespace qm
