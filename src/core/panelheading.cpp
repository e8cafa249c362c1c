/*
 * Makes a label owned by parent, bold at 1.4 times its default point size: 10 pt becomes 14.
 */
#include "panelheading.h"

#include <QLabel>

namespace qm {

QLabel *panelHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace qm
