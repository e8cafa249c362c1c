#pragma once
// What the POP3 and SMTP sessions share: the server notation of an account and the
// libcurl settings for a checked connection (TLS when offered, certificates checked
// against the system's store plus the file QUILLMATE_EXTRA_CA names, for tests).
#include <QByteArray>
#include <QString>

namespace qm {

struct MailEndpoint {
    QString host;
    int port = 0;
    bool implicitTls = false;
};

// "host", "host:port" or "[v6]:port"; without a usable port the default one. The
// implicit-TLS port means TLS from the first byte.
MailEndpoint parseMailServer(const QString &server, int defaultPort, int implicitTlsPort);

// scheme://host:port/ with a v6 host in brackets; scheme is given without and with TLS.
QByteArray mailUrl(const MailEndpoint &e, const char *plainScheme, const char *tlsScheme);

// The system's certificates with the test's own CA added, when the switch names one;
// empty otherwise (libcurl then uses the system's store).
QByteArray caBundleWithExtra();

// Sets, on a libcurl handle: the protocols allowed, TLS when the server offers it,
// certificate and host checks (with caBundle when not empty; it must outlive the
// transfer), time limits, and no signals. Initialises libcurl once.
void setCheckedConnection(void *curl, const char *protocols, const QByteArray &caBundle);
void initCurl();

} // namespace qm
