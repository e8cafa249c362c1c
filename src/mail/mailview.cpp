/*
 * Hands out mail views. A registered factory is used as it is; without one, the browser module's
 * entry point is resolved on the first call and kept, so later calls skip the lookup.
 */
#include "mailview.h"
#include "webmodule.h"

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
        factory = reinterpret_cast<MailViewFactory>(resolveWebModule("quillmate_create_mail_view", error));
        if (!factory)
            return nullptr;
    }
    return factory(parent);
}

} // namespace qm
