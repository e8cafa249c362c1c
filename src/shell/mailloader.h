#pragma once
// The e-mail panel lives in the mail module (libcurl, GMime and the secret store behind
// it), loaded when the panel is first shown; start-up maps none of it.
#include <QString>

class QWidget;

namespace qm {

class DataModule;

using MailPanelFactory = QWidget *(*)(DataModule *data, QWidget *parent);
using AccountPasswordMover = void (*)(DataModule *data);

// Programs that link the mail panel in (tests) register its parts here; the module is
// then never loaded.
void setMailPanelFactory(MailPanelFactory factory);
void setAccountPasswordMover(AccountPasswordMover mover);

// The panel "Panel6" from the registered factory, or else from the module; null with the
// reason in error when the module cannot be loaded.
QWidget *createMailPanel(DataModule *data, QWidget *parent, QString *error);

// Moves passwords an older database kept in the account table to the secret store
// (moveAccountPasswordsToStore). The module is loaded only when there are any.
void moveAccountPasswords(DataModule *data);

} // namespace qm
