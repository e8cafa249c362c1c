// The media module's entry points: the entertainment panel with its player and video
// window, and the alert window's sound. Qt Multimedia stays out of the program until the
// panel is first shown or the first alert beeps.
#include "alertsound.h"
#include "librarypanel.h"

extern "C" Q_DECL_EXPORT qm::MediaLibrary *quillmate_create_library(qm::RecordQuery *query, qm::Database *database,
    QWidget *parent)
{
    return qm::makeLibraryPanel(query, database, parent);
}

extern "C" Q_DECL_EXPORT qm::AlertSound *quillmate_create_alert_sound(QObject *parent)
{
    return qm::makeAlertSound(parent);
}
