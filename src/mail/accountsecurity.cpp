/*
 * Reads and writes each account's security choice and display name in side tables keyed by the
 * account row's rowid, and builds the From text from that name and the user.
 */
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

QString accountDisplayName(Database &db, qint64 accountRowid)
{
    return db.scalar(QStringLiteral("select name from accountname where account = ?"), {accountRowid}).toString();
}

void setAccountDisplayName(Database &db, qint64 accountRowid, const QString &name)
{
    const QString kept = name.simplified();
    // A name that is blank after white space is collapsed deletes the row instead of storing an
    // empty name.
    if (kept.isEmpty())
        db.exec(QStringLiteral("delete from accountname where account = ?"), {accountRowid});
    else
        db.exec(QStringLiteral("insert or replace into accountname (account, name) values (?, ?)"),
            {accountRowid, kept});
}

QString fromWithName(const QString &name, const QString &user)
{
    const QString n = name.simplified();
    // A user without an @ is returned as it is, whether or not a name is given.
    if (n.isEmpty() || !user.contains(QLatin1Char('@')))
        return user;
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool quote = false;
    for (const QChar c : n)
        quote = quote || specials.contains(c);
    if (!quote)
        return n + QStringLiteral(" <") + user.trimmed() + QLatin1Char('>');
    QString escaped = n;
    // Backslashes are doubled before quotes are escaped, so the backslash added before a quote is
    // not doubled again: a"b gives a\"b.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QStringLiteral("\" <") + user.trimmed() + QLatin1Char('>');
}

} // namespace qm
