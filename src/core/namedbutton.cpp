/*
 * Makes a push button owned by parent, with autoDefault off so dialogs never press it on Enter.
 */
#include "namedbutton.h"

namespace qm {

QPushButton *namedButton(const QString &caption, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

} // namespace qm
