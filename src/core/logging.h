#pragma once
// One logging category per area; QT_LOGGING_RULES="qm.mail.debug=true" turns one on.
#include <QLoggingCategory>

namespace qm {
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcBackup)
Q_DECLARE_LOGGING_CATEGORY(lcMail)
Q_DECLARE_LOGGING_CATEGORY(lcLibrary)
Q_DECLARE_LOGGING_CATEGORY(lcBrowser)
Q_DECLARE_LOGGING_CATEGORY(lcMessenger)
Q_DECLARE_LOGGING_CATEGORY(lcSearch)
Q_DECLARE_LOGGING_CATEGORY(lcReminders)
Q_DECLARE_LOGGING_CATEGORY(lcSecrets)
// The dialogs seam in its test mode (QUILLMATE_MESSAGES=stderr): what would have been shown.
Q_DECLARE_LOGGING_CATEGORY(lcUi)
// Start-up and the single instance.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
} // namespace qm
