#pragma once
// "Add friend": one computer name or IP address, appended to the friend list file.
#include <QDialog>

class QLineEdit;

namespace qm {

class MessengerPanel;

class AddFriendDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddFriendDialog(MessengerPanel *panel, QWidget *parent = nullptr);

public Q_SLOTS:
    // Appends the name to the friend file and both lists; a name the file did not take
    // keeps the dialog open.
    void add();

private:
    MessengerPanel *panel_;
    QLineEdit *nameEdit_;
};

} // namespace qm
