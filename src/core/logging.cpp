#include "logging.h"

namespace qm {
Q_LOGGING_CATEGORY(lcStore, "qm.store")
Q_LOGGING_CATEGORY(lcBackup, "qm.backup")
Q_LOGGING_CATEGORY(lcMail, "qm.mail")
Q_LOGGING_CATEGORY(lcLibrary, "qm.library")
Q_LOGGING_CATEGORY(lcBrowser, "qm.browser")
Q_LOGGING_CATEGORY(lcMessenger, "qm.messenger")
Q_LOGGING_CATEGORY(lcSearch, "qm.search")
} // namespace qm
