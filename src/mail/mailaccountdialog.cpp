/*
 * Builds the account dialog over accountQuery and keeps three values that are not table columns in
 * step with its current row: the password in the secret store under a key made from the row's user
 * and POP server, and the security choice and display name stored by rowid. Moving or resetting
 * the query reloads the three boxes through showPassword, showSecurity and showName, which leave
 * them untouched while the row is in Edit or Insert or while save runs. Typing in them only sets a
 * flag and puts the row into editing. save, or keepSettledRow after a post that save did not make,
 * writes them out. The connection test runs both logins on a QtConcurrent thread and reports
 * through a future watcher.
 */
#include "mailaccountdialog.h"
#include "accountsecurity.h"
#include "datamodule.h"
#include "dbgrid.h"
#include "error.h"
#include "fieldbinder.h"
#include "mailsender.h"
#include "mailstore.h"
#include "namedbutton.h"
#include "pop3client.h"
#include "secretstore.h"
#include "ui.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace qm {

// Shown by save and testConnection when a required box is empty.
QString MailAccountDialog::emptyFieldText() { return tr("All of fill can't be null!"); }

MailAccountDialog::MailAccountDialog(DataModule *data, QWidget *parent) : QDialog(parent), data_(data)
{
    setObjectName(QStringLiteral("TsetAccountFrm"));
    setWindowTitle(tr("Set account"));
    RecordQuery *q = data_->accountQuery;

    // Every box is a child of the dialog, so Qt deletes it with the dialog.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    nameEdit = edit("nameEdit");
    nameEdit->setPlaceholderText(tr("Carol Jones"));
    userEdit = edit("userEdit");
    passwordEdit = edit("passwordEdit");
    passwordEdit->setEchoMode(QLineEdit::Password);
    popEdit = edit("popEdit");
    popEdit->setPlaceholderText(tr("host or host:port"));
    smtpEdit = edit("smtpEdit");
    // One choice for both servers; the order follows MailSecurity.
    securityBox = new QComboBox(this);
    securityBox->setObjectName(QStringLiteral("securityBox"));
    securityBox->addItem(tr("STARTTLS"), QVariant::fromValue(MailSecurity::StartTls));
    securityBox->addItem(tr("TLS"), QVariant::fromValue(MailSecurity::Tls));
    securityBox->addItem(tr("None"), QVariant::fromValue(MailSecurity::None));
    securityBox->setToolTip(tr("STARTTLS and TLS never send the password unencrypted; None sends it in clear"));
    auto *fields = new QFormLayout;
    fields->addRow(tr("Display name"), nameEdit);
    fields->addRow(tr("User name"), userEdit);
    fields->addRow(tr("Password"), passwordEdit);
    fields->addRow(tr("POP3 server"), popEdit);
    fields->addRow(tr("SMTP server"), smtpEdit);
    fields->addRow(tr("Security"), securityBox);

    accountGrid = new DBGrid(this);
    accountGrid->setObjectName(QStringLiteral("accountGrid"));
    accountGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    accountGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid lists only user, POP and SMTP; the password, security and display name appear in
    // the boxes above instead.
    accountGrid->setDataSource(q,
        {{QStringLiteral("USER"), tr("User"), 150}, {QStringLiteral("POP"), tr("POP Server"), 130},
            {QStringLiteral("SMTP"), tr("SMTP Server"), 130}});

    newButton = namedButton(tr("New"), QStringLiteral("newButton"), this, this, &MailAccountDialog::newAccount);
    editButton = namedButton(tr("Edit"), QStringLiteral("editButton"), this, this, &MailAccountDialog::editAccount);
    saveButton = namedButton(tr("Save"), QStringLiteral("saveButton"), this, this, &MailAccountDialog::save);
    deleteButton
        = namedButton(tr("Delete"), QStringLiteral("deleteButton"), this, this, &MailAccountDialog::deleteAccount);
    closeButton = namedButton(tr("Close"), QStringLiteral("closeButton"), this, this, &MailAccountDialog::accept);
    testButton = namedButton(tr("Test connection"), QStringLiteral("testButton"), this, this,
        &MailAccountDialog::testConnection);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {newButton, editButton, saveButton, deleteButton, testButton, closeButton})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(accountGrid, 1);
    auto *top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(buttons);

    // Only the three table columns are bound; password, security and display name are kept by the
    // handlers connected below.
    binder_ = new FieldBinder(q, this);
    binder_->bind(userEdit, QStringLiteral("USER"));
    binder_->bind(popEdit, QStringLiteral("POP"));
    binder_->bind(smtpEdit, QStringLiteral("SMTP"));
    // textEdited and activated fire only on the user's own input, never on setText or
    // setCurrentIndex, so filling the boxes from a row never counts as typing.
    connect(passwordEdit, &QLineEdit::textEdited, this, &MailAccountDialog::passwordTyped);
    connect(securityBox, &QComboBox::activated, this, &MailAccountDialog::securityChosen);
    connect(nameEdit, &QLineEdit::textEdited, this, &MailAccountDialog::nameTyped);
    // Each of the three loaders runs on a move and on a reset, so the boxes follow whichever row
    // is current.
    for (auto shown :
        {&MailAccountDialog::showPassword, &MailAccountDialog::showSecurity, &MailAccountDialog::showName}) {
        connect(q, &RecordQuery::currentChanged, this, shown);
        connect(q, &RecordQuery::reset, this, shown);
    }
    connect(q, &RecordQuery::stateChanged, this, &MailAccountDialog::stateChanged);
    setFixedSize(560, 390);
}

// The constructor fills none of the three unbound boxes; they are filled each time the dialog
// appears, from the row current then.
void MailAccountDialog::showEvent(QShowEvent *event)
{
    showPassword();
    showSecurity();
    showName();
    QDialog::showEvent(event);
}

// Entering Edit remembers the stored row's rowid. Insert keeps editedRowid_ at 0, so a new row
// settled by a move has nothing kept here. On the return to Browse the remembered row is written
// out only if it is still current and save is not the one posting.
void MailAccountDialog::stateChanged(int state)
{
    RecordQuery *q = data_->accountQuery;
    if (state == RecordQuery::Edit) {
        editedRowid_ = q->rowidAt(q->recNo());
        return;
    }
    if (state != RecordQuery::Browse)
        return;
    // A stored row left in editing and settled by a move is kept as typed, its secret too.
    if (!saving_ && editedRowid_ != 0 && q->recNo() >= 0 && q->rowidAt(q->recNo()) == editedRowid_)
        keepSettledRow();
    editedRowid_ = 0;
    showPassword(); // after a cancel the stored password shows again
    showSecurity();
    showName();
}

// With the dialog as context, the timer drops the call if the dialog is destroyed first.
void MailAccountDialog::tellLater(const QString &message)
{
    // Not inside the query's signal: the box waits until the move is done.
    QTimer::singleShot(0, this, [message] { showError(message); });
}

// Writes the unbound values for editedRowid_ after a post that save did not make. The password
// kept is the typed one, or else the one read back under the old key, so a new user or POP server
// moves the secret to the new key. Example: user a changed to b on server p with nothing typed:
// the password under key(a,p) is written under key(b,p), then key(a,p) is removed. An empty
// password writes nothing, yet the old entry still goes when the key changed.
void MailAccountDialog::keepSettledRow()
{
    const QString key = shownKey();
    if (key == loadedKey_ && !passwordTyped_ && !securityChosen_ && !nameTyped_)
        return;
    try {
        if (nameTyped_)
            setAccountDisplayName(data_->database, editedRowid_, nameEdit->text());
        if (securityChosen_)
            setAccountSecurity(data_->database, editedRowid_, chosenSecurity());
        SecretStore &store = SecretStore::instance();
        const QString password
            = passwordTyped_ ? passwordEdit->text() : (loadedKey_.isEmpty() ? QString() : store.read(loadedKey_));
        if (!password.isEmpty())
            store.write(key, password);
        if (!loadedKey_.isEmpty() && loadedKey_ != key)
            store.remove(loadedKey_);
    } catch (const Error &e) {
        tellLater(e.message());
    }
}

// Built from the user and pop columns as the query holds them at the call; empty when there is no
// row.
QString MailAccountDialog::shownKey() const
{
    RecordQuery *q = data_->accountQuery;
    if (!q->isActive() || q->isEmpty())
        return {};
    return accountSecretKey(q->text(QStringLiteral("user")), q->text(QStringLiteral("pop")));
}

// loadedKey_ and passwordTyped_ are reset before anything is read. With no row the box ends empty
// and no key is loaded; when the store read fails the box is also emptied, and the message waits
// for tellLater.
void MailAccountDialog::showPassword()
{
    RecordQuery *q = data_->accountQuery;
    if (saving_ || q->state() == RecordQuery::Edit || q->state() == RecordQuery::Insert)
        return; // what is being typed stays
    QString password;
    loadedKey_.clear();
    passwordTyped_ = false;
    if (q->isActive() && !q->isEmpty()) {
        loadedKey_ = shownKey();
        // A password still in the table is the newest: the store has not taken it yet.
        password = q->text(QStringLiteral("password"));
        try {
            if (password.isEmpty())
                password = SecretStore::instance().read(loadedKey_);
        } catch (const Error &e) {
            tellLater(e.message());
        }
    }
    const QSignalBlocker block(passwordEdit);
    passwordEdit->setText(password);
}

// Each item's data is the MailSecurity value given to addItem in the constructor.
MailSecurity MailAccountDialog::chosenSecurity() const { return securityBox->currentData().value<MailSecurity>(); }

// Without a current row the box shows StartTls, the same default a new account gets.
void MailAccountDialog::showSecurity()
{
    RecordQuery *q = data_->accountQuery;
    if (saving_ || q->state() == RecordQuery::Edit || q->state() == RecordQuery::Insert)
        return;
    securityChosen_ = false;
    MailSecurity security = MailSecurity::StartTls;
    if (q->isActive() && !q->isEmpty() && q->recNo() >= 0)
        guarded([&] { security = accountSecurity(data_->database, q->rowidAt(q->recNo())); });
    const QSignalBlocker block(securityBox);
    // All three enum values have an item, so findData always finds an index.
    securityBox->setCurrentIndex(securityBox->findData(QVariant::fromValue(security)));
}

// Only Browse turns into Edit; a row already in Insert or Edit is left as it is.
void MailAccountDialog::passwordTyped()
{
    // Typing puts the row into editing as in every bound field (a new row on an empty list).
    passwordTyped_ = true;
    guarded([this] {
        RecordQuery *q = data_->accountQuery;
        if (q->state() == RecordQuery::Browse)
            q->edit();
    });
}

void MailAccountDialog::showName()
{
    RecordQuery *q = data_->accountQuery;
    if (saving_ || q->state() == RecordQuery::Edit || q->state() == RecordQuery::Insert)
        return; // what is being typed stays
    QString name;
    if (q->isActive() && !q->isEmpty() && q->recNo() >= 0)
        guarded([&] { name = accountDisplayName(data_->database, q->rowidAt(q->recNo())); });
    const QSignalBlocker block(nameEdit);
    nameEdit->setText(name);
    // The flag is cleared after setText, so loading a name never counts as typing.
    nameTyped_ = false;
}

void MailAccountDialog::nameTyped()
{
    nameTyped_ = true;
    guarded([this] {
        RecordQuery *q = data_->accountQuery;
        if (q->state() == RecordQuery::Browse)
            q->edit();
    });
}

void MailAccountDialog::securityChosen()
{
    securityChosen_ = true;
    guarded([this] {
        RecordQuery *q = data_->accountQuery;
        if (q->state() == RecordQuery::Browse)
            q->edit();
    });
}

// The boxes are reset here, with signals blocked, because the loaders leave them alone in Insert.
// loadedKey_ is cleared so this new row has no earlier secret entry.
void MailAccountDialog::newAccount()
{
    guarded([this] {
        data_->accountQuery->append();
        const QSignalBlocker block(passwordEdit);
        passwordEdit->clear();
        const QSignalBlocker blockSecurity(securityBox);
        securityBox->setCurrentIndex(securityBox->findData(QVariant::fromValue(MailSecurity::StartTls)));
        const QSignalBlocker blockName(nameEdit);
        nameEdit->clear();
        loadedKey_.clear();
        passwordTyped_ = securityChosen_ = nameTyped_ = false;
        userEdit->setFocus();
    });
}

void MailAccountDialog::editAccount()
{
    guarded([this] { data_->accountQuery->edit(); });
}

// Works only in Insert or Edit. User, password, POP and SMTP must be filled; the display name may
// stay empty. The typed values are captured before post, because post returns to Browse and the
// loaders would otherwise refill the boxes. Security and name are written after post, when a new
// row has its rowid. Example: user a on server p edited to user b: oldKey is key(a,p), key is
// key(b,p); the password goes under key(b,p) before key(a,p) is removed.
void MailAccountDialog::save()
{
    RecordQuery *q = data_->accountQuery;
    if (q->state() != RecordQuery::Insert && q->state() != RecordQuery::Edit)
        return;
    for (QLineEdit *e : {userEdit, passwordEdit, popEdit, smtpEdit})
        if (e->text().isEmpty()) {
            showMessage(emptyFieldText());
            return;
        }
    // A refused write is shown; the row stays in editing and nothing is kept.
    guarded([this, q] {
        const QString password = passwordEdit->text();
        const MailSecurity security = chosenSecurity();
        const QString name = nameEdit->text();
        // An inserted row had no stored entry, so only an edit has an old key to remove.
        const QString oldKey = q->state() == RecordQuery::Edit ? loadedKey_ : QString();
        // The table's password column is emptied on every save, so the secret stays only in the
        // store.
        if (!q->text(QStringLiteral("password")).isEmpty())
            q->setText(QStringLiteral("password"), QString());
        q->setText(QStringLiteral("user"), userEdit->text()); // makes a password-only change a change
        {
            // Until the store has the new password, the boxes keep what was typed.
            const QScopedValueRollback<bool> saving(saving_, true);
            q->post();
        }
        setAccountSecurity(data_->database, q->rowidAt(q->recNo()), security);
        setAccountDisplayName(data_->database, q->rowidAt(q->recNo()), name);
        // The new entry first, then the old one goes: a failure between loses nothing.
        const QString key = shownKey();
        SecretStore::instance().write(key, password);
        if (!oldKey.isEmpty() && oldKey != key)
            SecretStore::instance().remove(oldKey);
        showPassword(); // what the store holds now
        showSecurity();
        showName();
    });
}

namespace {

// Both logins, one after the other, as receiving and sending make them.
QString checkedLogins(const QString &user, const QString &password, const QString &pop, const QString &smtp,
    MailSecurity security)
{
    // Runs on a QtConcurrent thread: it uses only its copied arguments and touches no widget.
    QString told;
    {
        // The inner block ends the POP3 client before the SMTP check starts.
        Pop3Client client(pop, user, password);
        client.setSecurity(security);
        // A count of 0 or more is a login with that many messages; a negative one is a failure
        // described by lastError.
        const int count = client.connect();
        told = count >= 0
            ? QCoreApplication::translate("qm", "POP3 %1: logged in; %n message(s) on the server.", "", count).arg(pop)
            : QCoreApplication::translate("qm", "POP3 %1: failed: %2").arg(pop, client.lastError());
    }
    const LoginCheck sent = checkSmtpLogin({smtp, user, password, security});
    told += QLatin1Char('\n')
        + (sent.ok ? QCoreApplication::translate("qm", "SMTP %1: logged in: %2").arg(smtp, sent.words)
                   : QCoreApplication::translate("qm", "SMTP %1: failed: %2").arg(smtp, sent.words));
    return told;
}

} // namespace

// False before the first test, since tester_ starts null.
bool MailAccountDialog::testing() const { return tester_ && tester_->isRunning(); }

// Uses what the boxes hold, not the stored row, so an account can be tested before it is saved. A
// click during a running test is ignored; server names are trimmed but user and password are
// passed as typed.
void MailAccountDialog::testConnection()
{
    if (testing())
        return;
    if (userEdit->text().isEmpty() || passwordEdit->text().isEmpty() || popEdit->text().isEmpty()
        || smtpEdit->text().isEmpty()) {
        showMessage(emptyFieldText());
        return;
    }
    // testing() was false, so the previous watcher's future has finished and it can be deleted.
    delete tester_;
    tester_ = new QFutureWatcher<QString>(this);
    connect(tester_, &QFutureWatcher<QString>::finished, this, [this] {
        testButton->setEnabled(true);
        testButton->setText(tr("Test connection"));
        // The button is restored before the result box appears.
        showMessage(tester_->result());
    });
    testButton->setEnabled(false);
    testButton->setText(tr("Testing…"));
    tester_->setFuture(QtConcurrent::run(&checkedLogins, userEdit->text(), passwordEdit->text(),
        popEdit->text().trimmed(), smtpEdit->text().trimmed(), chosenSecurity()));
}

void MailAccountDialog::deleteAccount()
{
    RecordQuery *q = data_->accountQuery;
    if (!q->isActive() || q->isEmpty())
        return;
    guarded([this, q] {
        const bool stored = q->state() != RecordQuery::Insert; // a new row has no password kept yet
        // The entry of the row as stored, whatever its boxes hold now.
        const QString key = q->state() == RecordQuery::Edit ? loadedKey_ : shownKey();
        q->remove();
        // The secret goes only after the row removal succeeded; a throw in remove keeps it.
        if (stored)
            SecretStore::instance().remove(key);
    });
}

} // namespace qm
