#pragma once
// The alert window "Alert": the raised reminders, one line each (its time, its content,
// and for an appointment with whom and where), blinking and beeping twice a second until
// "I see" or "Snooze". Made when first needed and kept (hidden between alerts) for the
// rest of the run.
#include "mediaseam.h"
#include "reminderrules.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace qm {

class AlertWindow : public QDialog {
    Q_OBJECT
public:
    explicit AlertWindow(QWidget *parent = nullptr);

    // The alert text: each raised item followed by a line break. Only "I see" empties it.
    QString alertText() const { return text_; }
    // A line of text alone (it cannot be snoozed).
    void appendItem(const QString &content);
    // A raised item, named as of today.
    void appendItem(const RaisedItem &item, const QDate &today);
    // The items shown that Snooze puts off.
    QList<RaisedItem> items() const { return items_; }

    // Stores a snooze of the items to the moment given; false when it failed (and said
    // why): the window then stays as it is.
    using Snoozer = std::function<bool(const QList<RaisedItem> &items, const QDateTime &until)>;
    void setSnoozer(Snoozer snoozer) { snoozer_ = std::move(snoozer); }

    // The moments Snooze offers, from now: 5 and 10 minutes, an hour, tomorrow at this time.
    enum class SnoozeChoice { FiveMinutes, TenMinutes, OneHour, Tomorrow };
    static QDateTime snoozedUntil(SnoozeChoice choice, const QDateTime &now);
    // Starts the blink and shows the window on top, not modal.
    void showAlert();

public Q_SLOTS:
    // Half a second of the alert: the bell blinks and the beep sounds.
    void blink();
    // "I see": the text is emptied, the blink stops and the window hides.
    void acknowledge();
    // "Snooze" with a choice: every item shown is put off, and the window closes as for "I see".
    void snooze(SnoozeChoice choice);

    // The beep's player (a QSoundEffect), made on the first beep (null until then, and
    // where there is no audio output).
    QObject *beepSound() const { return dynamic_cast<QObject *>(beep_); }

private:
    void beep();
    QLabel *messageLabel_ = nullptr;
    QLabel *bellLabel_ = nullptr;
    QTimer *timer_ = nullptr;
    QPushButton *snoozeButton_ = nullptr;
    QString text_;
    QList<RaisedItem> items_;
    Snoozer snoozer_;
    bool newItems_ = false; // not yet sent to the desktop
    AlertSound *beep_ = nullptr;
    bool noAudio_ = false;
};

} // namespace qm
