#pragma once
// Each account's security choice, kept in a table of our own beside the account table
// (accountsecurity, keyed by the account row's rowid; the row goes with its account). An
// account without a row there, made before the choice existed, reads as StartTls.
#include "mailconnection.h"

#include <QString>
#include <QtGlobal>

namespace qm {

class Database;

// The choice of the account row with this rowid. Throws qm::Error.
MailSecurity accountSecurity(Database &db, qint64 accountRowid);
// Keeps the choice for the account row. Throws qm::Error.
void setAccountSecurity(Database &db, qint64 accountRowid, MailSecurity security);

// The account's display name (accountname, beside the row as its security is): "" when
// none was given. Throws qm::Error.
QString accountDisplayName(Database &db, qint64 accountRowid);
void setAccountDisplayName(Database &db, qint64 accountRowid, const QString &name);
// What From says for an account: "Carol Jones <carol@example.test>", the name quoted when
// it holds characters an address header gives a meaning to; the user alone without a name.
QString fromWithName(const QString &name, const QString &user);

} // namespace qm
