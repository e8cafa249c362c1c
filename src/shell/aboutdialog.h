#pragma once
// The about box "About", shown modally from "About author".
#include <QDialog>

namespace qm {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace qm
