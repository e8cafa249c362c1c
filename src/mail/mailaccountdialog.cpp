#include "mailaccountdialog.h"
#include "datamodule.h"
#include "dbgrid.h"
#include "error.h"
#include "fieldbinder.h"
#include "mailstore.h"
#include "namedbutton.h"
#include "secretstore.h"
#include "ui.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qm {

const QString MailAccountDialog::kEmptyField = QStringLiteral("All of fill can't be null!");

MailAccountDialog::MailAccountDialog(DataModule *data, QWidget *parent) : QDialog(parent), data_(data)
{
    setObjectName(QStringLiteral("TsetAccountFrm"));
    setWindowTitle(QStringLiteral("Set account"));
    RecordQuery *q = data_->accountQuery;

    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    userEdit = edit("userEdit");
    passwordEdit = edit("passwordEdit");
    passwordEdit->setEchoMode(QLineEdit::Password);
    popEdit = edit("popEdit");
    popEdit->setPlaceholderText(QStringLiteral("host or host:port"));
    smtpEdit = edit("smtpEdit");
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("User name"), userEdit);
    fields->addRow(QStringLiteral("Password"), passwordEdit);
    fields->addRow(QStringLiteral("POP3 server"), popEdit);
    fields->addRow(QStringLiteral("SMTP server"), smtpEdit);

    accountGrid = new DBGrid(this);
    accountGrid->setObjectName(QStringLiteral("accountGrid"));
    accountGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    accountGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    accountGrid->setDataSource(q,
        {{QStringLiteral("USER"), QStringLiteral("User"), 150},
            {QStringLiteral("POP"), QStringLiteral("POP Server"), 130},
            {QStringLiteral("SMTP"), QStringLiteral("SMTP Server"), 130}});

    newButton
        = namedButton(QStringLiteral("New"), QStringLiteral("newButton"), this, this, &MailAccountDialog::newAccount);
    editButton = namedButton(QStringLiteral("Edit"), QStringLiteral("editButton"), this, this,
        &MailAccountDialog::editAccount);
    saveButton
        = namedButton(QStringLiteral("Save"), QStringLiteral("saveButton"), this, this, &MailAccountDialog::save);
    deleteButton = namedButton(QStringLiteral("Delete"), QStringLiteral("deleteButton"), this, this,
        &MailAccountDialog::deleteAccount);
    closeButton
        = namedButton(QStringLiteral("Close"), QStringLiteral("closeButton"), this, this, &MailAccountDialog::accept);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {newButton, editButton, saveButton, deleteButton, closeButton})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(accountGrid, 1);
    auto *top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(buttons);

    binder_ = new FieldBinder(q, this);
    binder_->bind(userEdit, QStringLiteral("USER"));
    binder_->bind(popEdit, QStringLiteral("POP"));
    binder_->bind(smtpEdit, QStringLiteral("SMTP"));
    connect(passwordEdit, &QLineEdit::textEdited, this, &MailAccountDialog::passwordTyped);
    connect(q, &RecordQuery::currentChanged, this, &MailAccountDialog::showPassword);
    connect(q, &RecordQuery::reset, this, &MailAccountDialog::showPassword);
    connect(q, &RecordQuery::stateChanged, this, [this](RecordQuery::State s) {
        if (s == RecordQuery::Browse)
            showPassword(); // after a cancel the stored password shows again
    });
    setFixedSize(560, 330);
}

void MailAccountDialog::showEvent(QShowEvent *event)
{
    showPassword();
    QDialog::showEvent(event);
}

QString MailAccountDialog::shownKey() const
{
    RecordQuery *q = data_->accountQuery;
    if (!q->isActive() || q->isEmpty())
        return {};
    return accountSecretKey(q->text(QStringLiteral("user")), q->text(QStringLiteral("pop")));
}

void MailAccountDialog::showPassword()
{
    RecordQuery *q = data_->accountQuery;
    if (q->state() == RecordQuery::Edit || q->state() == RecordQuery::Insert)
        return; // what is being typed stays
    QString password;
    loadedKey_.clear();
    if (q->isActive() && !q->isEmpty()) {
        loadedKey_ = shownKey();
        password = SecretStore::instance().read(loadedKey_);
        if (password.isEmpty())
            password = q->text(QStringLiteral("password"));
    }
    const QSignalBlocker block(passwordEdit);
    passwordEdit->setText(password);
}

void MailAccountDialog::passwordTyped()
{
    // Typing puts the row into editing as in every bound field (a new row on an empty list).
    guarded([this] {
        RecordQuery *q = data_->accountQuery;
        if (q->state() == RecordQuery::Browse)
            q->edit();
    });
}

void MailAccountDialog::newAccount()
{
    guarded([this] {
        data_->accountQuery->append();
        const QSignalBlocker block(passwordEdit);
        passwordEdit->clear();
        loadedKey_.clear();
        userEdit->setFocus();
    });
}

void MailAccountDialog::editAccount()
{
    guarded([this] { data_->accountQuery->edit(); });
}

void MailAccountDialog::save()
{
    RecordQuery *q = data_->accountQuery;
    if (q->state() != RecordQuery::Insert && q->state() != RecordQuery::Edit)
        return;
    for (QLineEdit *e : {userEdit, passwordEdit, popEdit, smtpEdit})
        if (e->text().isEmpty()) {
            showMessage(kEmptyField);
            return;
        }
    // A refused write is shown; the row stays in editing and nothing is kept.
    guarded([this, q] {
        const QString password = passwordEdit->text();
        if (!q->text(QStringLiteral("password")).isEmpty())
            q->setText(QStringLiteral("password"), QString());
        q->setText(QStringLiteral("user"), userEdit->text()); // makes a password-only change a change
        q->post();
        const QString key = shownKey();
        if (!loadedKey_.isEmpty() && loadedKey_ != key)
            SecretStore::instance().remove(loadedKey_);
        SecretStore::instance().write(key, password);
        loadedKey_ = key;
    });
}

void MailAccountDialog::deleteAccount()
{
    RecordQuery *q = data_->accountQuery;
    if (!q->isActive() || q->isEmpty())
        return;
    guarded([this, q] {
        const bool stored = q->state() != RecordQuery::Insert; // a new row has no password kept yet
        const QString key = shownKey();
        q->remove();
        if (stored)
            SecretStore::instance().remove(key);
    });
}

} // namespace qm
