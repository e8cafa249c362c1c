// The mail module's entry points: the e-mail panel with everything behind it (the POP3
// and SMTP client on libcurl, MIME on GMime, the passwords in the desktop's secret store)
// stays out of the program until the panel is first shown.
#include "mailpanel.h"
#include "mailstore.h"
#include "secretstore.h"
#include "ui.h"

namespace {
// The secret store below the panel tells the user through the program's message box.
void showSecretStoreNotices() { qm::SecretStore::setNotice(&qm::showMessage); }
} // namespace

extern "C" Q_DECL_EXPORT qm::MailSeam *quillmate_create_mail_panel(qm::DataModule *data, QWidget *parent)
{
    showSecretStoreNotices();
    return new qm::MailPanel(data, parent);
}

extern "C" Q_DECL_EXPORT void quillmate_move_account_passwords(qm::DataModule *data)
{
    showSecretStoreNotices();
    qm::moveAccountPasswordsToStore(data);
}
