#include "alertsound.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace qm {

QObject *makeAlertSound(QObject *parent)
{
    if (QMediaDevices::audioOutputs().isEmpty())
        return nullptr;
    auto *sound = new QSoundEffect(parent);
    sound->setObjectName(QStringLiteral("beepSound"));
    sound->setSource(QUrl(QStringLiteral("qrc:/sounds/alert.wav")));
    return sound;
}

} // namespace qm
