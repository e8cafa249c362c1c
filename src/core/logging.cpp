/*
 * Defines the program's logging categories, one per area and each named under qm., so Qt's logging
 * rules can turn output on or off by area.
 */
#include "logging.h"

namespace qm {
Q_LOGGING_CATEGORY(lcStore, "qm.store")
Q_LOGGING_CATEGORY(lcBackup, "qm.backup")
Q_LOGGING_CATEGORY(lcMail, "qm.mail")
Q_LOGGING_CATEGORY(lcLibrary, "qm.library")
Q_LOGGING_CATEGORY(lcBrowser, "qm.browser")
Q_LOGGING_CATEGORY(lcMessenger, "qm.messenger")
Q_LOGGING_CATEGORY(lcSearch, "qm.search")
Q_LOGGING_CATEGORY(lcReminders, "qm.reminders")
Q_LOGGING_CATEGORY(lcSecrets, "qm.secrets")
Q_LOGGING_CATEGORY(lcUi, "qm.ui")
Q_LOGGING_CATEGORY(lcApp, "qm.app")
} // namespace qm
