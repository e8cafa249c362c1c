#pragma once
// The alert window's beep. The sound plays through Qt Multimedia, which lives in the media
// module: it is loaded on the first beep, so a start without alerts maps no audio at all.
#include "mediaseam.h"

namespace qm {

// The sound itself (linked into the media module and into tests): a QSoundEffect of
// qrc:/sounds/alert.wav named "beepSound", or null where there is no audio output.
AlertSound *makeAlertSound(QObject *parent);

} // namespace qm
