#pragma once
// The alert window "Alert": the raised reminders, one line each, blinking and beeping
// twice a second until "I see". Made when first needed and kept (hidden between alerts) for the rest of the run.
#include "mediaseam.h"

#include <QDialog>

class QLabel;
class QTimer;

namespace qm {

class AlertWindow : public QDialog {
    Q_OBJECT
public:
    explicit AlertWindow(QWidget *parent = nullptr);

    // The alert text: each raised item followed by a line break. Only "I see" empties it.
    QString alertText() const { return text_; }
    void appendItem(const QString &content);
    // Starts the blink and shows the window on top, not modal.
    void showAlert();

public Q_SLOTS:
    // Half a second of the alert: the bell blinks and the beep sounds.
    void blink();
    // "I see": the text is emptied, the blink stops and the window hides.
    void acknowledge();

    // The beep's player (a QSoundEffect), made on the first beep (null until then, and
    // where there is no audio output).
    QObject *beepSound() const { return dynamic_cast<QObject *>(beep_); }

private:
    void beep();
    QLabel *messageLabel_ = nullptr;
    QLabel *bellLabel_ = nullptr;
    QTimer *timer_ = nullptr;
    QString text_;
    bool newItems_ = false; // not yet sent to the desktop
    AlertSound *beep_ = nullptr;
    bool noAudio_ = false;
};

} // namespace qm
