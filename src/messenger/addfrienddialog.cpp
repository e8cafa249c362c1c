/*
 * Builds the "Add friend" dialog: a label, a line edit for the name, and OK and Cancel buttons. OK
 * runs add(), which appends the name to the friend file. Only when guarded reports the write done
 * does add() clear the edit, accept the dialog and hand the name to the panel. Cancel only
 * rejects.
 */
#include "addfrienddialog.h"
#include "friendfile.h"
#include "messengerpanel.h"
#include "ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

// The dialog's Qt parent is the given parent, or the panel when none is given.
AddFriendDialog::AddFriendDialog(MessengerPanel *panel, QWidget *parent)
    : QDialog(parent ? parent : panel), panel_(panel)
{
    setObjectName(QStringLiteral("addFriendFrm"));
    setWindowTitle(tr("Add friend"));
    auto *nameLabel = new QLabel(tr("Computer Name or IP"), this);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("Edit1"));
    nameLabel->setBuddy(nameEdit_);
    auto *okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("Button1"));
    // As the default button, OK is pressed by Enter in the line edit.
    okButton->setDefault(true);
    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("Button2"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(nameLabel);
    layout->addWidget(nameEdit_);
    layout->addLayout(buttons);
    // The dialog takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    nameEdit_->setMinimumWidth(220);

    connect(okButton, &QPushButton::clicked, this, &AddFriendDialog::add);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void AddFriendDialog::add()
{
    const QString name = nameEdit_->text();
    const bool written = guarded([&] { lan::appendFriend(lan::friendFilePath(), name); });
    // Nothing is added that the file did not take: the lists would lose it at the next start.
    if (!written)
        return;
    nameEdit_->clear();
    // The panel gets the name only after the dialog has closed, so a refused write never reaches
    // it.
    accept();
    panel_->addFriendEntry(name);
}

} // namespace qm
