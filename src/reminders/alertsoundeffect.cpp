/*
 * Wraps a QSoundEffect as an AlertSound, named "beepSound" and fed the alert wav from the
 * resources. makeAlertSound returns null when the system lists no audio output.
 */
#include "alertsound.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace qm {

namespace {

// Inherits both types, so one object is the Qt player and the AlertSound the alert window calls.
class AlertSoundEffect : public QSoundEffect, public AlertSound {
public:
    explicit AlertSoundEffect(QObject *parent) : QSoundEffect(parent)
    {
        setObjectName(QStringLiteral("beepSound"));
        setSource(QUrl(QStringLiteral("qrc:/sounds/alert.wav")));
    }
    bool isPlaying() const override { return QSoundEffect::isPlaying(); }
    void play() override { QSoundEffect::play(); }
};

} // namespace

AlertSound *makeAlertSound(QObject *parent)
{
    // With no output there is no player at all, and the caller gets null.
    if (QMediaDevices::audioOutputs().isEmpty())
        return nullptr;
    return new AlertSoundEffect(parent);
}

} // namespace qm
