// The messenger module's entry point: the LAN panel with its UDP endpoint, made just
// after the first frame, so a start maps no network library.
#include "messengerpanel.h"

extern "C" Q_DECL_EXPORT qm::MessengerSeam *quillmate_create_lan_panel(QWidget *parent, quint16 port)
{
    return new qm::MessengerPanel(parent, port);
}
