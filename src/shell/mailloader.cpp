#include "mailloader.h"
#include "datamodule.h"
#include "error.h"
#include "moduleloader.h"

namespace qm {

namespace {
const char kMailModule[] = "libquillmate-mail.so";

ModuleEntry<MailPanelFactory> panelEntry(kMailModule, "quillmate_create_mail_panel");

ModuleEntry<AccountPasswordMover> moverEntry(kMailModule, "quillmate_move_account_passwords");
} // namespace

void setMailPanelFactory(MailPanelFactory factory) { panelEntry.set(factory); }
void setAccountPasswordMover(AccountPasswordMover mover) { moverEntry.set(mover); }

QWidget *createMailPanel(DataModule *data, QWidget *parent, QString *error)
{
    MailPanelFactory factory = panelEntry.get(error);
    return factory ? factory(data, parent) : nullptr;
}

void moveAccountPasswords(DataModule *data)
{
    const QVariant any
        = data->database.scalar(QStringLiteral("select 1 from account where \"password\" <> '' limit 1"));
    if (any.isNull())
        return;
    QString error;
    AccountPasswordMover mover = moverEntry.get(&error);
    if (!mover)
        throw Error(QStringLiteral("The mail passwords cannot be moved to the secret store: ") + error);
    mover(data);
}

} // namespace qm
