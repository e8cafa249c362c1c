#pragma once
// Push buttons made with their caption and object name (the screen's control name, which
// tests find them by), optionally with their click handled. They are never a dialog's
// automatic default: Enter in a box presses no button.
#include <QPushButton>

namespace qm {

QPushButton *namedButton(const QString &caption, const QString &objectName, QWidget *parent);

// receiver and handler as for QObject::connect: a member function or a function object.
template <typename Receiver, typename Handler>
QPushButton *namedButton(const QString &caption, const QString &objectName, QWidget *parent, const Receiver *receiver,
    Handler handler)
{
    QPushButton *button = namedButton(caption, objectName, parent);
    QObject::connect(button, &QPushButton::clicked, receiver, handler);
    return button;
}

} // namespace qm
