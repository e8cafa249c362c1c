/*
 * Ties the messenger panel to a ModuleEntry named after its module library and factory symbol.
 */
#include "lanloader.h"
#include "moduleloader.h"

namespace qm {

namespace {
ModuleEntry<LanPanelFactory> panelEntry("libquillmate-lan.so", "quillmate_create_lan_panel");
} // namespace

void setLanPanelFactory(LanPanelFactory factory) { panelEntry.set(factory); }

QWidget *createLanPanel(QWidget *parent, quint16 port, QString *error)
{
    LanPanelFactory factory = panelEntry.get(error);
    // No factory: null, with the reason left in error.
    return factory ? factory(parent, port) : nullptr;
}

} // namespace qm
