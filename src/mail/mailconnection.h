#pragma once
// What the POP3 and SMTP sessions share: the server notation of an account, its security
// choice and the libcurl settings for a checked connection (encryption required unless the
// account says None, certificates checked against the system's store plus the file
// QUILLMATE_EXTRA_CA names, for tests).
#include <QByteArray>
#include <QString>

namespace qm {

// How an account's servers are reached: STARTTLS (the default; the server must offer it),
// TLS from the first byte, or None (no encryption, the password in clear).
enum class MailSecurity { StartTls, Tls, None };

// The stored name of a choice ("starttls", "tls", "none") and back; an unknown or empty
// name reads as StartTls, so an older account requires encryption.
QString securityName(MailSecurity security);
MailSecurity securityFromName(const QString &name);

struct MailEndpoint {
    QString host;
    int port = 0;
    bool implicitTls = false;
};

// "host", "host:port" or "[v6]:port"; without a usable port the default one. The
// implicit-TLS port means TLS from the first byte.
MailEndpoint parseMailServer(const QString &server, int defaultPort, int implicitTlsPort);
// The endpoint under the account's choice: Tls means TLS from the first byte, on the
// implicit-TLS port unless one is written; the implicit-TLS port means TLS under any choice.
MailEndpoint securedEndpoint(const QString &server, MailSecurity security, int plainPort, int implicitTlsPort);

// What the user reads when a server offers no encryption and the choice requires it;
// server as the account writes it.
QString noEncryptionMessage(const QString &server);

// scheme://host:port/ with a v6 host in brackets; scheme is given without and with TLS.
QByteArray mailUrl(const MailEndpoint &e, const char *plainScheme, const char *tlsScheme);

// The system's certificates with the test's own CA added, when the switch names one;
// empty otherwise (libcurl then uses the system's store).
QByteArray caBundleWithExtra();

// Sets, on a libcurl handle: the protocols allowed, encryption required (CURLUSESSL_ALL)
// unless security is None, certificate and host checks (with caBundle when not empty; it
// must outlive the transfer), time limits, and no signals. A server that offers no
// STARTTLS then fails with CURLE_USE_SSL_FAILED before any login is sent.
void setCheckedConnection(void *curl, const char *protocols, const QByteArray &caBundle, MailSecurity security);
void initCurl();

} // namespace qm
