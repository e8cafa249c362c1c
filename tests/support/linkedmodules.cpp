/*
 * Fills six module entry points with the implementations linked into the test, so code that would
 * load a module on first use gets them directly; the two lambdas turn a constructor into the
 * expected seam pointer.
 */
#include "linkedmodules.h"
#include "alertsound.h"
#include "librarypanel.h"
#include "mailpanel.h"
#include "mailstore.h"
#include "messengerpanel.h"
#include "printseam.h"
#include "reportprinting.h"

namespace qm {

void linkModulesIn()
{
    mailPanelEntry.set([](DataModule *data, QWidget *parent) -> MailSeam * { return new MailPanel(data, parent); });
    accountPasswordMoverEntry.set(&moveAccountPasswordsToStore);
    mediaLibraryEntry.set(&makeLibraryPanel);
    alertSoundEntry.set(&makeAlertSound);
    reportPreviewEntry.set(&previewReport);
    messengerEntry.set(
        [](QWidget *parent, quint16 port) -> MessengerSeam * { return new qm::MessengerPanel(parent, port); });
}

} // namespace qm
