#pragma once
// A POP3 session with libcurl: one connection kept open across commands. Under the
// account's security choice STLS is required (the default), TLS is used from the first
// byte, or (None) the session runs in clear; certificates are checked against the
// system's store (plus the file QUILLMATE_EXTRA_CA names, for tests). "host:port" reaches
// that port; port 995 means POP3 over TLS. Messages are never deleted. A server that announces
// PIPELINING (RFC 2449) is sent many commands at once on a connection libcurl has opened
// and logged in; any other is asked one command at a time, each through libcurl.
#include "mailconnection.h"
#include "pop3answers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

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

    // The account's choice, before connect() (StartTls until set).
    void setSecurity(MailSecurity security);

    // A set flag ends the command under way (as a failure).
    void setStopFlag(const std::atomic_bool *stop)
    {
        stop_ = stop;
        configured_ = false;
    }

    // Connects and logs in; the number of messages, or -1 on any failure.
    int connect();
    // The server takes commands before their answers (after connect()).
    bool pipelining() const { return pipelined_; }
    // The server's unique id of each message by number (index 0 is message 1); empty
    // when the server keeps none.
    QStringList uniqueIds();
    // The header block of message n (TOP n 0); false on failure.
    bool top(int n, QByteArray *headers);
    // The whole message n (RETR n); false on failure.
    bool retrieve(int n, QByteArray *message);
    // Sends QUIT and closes the connection.
    void disconnect();

    // With pipelining: TOP n 0, or RETR n, for every n of numbers, sent without waiting;
    // take(index, answer) is called for each in order, on the calling thread. An answer
    // with ok false is a failed command, as top() and retrieve() fail; a connection lost
    // on the way fails the command it cut, and the rest go again on a new one.
    using TakeAnswer = std::function<void(int index, Pop3Answer &answer)>;
    void pipelineTop(const QList<int> &numbers, const TakeAnswer &take);
    void pipelineRetrieve(const QList<int> &numbers, const TakeAnswer &take);
    // The size LIST gave message n (0 when unknown).
    qint64 size(int n) const { return sizes_.value(n - 1); }

    // A header block that ends with its empty line, as a whole TOP n 0 answer does.
    static bool isHeaderBlock(const QByteArray &headers);

    // Why the last command failed; for NoEncryption the text the user reads
    // (noEncryptionMessage() with the server as written).
    QString lastError() const { return error_; }
    enum class ErrorKind { Other, NoEncryption };
    // NoEncryption: the server offered no STLS while the choice requires it, and no login
    // was sent.
    ErrorKind errorKind() const { return errorKind_; }

private:
    bool perform(const QString &path, const char *customRequest, QByteArray *out, qint64 expected = 0);
    bool stopped() const { return stop_ && stop_->load(); }
    void readSizes(const QByteArray &list);
    void configure(void *curl);
    void curlFailed(int code); // error_ and errorKind_ from a libcurl result
    bool waitFor(short events);
    // The pipelined connection: logged in by libcurl, then spoken to directly.
    bool openRaw();
    void closeRaw(bool quit);
    bool sendRaw(const QByteArray &bytes);
    bool receiveRaw(); // feeds reader_ with what has come; false when the connection ended
    bool answer(bool multiLine, Pop3Answer *answer, qint64 expected = 0);
    bool command(const QByteArray &line, bool multiLine, Pop3Answer *answer);
    void pipeline(bool retrieve, const QList<int> &numbers, const TakeAnswer &take);

    void *curl_ = nullptr;
    QString server_; // as the account writes it
    MailSecurity security_ = MailSecurity::StartTls;
    ErrorKind errorKind_ = ErrorKind::Other;
    QByteArray base_, user_, password_, caBundle_;
    const std::atomic_bool *stop_ = nullptr;
    QString error_;
    bool configured_ = false; // the session's options are set on curl_
    QList<qint64> sizes_; // by message number, as LIST announced them
    void *raw_ = nullptr; // the pipelined connection's handle, while open
    int socket_ = -1; // its socket
    bool pipelined_ = false;
    Pop3AnswerReader reader_;
};

} // namespace qm
