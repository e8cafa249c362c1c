#pragma once
// The bold title at the top of every panel, one size for all.
#include <QString>

class QLabel;
class QWidget;

namespace qm {

QLabel *panelHeading(const QString &text, QWidget *parent);

} // namespace qm
