#pragma once
// A POP3 session with libcurl: one connection kept open across commands. STLS is used
// whenever the server offers it, with certificates checked against the system's store
// (plus the file QUILLMATE_EXTRA_CA names, for tests). "host:port" reaches that port;
// port 995 means POP3 over TLS. Messages are never deleted.
#include "mailconnection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>

namespace qm {

using Pop3Endpoint = MailEndpoint;

// "host", "host:port" or "[v6]:port" as an account's POP3 server is written.
inline Pop3Endpoint parsePop3Server(const QString &server) { return parseMailServer(server, 110, 995); }

class Pop3Client {
public:
    Pop3Client(const QString &server, const QString &user, const QString &password);
    ~Pop3Client();
    Pop3Client(const Pop3Client &) = delete;
    Pop3Client &operator=(const Pop3Client &) = delete;

    // A set flag ends the command under way (as a failure).
    void setStopFlag(const std::atomic_bool *stop)
    {
        stop_ = stop;
        configured_ = false;
    }

    // Connects and logs in; the number of messages, or -1 on any failure.
    int connect();
    // The server's unique id of each message by number (index 0 is message 1); empty
    // when the server keeps none.
    QStringList uniqueIds();
    // The header block of message n (TOP n 0); false on failure.
    bool top(int n, QByteArray *headers);
    // The whole message n (RETR n); false on failure.
    bool retrieve(int n, QByteArray *message);
    // Sends QUIT and closes the connection.
    void disconnect();

    QString lastError() const { return error_; }

private:
    bool perform(const QString &path, const char *customRequest, QByteArray *out, qint64 expected = 0);

    void *curl_ = nullptr;
    QByteArray base_, user_, password_, caBundle_;
    const std::atomic_bool *stop_ = nullptr;
    QString error_;
    bool configured_ = false; // the session's options are set on curl_
    QList<qint64> sizes_; // by message number, as LIST announced them
};

} // namespace qm
