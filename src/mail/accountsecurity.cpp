#include "accountsecurity.h"
#include "database.h"

namespace qm {

MailSecurity accountSecurity(Database &db, qint64 accountRowid)
{
    return securityFromName(
        db.scalar(QStringLiteral("select security from accountsecurity where account = ?"), {accountRowid}).toString());
}

void setAccountSecurity(Database &db, qint64 accountRowid, MailSecurity security)
{
    db.exec(QStringLiteral("insert or replace into accountsecurity (account, security) values (?, ?)"),
        {accountRowid, securityName(security)});
}

} // namespace qm
