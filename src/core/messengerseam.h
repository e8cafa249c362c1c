#pragma once
// What the program sees of the messenger module (Qt Network behind it), loaded just after
// the first frame.
#include "moduleloader.h"

#include <QWidget>

namespace qm {

// The LAN messenger's panel "Panel13", listening on its UDP port.
class MessengerSeam : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Puts the keyboard focus into the message input.
    virtual void focusInput() = 0;
};

using MessengerFactory = MessengerSeam *(*)(QWidget *parent, quint16 port);

// The module's entry point; programs that link the messenger in (tests) set() theirs, and
// the module is then never loaded.
extern ModuleEntry<MessengerFactory> messengerEntry;

} // namespace qm
