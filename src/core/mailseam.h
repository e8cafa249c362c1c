#pragma once
// What the program sees of the mail module (libcurl, GMime and the secret store behind
// it), loaded when the e-mail panel is first shown.
#include "moduleloader.h"

#include <QWidget>

namespace qm {

class DataModule;

// The e-mail panel "Panel6".
class MailSeam : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Opens the mail of that rowid in the mail window, listed in its box (the Receive Box
    // or the Send Box), as a double-click in the box does.
    virtual void openMailRow(qint64 rowid) = 0;
};

using MailPanelFactory = MailSeam *(*)(DataModule *data, QWidget *parent);
// Moves passwords an older database kept in the account table to the secret store.
using AccountPasswordMover = void (*)(DataModule *data);

// The module's entry points; programs that link the mail panel in (tests) set() theirs,
// and the module is then never loaded.
extern ModuleEntry<MailPanelFactory> mailPanelEntry;
extern ModuleEntry<AccountPasswordMover> accountPasswordMoverEntry;

} // namespace qm
