#include "addfrienddialog.h"
#include "error.h"
#include "friendfile.h"
#include "messengerpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddFriendDialog::AddFriendDialog(MessengerPanel *panel, QWidget *parent)
    : QDialog(parent ? parent : panel), panel_(panel)
{
    setObjectName(QStringLiteral("addFriendFrm"));
    setWindowTitle(QStringLiteral("Add friend"));
    Label1 = new QLabel(QStringLiteral("Computer Name or IP"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Edit1->setMinimumWidth(220);

    connect(Button1, &QPushButton::clicked, this, &AddFriendDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &AddFriendDialog::Button2Click);
}

void AddFriendDialog::Button1Click()
{
    const QString name = Edit1->text();
    const bool written = qm::guarded([&] { qm::lan::appendFriend(qm::lan::friendFilePath(), name); });
    // Nothing is added that the file did not take: the lists would lose it at the next start.
    if (!written)
        return;
    Edit1->clear();
    accept();
    panel_->addFriendEntry(name);
}

void AddFriendDialog::Button2Click() { reject(); }
