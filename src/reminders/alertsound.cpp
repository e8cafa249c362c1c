/*
 * createAlertSound asks soundEntry for the factory, passing error through, and returns null when
 * no factory comes back; setAlertSoundFactory sets the entry's factory directly.
 */
#include "alertsound.h"
#include "moduleloader.h"

namespace qm {

namespace {
ModuleEntry<AlertSoundFactory> soundEntry("libquillmate-media.so", "quillmate_create_alert_sound");
} // namespace

void setAlertSoundFactory(AlertSoundFactory factory) { soundEntry.set(factory); }

QObject *createAlertSound(QObject *parent, QString *error)
{
    AlertSoundFactory factory = soundEntry.get(error);
    return factory ? factory(parent) : nullptr;
}

} // namespace qm
