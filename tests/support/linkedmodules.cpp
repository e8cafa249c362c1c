#include "linkedmodules.h"
#include "alertsound.h"
#include "lanloader.h"
#include "librarypanel.h"
#include "mailloader.h"
#include "mailpanel.h"
#include "mailstore.h"
#include "messengerpanel.h"
#include "reportpreview.h"
#include "reportprinting.h"

namespace qm {

void linkModulesIn()
{
    setMailPanelFactory([](DataModule *data, QWidget *parent) -> QWidget * { return new MailPanel(data, parent); });
    setAccountPasswordMover(&moveAccountPasswordsToStore);
    setMediaLibraryFactory(&makeLibraryPanel);
    setAlertSoundFactory(&makeAlertSound);
    setReportPreview(&previewReport);
    setLanPanelFactory([](QWidget *parent, quint16 port) -> QWidget * { return new qm::MessengerPanel(parent, port); });
}

} // namespace qm
