#include "messengerpanel.h"
#include "addfrienddialog.h"
#include "desktopnotifier.h"
#include "error.h"
#include "friendfile.h"
#include "ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qm {

using namespace lan;

namespace {
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

MessengerPanel::MessengerPanel(QWidget *parent, quint16 port) : QWidget(parent), computerName_(localComputerName())
{
    setObjectName(QStringLiteral("Panel13"));

    conversationBox = new QPlainTextEdit(this);
    conversationBox->setObjectName(QStringLiteral("Memo1"));
    conversationBox->setReadOnly(true);
    // Each entry is one paragraph: a flood from the network cannot grow it without end.
    conversationBox->setMaximumBlockCount(kMaxEntries);
    conversationBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    inputBox = new QPlainTextEdit(this);
    inputBox->setObjectName(QStringLiteral("Memo2"));
    inputBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    inputBox->setTabChangesFocus(true);
    inputBox->setMaximumHeight(120);
    inputBox->installEventFilter(this);

    friendLabel = new QLabel(QStringLiteral("Friend"), this);
    friendLabel->setObjectName(QStringLiteral("Label1"));
    friendBox = new QComboBox(this);
    friendBox->setObjectName(QStringLiteral("ComboBox1"));
    friendBox->setEditable(true);
    friendBox->setInsertPolicy(QComboBox::NoInsert);
    friendBox->setMinimumWidth(160);
    friendLabel->setBuddy(friendBox);
    SendButton = makeButton(this, "SendButton", QStringLiteral("Send"));
    ClearButton = makeButton(this, "ClearButton", QStringLiteral("Clear"));
    DesktopButton = makeButton(this, "DesktopButton", QStringLiteral("Send to desktop"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setMaximumWidth(180);
    AddButton = makeButton(this, "AddButton", QStringLiteral("Add friend"));
    DeleteButton = makeButton(this, "DeleteButton", QStringLiteral("Delete"));

    UDP1 = new Endpoint(port, this);
    UDP1->setObjectName(QStringLiteral("UDP1"));
    ReceiveLabel = new QLabel(this);
    ReceiveLabel->setObjectName(QStringLiteral("ReceiveLabel"));
    ReceiveLabel->setWordWrap(true);
    ReceiveLabel->setTextFormat(Qt::PlainText);
    if (!UDP1->isReceiving()) {
        ReceiveLabel->setText(QStringLiteral("Messages cannot be received: port %1 is in use by another program "
                                             "(%2). Sending still works.")
                                  .arg(port)
                                  .arg(UDP1->bindError()));
    }
    ReceiveLabel->setVisible(!UDP1->isReceiving());

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(friendLabel);
    bottom->addWidget(friendBox, 1);
    bottom->addWidget(SendButton);
    bottom->addWidget(ClearButton);
    bottom->addWidget(DesktopButton);
    auto *left = new QVBoxLayout;
    left->addWidget(conversationBox, 1);
    left->addWidget(inputBox);
    left->addWidget(ReceiveLabel);
    left->addLayout(bottom);
    auto *friendButtons = new QHBoxLayout;
    friendButtons->addWidget(AddButton);
    friendButtons->addWidget(DeleteButton);
    auto *right = new QVBoxLayout;
    right->addWidget(ListBox1, 1);
    right->addLayout(friendButtons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    connect(SendButton, &QPushButton::clicked, this, &MessengerPanel::send);
    connect(ClearButton, &QPushButton::clicked, this, &MessengerPanel::clearInput);
    connect(DesktopButton, &QPushButton::clicked, this, &MessengerPanel::sendToDesktop);
    connect(AddButton, &QPushButton::clicked, this, &MessengerPanel::addFriend);
    connect(DeleteButton, &QPushButton::clicked, this, &MessengerPanel::deleteFriend);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &MessengerPanel::pickFriend);
    connect(ListBox1, &QListWidget::itemClicked, this, &MessengerPanel::pickFriend);
    connect(UDP1, &Endpoint::received, this, &MessengerPanel::UDP1DataReceived);
    connect(UDP1, &Endpoint::droppedTooLong, this, &MessengerPanel::noteDroppedDatagram);
    connect(&qm::DesktopNotifier::instance(), &qm::DesktopNotifier::notDelivered, this,
        [this](const QString &kind, const QString &summary, const QString &body) {
            if (kind == QLatin1String("lan"))
                showFallbackNotice(summary, body);
        });

    LoadFriendList();
    if (friendBox->count() > 0)
        friendBox->setCurrentIndex(0);
}

void MessengerPanel::focusInput() { inputBox->setFocus(Qt::OtherFocusReason); }

void MessengerPanel::LoadFriendList()
{
    qm::guarded([this] {
        const auto friends = readFriendFile(friendFilePath());
        if (!friends)
            return;
        const QSignalBlocker blockList(ListBox1);
        const QSignalBlocker blockBox(friendBox);
        ListBox1->clear();
        friendBox->clear();
        ListBox1->addItems(*friends);
        friendBox->addItems(*friends);
    });
}

void MessengerPanel::SaveFriendList()
{
    QStringList friends;
    for (int i = 0; i < ListBox1->count(); ++i)
        friends << ListBox1->item(i)->text();
    qm::guarded([&] { rewriteFriendFile(friendFilePath(), friends); });
}

void MessengerPanel::addFriendEntry(const QString &name)
{
    const QSignalBlocker blockBox(friendBox);
    friendBox->addItem(name);
    ListBox1->addItem(name);
}

void MessengerPanel::setSending(bool sending)
{
    sending_ = sending;
    SendButton->setEnabled(!sending);
    DesktopButton->setEnabled(!sending);
}

void MessengerPanel::sendDatagram(const QByteArray &datagram, std::function<void()> onSent)
{
    setSending(true);
    UDP1->send(friendBox->currentText(), datagram, [this, onSent](const QString &error) {
        setSending(false);
        if (!error.isEmpty()) {
            qm::showMessage(error);
            return;
        }
        onSent();
    });
}

void MessengerPanel::send()
{
    const QString text = inputBox->toPlainText();
    if (text.isEmpty() || sending_)
        return;
    sendDatagram(messageDatagram(computerName_, text), [this, text] {
        addEntries({entryText(QStringLiteral("I say>> ") + text)});
        // A name look-up may take a moment; keep whatever was typed meanwhile.
        if (inputBox->toPlainText() == text)
            inputBox->clear();
        inputBox->setFocus(Qt::OtherFocusReason);
    });
}

void MessengerPanel::sendToDesktop()
{
    const QString text = inputBox->toPlainText();
    if (text.isEmpty() || sending_)
        return;
    sendDatagram(desktopDatagram(computerName_, text), [] {});
}

void MessengerPanel::clearInput() { inputBox->clear(); }

void MessengerPanel::addFriend()
{
    AddFriendDialog dialog(this);
    dialog.exec();
}

void MessengerPanel::deleteFriend()
{
    // The two lists hold the same friends in the same order; an entry is removed from
    // both so they stay in step. The list's selection is the choice; without one, the friend
    // the box shows, but never one it merely kept an index of while an address was typed.
    int row = ListBox1->currentRow();
    if (row < 0 || !ListBox1->currentItem()->isSelected())
        row = friendBox->findText(friendBox->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (row < 0 || row >= ListBox1->count())
        return;
    {
        const QSignalBlocker blockList(ListBox1);
        const QSignalBlocker blockBox(friendBox);
        delete ListBox1->takeItem(row);
        friendBox->removeItem(row);
        ListBox1->setCurrentRow(-1);
    }
    SaveFriendList();
}

void MessengerPanel::pickFriend()
{
    const int row = ListBox1->currentRow();
    if (row >= 0 && row < friendBox->count())
        friendBox->setCurrentIndex(row);
}

void MessengerPanel::addEntries(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    // Entries carry their own line breaks as line separators, so each is one paragraph.
    conversationBox->appendPlainText(lines.join(QLatin1Char('\n')));
    Q_EMIT entriesAdded(static_cast<int>(lines.size()));
}

void MessengerPanel::UDP1DataReceived(const QList<QByteArray> &datagrams)
{
    QStringList lines;
    lines.reserve(datagrams.size());
    for (const QByteArray &d : datagrams) {
        const Incoming in = parseDatagram(d);
        lines << in.line;
        if (in.toDesktop)
            showDesktopMessage(in.sender, in.body);
    }
    addEntries(lines);
}

void MessengerPanel::noteDroppedDatagram(const QString &sender)
{
    if (toldTooLong_.contains(sender))
        return;
    if (toldTooLong_.size() >= kMaxEntries)
        toldTooLong_.clear(); // forged senders must not grow this either
    toldTooLong_.insert(sender);
    addEntries(
        {QStringLiteral("A message from %1 was longer than %2 bytes and was dropped.").arg(sender).arg(kMaxDatagram)});
}

void MessengerPanel::showDesktopMessage(const QString &from, const QString &text)
{
    if (notifier_) {
        notifier_(from, text);
        return;
    }
    // Asynchronous: a hung service never holds up the conversation. Without a service the
    // notifier reports the notice back and it goes to the window below.
    qm::DesktopNotifier::instance().notify(QStringLiteral("lan"), QStringLiteral("Message from %1").arg(from), text);
}

void MessengerPanel::showFallbackNotice(const QString &summary, const QString &text)
{
    // A window of its own that stays on top, shown even while the main window is hidden.
    // Only one, reused for the latest message, however many hosts send.
    if (!popup_) {
        popup_ = new QMessageBox(QMessageBox::Information, qm::kAppTitle, QString(), QMessageBox::Ok);
        connect(this, &QObject::destroyed, popup_, &QObject::deleteLater);
        popup_->setWindowModality(Qt::NonModal);
        popup_->setWindowFlag(Qt::WindowStaysOnTopHint);
        popup_->setTextFormat(Qt::PlainText);
    }
    popup_->setText(summary + QStringLiteral(":\n\n") + text);
    popup_->show();
    popup_->raise();
}

bool MessengerPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == inputBox && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && event->type() == QEvent::KeyPress && (key->modifiers() & Qt::ControlModifier)) {
            // Ctrl+Enter sends when released; its press must not add a line break.
            ctrlEnterDown_ = true;
            return true;
        }
        if (enter && event->type() == QEvent::KeyRelease && ctrlEnterDown_) {
            // Sent even when Ctrl was let go first.
            if (!key->isAutoRepeat()) {
                ctrlEnterDown_ = false;
                send();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm
