// The mail module's entry points: the e-mail panel with everything behind it (the POP3
// and SMTP client on libcurl, MIME on GMime, the passwords in the desktop's secret store)
// stays out of the program until the panel is first shown.
#include "mailpanel.h"
#include "mailstore.h"

extern "C" Q_DECL_EXPORT QWidget *quillmate_create_mail_panel(qm::DataModule *data, QWidget *parent)
{
    return new qm::MailPanel(data, parent);
}

extern "C" Q_DECL_EXPORT void quillmate_move_account_passwords(qm::DataModule *data)
{
    qm::moveAccountPasswordsToStore(data);
}
