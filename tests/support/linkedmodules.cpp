#include "linkedmodules.h"
#include "alertsound.h"
#include "lanloader.h"
#include "lanmessenger.h"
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
    setLanPanelFactory([](QWidget *parent, quint16 port) -> QWidget * { return new TlanPanel(parent, port); });
}

} // namespace qm
