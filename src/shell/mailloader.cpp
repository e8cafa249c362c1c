/*
 * Loads the mail module only when a stored account password must be moved; a failure to load it
 * becomes a qm::Error.
 */
#include "mailloader.h"
#include "datamodule.h"
#include "error.h"
#include "mailseam.h"

#include <QCoreApplication>

namespace qm {

void moveAccountPasswords(DataModule *data)
{
    const QVariant any
        = data->database.scalar(QStringLiteral("select 1 from account where \"password\" <> '' limit 1"));
    // The query gives null when no account has a non-empty password.
    if (any.isNull())
        return;
    QString error;
    AccountPasswordMover mover = accountPasswordMoverEntry.get(&error);
    if (!mover)
        throw Error(
            QCoreApplication::translate("qm", "The mail passwords cannot be moved to the secret store: ") + error);
    mover(data);
}

} // namespace qm
