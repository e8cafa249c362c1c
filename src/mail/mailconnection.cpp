#include "mailconnection.h"

#include <QCoreApplication>
#include <QFile>
#include <curl/curl.h>
#include <mutex>

namespace qm {

// StartTls, and any value outside the three, reach the final return.
QString securityName(MailSecurity security)
{
    switch (security) {
    case MailSecurity::Tls:
        return QStringLiteral("tls");
    case MailSecurity::None:
        return QStringLiteral("none");
    case MailSecurity::StartTls:
        break;
    }
    return QStringLiteral("starttls");
}

// Case and surrounding blanks do not matter: " TLS " reads as Tls.
MailSecurity securityFromName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("tls"))
        return MailSecurity::Tls;
    if (n == QLatin1String("none"))
        return MailSecurity::None;
    return MailSecurity::StartTls;
}

QString noEncryptionMessage(const QString &server)
{
    return QCoreApplication::translate("qm",
        "The server %1 offers no encryption, so the password was not sent. Choose Security: None in Set account to "
        "connect without it.")
        .arg(server);
}

// Examples with defaults 110 and 995: "[::1]:995" gives host "::1", port 995, implicitTls true;
// "mail:110" gives port 110; a bare "::1" has two colons, so it is all host with port 110. A port
// that is not a number or lies outside 1 to 65535 leaves the default.
MailEndpoint parseMailServer(const QString &server, int defaultPort, int implicitTlsPort)
{
    MailEndpoint e;
    e.port = defaultPort;
    const QString s = server.trimmed();
    QString port;
    if (s.startsWith(QLatin1Char('['))) {
        const int close = s.indexOf(QLatin1Char(']'));
        e.host = s.mid(1, close - 1);
        if (close >= 0 && s.mid(close + 1).startsWith(QLatin1Char(':')))
            port = s.mid(close + 2);
    } else if (s.count(QLatin1Char(':')) == 1) {
        e.host = s.section(QLatin1Char(':'), 0, 0);
        port = s.section(QLatin1Char(':'), 1);
    } else {
        e.host = s;
    }
    bool ok = false;
    const int p = port.toInt(&ok);
    if (ok && p > 0 && p < 65536)
        e.port = p;
    e.implicitTls = e.port == implicitTlsPort;
    return e;
}

// Tls only moves the default to the implicit-TLS port: "host:110" under Tls stays on 110 with
// implicitTls set.
MailEndpoint securedEndpoint(const QString &server, MailSecurity security, int plainPort, int implicitTlsPort)
{
    MailEndpoint e
        = parseMailServer(server, security == MailSecurity::Tls ? implicitTlsPort : plainPort, implicitTlsPort);
    e.implicitTls = e.implicitTls || security == MailSecurity::Tls;
    return e;
}

QByteArray mailUrl(const MailEndpoint &e, const char *plainScheme, const char *tlsScheme)
{
    const QString host = e.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + e.host + QLatin1Char(']') : e.host;
    return QStringLiteral("%1://%2:%3/")
        .arg(QLatin1String(e.implicitTls ? tlsScheme : plainScheme), host)
        .arg(e.port)
        .toUtf8();
}

// The first system bundle that opens is used. When none opens, only the extra file is returned;
// when the extra file does not open, only the system bundle.
QByteArray caBundleWithExtra()
{
    const QByteArray extra = qgetenv("QUILLMATE_EXTRA_CA");
    if (extra.isEmpty())
        return {};
    QByteArray bundle;
    for (const char *system : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"}) {
        QFile f(QString::fromLatin1(system));
        if (f.open(QIODevice::ReadOnly)) {
            bundle = f.readAll() + '\n';
            break;
        }
    }
    QFile f(QString::fromLocal8Bit(extra));
    if (f.open(QIODevice::ReadOnly))
        bundle += f.readAll();
    return bundle;
}

// call_once also holds when two threads make the first call together.
void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void setCheckedConnection(void *curl, const char *protocols, const QByteArray &caBundle, MailSecurity security)
{
    CURL *c = static_cast<CURL *>(curl);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
    // Falling back to clear text when STARTTLS is missing would hand the password to
    // whoever removed it on the way: only the user's explicit None allows clear text.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(security == MailSecurity::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    // VERIFYHOST 2 requires the certificate to name the host.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBundle.isEmpty()) {
        // NOCOPY means libcurl keeps the pointer, not the bytes, hence caBundle must outlive the
        // transfer.
        curl_blob blob{const_cast<char *>(caBundle.constData()), size_t(caBundle.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    // A server that stops answering for half a minute has gone.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, 30L);
    // Keeps libcurl from using signals, which matters when transfers run on threads other than the
    // main one.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
}

} // namespace qm
