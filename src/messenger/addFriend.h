#pragma once
// "Add friend": one computer name or IP address, appended to the friend list file.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TlanPanel;

class TaddFriendFrm : public QDialog {
    Q_OBJECT
public:
    explicit TaddFriendFrm(TlanPanel *panel, QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *Button1; // "OK"
    QPushButton *Button2; // "Cancel"

public Q_SLOTS:
    void Button1Click();
    void Button2Click();

private:
    TlanPanel *panel_;
};
