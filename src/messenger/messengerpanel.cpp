#include "messengerpanel.h"
#include "addfrienddialog.h"
#include "desktopnotifier.h"
#include "error.h"
#include "friendfile.h"
#include "namedbutton.h"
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
#include <climits>

namespace qm {

using namespace lan;

namespace {
// The conversation takes at most this much per tick of the timer: a chat never comes
// near it, a flood is shown at this pace while the window keeps answering.
constexpr int kShowEveryMs = 100;
constexpr int kEntriesPerTick = 500;
constexpr qint64 kBytesPerTick = 32 * 1024;
// What may wait to be shown; beyond it arrivals are dropped.
constexpr int kMaxQueuedEntries = 2000;
constexpr qint64 kMaxQueuedBytes = 512 * 1024;
} // namespace

MessengerPanel::MessengerPanel(QWidget *parent, quint16 port)
    : MessengerSeam(parent), computerName_(localComputerName())
{
    setObjectName(QStringLiteral("Panel13"));
    buildTextBoxes();
    QHBoxLayout *bottom = buildSendRow();
    QVBoxLayout *right = buildFriendColumn();
    startEndpoint(port);

    auto *left = new QVBoxLayout;
    left->addWidget(conversationBox_, 1);
    left->addWidget(inputBox_);
    left->addWidget(receiveNotice_);
    left->addLayout(bottom);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    connect(&qm::DesktopNotifier::instance(), &qm::DesktopNotifier::notDelivered, this,
        [this](const QString &kind, const QString &summary, const QString &body) {
            if (kind == QLatin1String("lan"))
                showFallbackNotice(summary, body);
        });
    showTimer_.setInterval(kShowEveryMs);
    connect(&showTimer_, &QTimer::timeout, this, &MessengerPanel::showQueued);

    // Focus given to the panel (the main window knows it only as a widget) goes to the input.
    setFocusProxy(inputBox_);
    loadFriendList();
    if (friendBox_->count() > 0)
        friendBox_->setCurrentIndex(0);
}

// The conversation above the box the user writes in.
void MessengerPanel::buildTextBoxes()
{
    conversationBox_ = new QPlainTextEdit(this);
    conversationBox_->setObjectName(QStringLiteral("Memo1"));
    conversationBox_->setReadOnly(true);
    // Each entry is one paragraph: a flood from the network cannot grow it without end.
    conversationBox_->setMaximumBlockCount(kMaxEntries);
    conversationBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    inputBox_ = new QPlainTextEdit(this);
    inputBox_->setObjectName(QStringLiteral("Memo2"));
    inputBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    inputBox_->setTabChangesFocus(true);
    inputBox_->setMaximumHeight(120);
    inputBox_->installEventFilter(this);
}

// "Friend", its box, and Send, Clear and "Send to desktop".
QHBoxLayout *MessengerPanel::buildSendRow()
{
    auto *friendLabel = new QLabel(tr("Friend"), this);
    friendLabel->setObjectName(QStringLiteral("Label1"));
    friendBox_ = new QComboBox(this);
    friendBox_->setObjectName(QStringLiteral("ComboBox1"));
    friendBox_->setEditable(true);
    friendBox_->setInsertPolicy(QComboBox::NoInsert);
    friendBox_->setMinimumWidth(160);
    friendLabel->setBuddy(friendBox_);
    sendButton_ = namedButton(tr("Send"), QStringLiteral("SendButton"), this);
    QPushButton *clearButton = namedButton(tr("Clear"), QStringLiteral("ClearButton"), this);
    desktopButton_ = namedButton(tr("Send to desktop"), QStringLiteral("DesktopButton"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(friendLabel);
    bottom->addWidget(friendBox_, 1);
    bottom->addWidget(sendButton_);
    bottom->addWidget(clearButton);
    bottom->addWidget(desktopButton_);
    connect(sendButton_, &QPushButton::clicked, this, &MessengerPanel::send);
    connect(clearButton, &QPushButton::clicked, this, &MessengerPanel::clearInput);
    connect(desktopButton_, &QPushButton::clicked, this, &MessengerPanel::sendToDesktop);
    return bottom;
}

// The friend list with "Add friend" and Delete under it.
QVBoxLayout *MessengerPanel::buildFriendColumn()
{
    friendList_ = new QListWidget(this);
    friendList_->setObjectName(QStringLiteral("ListBox1"));
    friendList_->setMaximumWidth(180);
    QPushButton *addButton = namedButton(tr("Add friend"), QStringLiteral("AddButton"), this);
    QPushButton *deleteButton = namedButton(tr("Delete"), QStringLiteral("DeleteButton"), this);
    auto *friendButtons = new QHBoxLayout;
    friendButtons->addWidget(addButton);
    friendButtons->addWidget(deleteButton);
    auto *right = new QVBoxLayout;
    right->addWidget(friendList_, 1);
    right->addLayout(friendButtons);
    connect(addButton, &QPushButton::clicked, this, &MessengerPanel::addFriend);
    connect(deleteButton, &QPushButton::clicked, this, &MessengerPanel::deleteFriend);
    connect(friendList_, &QListWidget::currentRowChanged, this, &MessengerPanel::pickFriend);
    connect(friendList_, &QListWidget::itemClicked, this, &MessengerPanel::pickFriend);
    return right;
}

// The socket, and a notice when another program holds its port.
void MessengerPanel::startEndpoint(quint16 port)
{
    endpoint_ = new Endpoint(port, this);
    endpoint_->setObjectName(QStringLiteral("UDP1"));
    receiveNotice_ = new QLabel(this);
    receiveNotice_->setObjectName(QStringLiteral("ReceiveLabel"));
    receiveNotice_->setWordWrap(true);
    receiveNotice_->setTextFormat(Qt::PlainText);
    if (!endpoint_->isReceiving()) {
        receiveNotice_->setText(tr("Messages cannot be received: port %1 is in use by another program "
                                   "(%2). Sending still works.")
                                    .arg(port)
                                    .arg(endpoint_->bindError()));
    }
    receiveNotice_->setVisible(!endpoint_->isReceiving());
    connect(endpoint_, &Endpoint::received, this, &MessengerPanel::receive);
    connect(endpoint_, &Endpoint::droppedTooLong, this, &MessengerPanel::noteDroppedDatagram);
}

void MessengerPanel::focusInput() { inputBox_->setFocus(Qt::OtherFocusReason); }

void MessengerPanel::loadFriendList()
{
    qm::guarded([this] {
        const auto friends = readFriendFile(friendFilePath());
        if (!friends)
            return;
        const QSignalBlocker blockList(friendList_);
        const QSignalBlocker blockBox(friendBox_);
        friendList_->clear();
        friendBox_->clear();
        friendList_->addItems(*friends);
        friendBox_->addItems(*friends);
    });
}

void MessengerPanel::saveFriendList()
{
    QStringList friends;
    for (int i = 0; i < friendList_->count(); ++i)
        friends << friendList_->item(i)->text();
    qm::guarded([&] { rewriteFriendFile(friendFilePath(), friends); });
}

void MessengerPanel::addFriendEntry(const QString &name)
{
    const QSignalBlocker blockBox(friendBox_);
    friendBox_->addItem(name);
    friendList_->addItem(name);
}

void MessengerPanel::setSending(bool sending)
{
    sending_ = sending;
    sendButton_->setEnabled(!sending);
    desktopButton_->setEnabled(!sending);
}

void MessengerPanel::sendDatagram(const QByteArray &datagram, std::function<void()> onSent)
{
    setSending(true);
    endpoint_->send(friendBox_->currentText(), datagram, [this, onSent](const QString &error) {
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
    const QString text = inputBox_->toPlainText();
    if (text.isEmpty() || sending_)
        return;
    sendDatagram(messageDatagram(computerName_, text), [this, text] {
        addEntries({entryText(tr("I say>> ") + text)});
        // A name look-up may take a moment; keep whatever was typed meanwhile.
        if (inputBox_->toPlainText() == text)
            inputBox_->clear();
        inputBox_->setFocus(Qt::OtherFocusReason);
    });
}

void MessengerPanel::sendToDesktop()
{
    const QString text = inputBox_->toPlainText();
    if (text.isEmpty() || sending_)
        return;
    sendDatagram(desktopDatagram(computerName_, text), [] {});
}

void MessengerPanel::clearInput() { inputBox_->clear(); }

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
    int row = friendList_->currentRow();
    if (row < 0 || !friendList_->currentItem()->isSelected())
        row = friendBox_->findText(friendBox_->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (row < 0 || row >= friendList_->count())
        return;
    {
        const QSignalBlocker blockList(friendList_);
        const QSignalBlocker blockBox(friendBox_);
        delete friendList_->takeItem(row);
        friendBox_->removeItem(row);
        friendList_->setCurrentRow(-1);
    }
    saveFriendList();
}

void MessengerPanel::pickFriend()
{
    const int row = friendList_->currentRow();
    if (row >= 0 && row < friendBox_->count())
        friendBox_->setCurrentIndex(row);
}

void MessengerPanel::addEntries(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    // Entries carry their own line breaks as line separators, so each is one paragraph.
    conversationBox_->appendPlainText(lines.join(QLatin1Char('\n')));
    Q_EMIT entriesAdded(static_cast<int>(lines.size()));
}

void MessengerPanel::receive(const QList<QByteArray> &datagrams)
{
    const bool idle = !showTimer_.isActive();
    for (const QByteArray &d : datagrams) {
        if (int(queued_.size()) >= kMaxQueuedEntries || queuedBytes_ + 2 * d.size() > kMaxQueuedBytes) {
            ++droppedFast_;
            continue;
        }
        const Incoming in = parseDatagram(d);
        queueArrival(in.line);
        if (in.toDesktop)
            showDesktopMessage(in.sender, in.body);
    }
    if (idle)
        showQueued(); // a quiet conversation shows a message at once
}

void MessengerPanel::queueArrival(const QString &line)
{
    queuedBytes_ += line.size() * 2;
    queued_.push_back(line);
}

void MessengerPanel::showQueued()
{
    QStringList lines;
    qint64 bytes = 0;
    while (!queued_.empty() && int(lines.size()) < kEntriesPerTick && bytes < kBytesPerTick) {
        const qint64 size = queued_.front().size() * 2;
        bytes += size;
        queuedBytes_ -= size;
        lines << std::move(queued_.front());
        queued_.pop_front();
    }
    if (queued_.empty() && droppedFast_ > 0) {
        lines << tr("%n message(s) arrived faster than they can be shown and were dropped.", nullptr,
            int(std::min<qint64>(droppedFast_, INT_MAX)));
        droppedFast_ = 0;
    }
    addEntries(lines);
    // The timer runs while there is a flood: the next arrivals wait for its tick.
    if (lines.isEmpty())
        showTimer_.stop();
    else if (!showTimer_.isActive())
        showTimer_.start();
}

void MessengerPanel::noteDroppedDatagram(const QString &sender)
{
    if (toldTooLong_.contains(sender))
        return;
    if (toldTooLong_.size() >= kMaxEntries)
        toldTooLong_.clear(); // forged senders must not grow this either
    toldTooLong_.insert(sender);
    addEntries({tr("A message from %1 was longer than %2 bytes and was dropped.").arg(sender).arg(kMaxDatagram)});
}

void MessengerPanel::showDesktopMessage(const QString &from, const QString &text)
{
    if (notifier_) {
        notifier_(from, text);
        return;
    }
    // Asynchronous: a hung service never holds up the conversation. Without a service the
    // notifier reports the notice back and it goes to the window below.
    qm::DesktopNotifier::instance().notify(QStringLiteral("lan"), tr("Message from %1").arg(from), text);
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
    if (watched == inputBox_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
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
