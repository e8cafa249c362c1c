#pragma once
// The account dialog "TsetAccountFrm" ("Set account") over accountQuery: user name,
// password, POP3 and SMTP server, the security of both servers, and the display name used
// in From. The password lives in
// the secret store, never in the table: the Password box shows the current row's password
// from there. The security choice lives in a table of our own, by the row's rowid.
#include "mailconnection.h"

#include <QDialog>

template <typename T> class QFutureWatcher;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qm {

class DBGrid;
class FieldBinder;
class DataModule;

class MailAccountDialog : public QDialog {
    Q_OBJECT
public:
    static QString emptyFieldText(); // "All of fill can't be null!"

    explicit MailAccountDialog(DataModule *data, QWidget *parent = nullptr);

    void newAccount();
    void editAccount();
    void save();
    void deleteAccount();
    // "Test connection": logs in to the POP3 and the SMTP server with what the boxes hold,
    // off the window thread, and says what worked and what did not, in the servers' words.
    void testConnection();
    bool testing() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPassword();
    void showSecurity();
    void showName();
    void nameTyped();
    void passwordTyped();
    void securityChosen();
    void stateChanged(int state);
    void keepSettledRow();
    MailSecurity chosenSecurity() const;
    QString shownKey() const;
    void tellLater(const QString &message);

    DataModule *data_;
    FieldBinder *binder_ = nullptr;
    QLineEdit *nameEdit = nullptr, *userEdit = nullptr, *passwordEdit = nullptr, *popEdit = nullptr,
              *smtpEdit = nullptr;
    QPushButton *newButton = nullptr, *editButton = nullptr, *saveButton = nullptr, *deleteButton = nullptr,
                *closeButton = nullptr;
    QComboBox *securityBox = nullptr;
    QPushButton *testButton = nullptr;
    QFutureWatcher<QString> *tester_ = nullptr;
    DBGrid *accountGrid = nullptr;
    QString loadedKey_; // the secret's key of the row as it was loaded
    qint64 editedRowid_ = 0; // the stored row in editing, for a post that Save did not make
    bool saving_ = false; // Save is storing the row: the boxes keep what was typed
    bool passwordTyped_ = false, securityChosen_ = false, nameTyped_ = false; // since the row was loaded
};

} // namespace qm
