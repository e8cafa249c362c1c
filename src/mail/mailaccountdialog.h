#pragma once
// The account dialog "TsetAccountFrm" ("Set account") over accountQuery: user name,
// password, POP3 and SMTP server. The password lives in the secret store, never in the
// table: the Password box shows the current row's password from there.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qm {

class DBGrid;
class FieldBinder;
class DataModule;

class MailAccountDialog : public QDialog {
    Q_OBJECT
public:
    static const QString kEmptyField; // "All of fill can't be null!"

    explicit MailAccountDialog(DataModule *data, QWidget *parent = nullptr);

    void newAccount();
    void editAccount();
    void save();
    void deleteAccount();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPassword();
    void passwordTyped();
    QString shownKey() const;

    DataModule *data_;
    FieldBinder *binder_ = nullptr;
    QLineEdit *userEdit = nullptr, *passwordEdit = nullptr, *popEdit = nullptr, *smtpEdit = nullptr;
    QPushButton *newButton = nullptr, *editButton = nullptr, *saveButton = nullptr, *deleteButton = nullptr,
                *closeButton = nullptr;
    DBGrid *accountGrid = nullptr;
    QString loadedKey_; // the secret's key of the row as it was loaded
};

} // namespace qm
