#pragma once
// The about box "About", shown modally from "About author".
#include <QDialog>

namespace qm {

class TaboutusFrm : public QDialog {
    Q_OBJECT
public:
    explicit TaboutusFrm(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace qm
