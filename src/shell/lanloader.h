#pragma once
// The LAN messenger's panel lives in the messenger module (Qt Network behind it), loaded
// just after the first frame; start-up maps none of it.
#include <QString>
#include <QtGlobal>

class QWidget;

namespace qm {

using LanPanelFactory = QWidget *(*)(QWidget *parent, quint16 port);

// Programs that link the messenger in (tests) register its factory here; the module is
// then never loaded.
void setLanPanelFactory(LanPanelFactory factory);

// The panel "Panel13" from the registered factory, or else from the module; null with
// the reason in error when the module cannot be loaded.
QWidget *createLanPanel(QWidget *parent, quint16 port, QString *error);

} // namespace qm
