#pragma once
// A POP3 session: libcurl connects and logs in under the account's security choice (STLS
// required by default, TLS from the first byte, or None: in clear), with certificates
// checked against the system's store plus the file QUILLMATE_EXTRA_CA names, for tests;
// then every command after that goes over that connection through Pop3AnswerReader, so a
// message is whole exactly when its closing "." has come. "host:port" reaches that port;
// port 995 means POP3 over TLS. Messages are never deleted. A server that announces
// PIPELINING (RFC 2449) is sent many commands at once; any other, one at a time.
//
// What a server announces is a hint, never a size to trust: LIST's sizes only guide the
// progress and the batches, and only the lines LIST gives count as messages. Answers come
// at a minimum rate, and a line without its end is refused past a limit (ReceiveLimits).
#include "mailconnection.h"
#include "pop3answers.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

namespace qm {

using Pop3Endpoint = MailEndpoint;

// "host", "host:port" or "[v6]:port" as an account's POP3 server is written.
inline Pop3Endpoint parsePop3Server(const QString &server) { return parseMailServer(server, 110, 995); }

// How long and how slowly a server may answer; tests shorten them so a fault shows in seconds.
struct ReceiveLimits {
    int silenceMillis = 30000; // a server silent this long has gone
    int slowWindowMillis = 30000; // an answer slower than minBytesPerSecond over this long ends it
    int minBytesPerSecond = 1024;
    qsizetype maxLineBytes = 1 << 20; // a line without its end longer than this is refused
};
ReceiveLimits &receiveLimits();

class Pop3Client {
public:
    Pop3Client(const QString &server, const QString &user, const QString &password);
    ~Pop3Client();
    Pop3Client(const Pop3Client &) = delete;
    Pop3Client &operator=(const Pop3Client &) = delete;

    // The account's choice, before connect() (StartTls until set).
    void setSecurity(MailSecurity security);

    // A set flag ends the command under way (as a failure) within a tenth of a second.
    void setStopFlag(const std::atomic_bool *stop) { stop_ = stop; }

    // Connects, logs in and lists the messages; their number, or -1 on any failure
    // (lastError() says why, in the server's or the library's words).
    int connect();
    // The server takes commands before their answers (after connect()).
    bool pipelining() const { return pipelined_; }
    // The message numbers LIST gave, in its order.
    const QList<int> &messageNumbers() const { return numbers_; }
    // The server's unique id of each message by its number; empty when it keeps none.
    QHash<int, QString> uniqueIds();
    // The size LIST gave message n (0 when unknown): a hint, never trusted.
    qint64 size(int n) const { return sizes_.value(n); }
    // Sends QUIT and closes the connection.
    void disconnect();

    // TOP n 0, or RETR n, for every n of numbers: sent all at once to a server that
    // pipelines, else one after another; take(index, answer) is called for each in
    // order, on the calling thread. An answer with ok false is a failed command (its
    // status says why); a connection lost on the way fails the command it cut, and the
    // rest go again on a new one.
    using TakeAnswer = std::function<void(int index, Pop3Answer &answer)>;
    void pipelineTop(const QList<int> &numbers, const TakeAnswer &take);
    void pipelineRetrieve(const QList<int> &numbers, const TakeAnswer &take);
    // One message, whole (RETR n); false on failure.
    bool retrieve(int n, QByteArray *message);

    // A header block that ends with its empty line, as a whole TOP n 0 answer does.
    static bool isHeaderBlock(const QByteArray &headers);

    // Why the last command failed; for NoEncryption the text the user reads
    // (noEncryptionMessage() with the server as written).
    QString lastError() const { return error_; }
    // The server was silent, too slow or sent an endless line: the commands left fail at
    // once instead of going again on a new connection.
    bool gaveUp() const { return gaveUp_; }
    enum class ErrorKind { Other, NoEncryption };
    // NoEncryption: the server offered no STLS while the choice requires it, and no login
    // was sent.
    ErrorKind errorKind() const { return errorKind_; }

private:
    bool stopped() const { return stop_ && stop_->load(); }
    void readList(const QByteArray &list);
    void configure(void *curl);
    void curlFailed(int code); // error_ and errorKind_ from a libcurl result
    bool waitFor(short events);
    bool openRaw();
    void closeRaw(bool quit);
    bool sendRaw(const QByteArray &bytes);
    bool receiveRaw(); // feeds reader_ with what has come; false when the connection ended
    bool answer(bool multiLine, Pop3Answer *answer, qint64 expected = 0);
    bool command(const QByteArray &line, bool multiLine, Pop3Answer *answer);
    void pipeline(bool retrieve, const QList<int> &numbers, const TakeAnswer &take);
    bool runCommands(bool retrieve, const QList<int> &numbers, qsizetype *next, const TakeAnswer &take);

    QString server_; // as the account writes it
    MailSecurity security_ = MailSecurity::StartTls;
    ErrorKind errorKind_ = ErrorKind::Other;
    QByteArray base_, user_, password_, caBundle_;
    const std::atomic_bool *stop_ = nullptr;
    QString error_;
    QByteArray lastServerError_; // the last "-ERR" line libcurl read during the login
    char curlError_[256] = {}; // libcurl's own words for a failure (CURLOPT_ERRORBUFFER)
    QList<int> numbers_; // as LIST gave them
    QHash<int, qint64> sizes_; // by message number, as LIST announced them
    void *raw_ = nullptr; // the connection's handle, while open
    int socket_ = -1; // its socket
    qint64 received_ = 0; // bytes read on the connection
    bool pipelined_ = false;
    bool gaveUp_ = false;
    Pop3AnswerReader reader_;
};

} // namespace qm
