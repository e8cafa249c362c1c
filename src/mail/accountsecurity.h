#pragma once
// Each account's security choice, kept in a table of our own beside the account table
// (accountsecurity, keyed by the account row's rowid; the row goes with its account). An
// account without a row there, made before the choice existed, reads as StartTls.
#include "mailconnection.h"

#include <QtGlobal>

namespace qm {

class Database;

// The choice of the account row with this rowid. Throws qm::Error.
MailSecurity accountSecurity(Database &db, qint64 accountRowid);
// Keeps the choice for the account row. Throws qm::Error.
void setAccountSecurity(Database &db, qint64 accountRowid, MailSecurity security);

} // namespace qm
