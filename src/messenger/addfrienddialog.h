#pragma once
// "Add friend": one computer name or IP address, appended to the friend list file.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class MessengerPanel;

class AddFriendDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddFriendDialog(MessengerPanel *panel, QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *Button1; // "OK"
    QPushButton *Button2; // "Cancel"

public Q_SLOTS:
    void Button1Click();
    void Button2Click();

private:
    MessengerPanel *panel_;
};
