#include "linkedmodules.h"
#include "alertsound.h"
#include "librarypanel.h"
#include "mailloader.h"
#include "mailpanel.h"
#include "mailstore.h"
#include "reportpreview.h"
#include "reportprinting.h"

namespace qm {

void linkModulesIn()
{
    setMailPanelFactory([](TDataM *data, QWidget *parent) -> QWidget * { return new MailPanel(data, parent); });
    setAccountPasswordMover(&moveAccountPasswordsToStore);
    setMediaLibraryFactory(&makeLibraryPanel);
    setAlertSoundFactory(&makeAlertSound);
    setReportPreview(&previewReport);
}

} // namespace qm
