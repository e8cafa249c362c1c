#pragma once
// The "LAN Message" working panel: a conversation with friends on the local network,
// one UDP datagram per message on port 8000.
#include "endpoint.h"
#include "messengerseam.h"
#include "wire.h"

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QMessageBox;
class QVBoxLayout;

namespace qm {

class MessengerPanel : public MessengerSeam {
    Q_OBJECT
public:
    // Binds the endpoint (port 8000 unless a test says otherwise) and loads the friend list.
    explicit MessengerPanel(QWidget *parent = nullptr, quint16 port = lan::kPort);

    // The menu's "LAN Message" brought the panel forward: the input takes the focus.
    void focusInput() override;

    // A friend added by the dialog: at the end of both lists.
    void addFriendEntry(const QString &name);

    // Who shows a desktop message from a friend (tests record it instead).
    using Notifier = std::function<void(const QString &from, const QString &text)>;
    void setDesktopNotifier(Notifier notifier) { notifier_ = std::move(notifier); }

    lan::Endpoint *endpoint() const { return endpoint_; }
    QString computerName() const { return computerName_; }

Q_SIGNALS:
    // Entries were added to the conversation (count of them).
    void entriesAdded(int count);

public Q_SLOTS:
    void send();
    void clearInput();
    void sendToDesktop();
    void addFriend();
    void deleteFriend();
    void pickFriend();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTextBoxes();
    QHBoxLayout *buildSendRow();
    QVBoxLayout *buildFriendColumn();
    void startEndpoint(quint16 port);
    void loadFriendList();
    void saveFriendList();
    // Datagrams that arrived: each one an entry of the conversation.
    void receive(const QList<QByteArray> &datagrams);
    void sendDatagram(const QByteArray &datagram, std::function<void()> onSent);
    void addEntries(const QStringList &lines);
    void setSending(bool sending);
    void showDesktopMessage(const QString &from, const QString &text);
    void showFallbackNotice(const QString &summary, const QString &text);
    void noteDroppedDatagram(const QString &sender);
    // Arrivals wait in a bounded queue and are shown a batch per tick at a bounded rate;
    // what does not fit in the queue is dropped and counted, and said in one line.
    void queueArrival(const QString &line);
    void showQueued();

    QPlainTextEdit *conversationBox_ = nullptr;
    QPlainTextEdit *inputBox_ = nullptr;
    QComboBox *friendBox_ = nullptr; // the friend a message goes to, picked or typed
    QPushButton *sendButton_ = nullptr;
    QPushButton *desktopButton_ = nullptr; // "Send to desktop"
    QListWidget *friendList_ = nullptr;
    QLabel *receiveNotice_ = nullptr; // shown when the port is taken
    lan::Endpoint *endpoint_ = nullptr;
    QString computerName_;
    bool sending_ = false;
    bool ctrlEnterDown_ = false;
    Notifier notifier_;
    QPointer<QMessageBox> popup_;
    QSet<QString> toldTooLong_; // senders whose over-long message was already noted
    std::deque<QString> queued_;
    qint64 queuedBytes_ = 0;
    qint64 droppedFast_ = 0; // dropped since the last line that said so
    QTimer showTimer_;
};

} // namespace qm
