#pragma once
// The alert window's beep. The sound plays through Qt Multimedia, which lives in the media
// module: it is loaded on the first beep, so a start without alerts maps no audio at all.
#include <QString>

class QObject;

namespace qm {

// Makes the sound (a QSoundEffect of qrc:/sounds/alert.wav named "beepSound", with a
// play() slot and a "playing" property), or null where there is no audio output.
using AlertSoundFactory = QObject *(*)(QObject *parent);

// Programs that link the sound in (tests) register makeAlertSound here; the module is
// then never loaded.
void setAlertSoundFactory(AlertSoundFactory factory);

// The sound from the registered factory, or else from the media module; null with the
// reason in error when the module cannot be loaded (error stays empty without audio).
QObject *createAlertSound(QObject *parent, QString *error);

// The sound itself (linked into the media module and into tests).
QObject *makeAlertSound(QObject *parent);

} // namespace qm
