/*
 * A POP3 client that lets libcurl connect, greet, upgrade with STLS and log in, then speaks over
 * the raw socket itself: commands go out through curl_easy_send, and the bytes from curl_easy_recv
 * are fed to a Pop3AnswerReader that cuts them into answers. connect must come first: it learns
 * from CAPA whether commands may be pipelined, and from LIST each message's number and size, which
 * uniqueIds and the RETR buffer sizing rely on. All calls share raw_, socket_, reader_ and error_,
 * and receiveLimits() bounds silence, overlong lines and slow transfers. A lost connection is
 * reopened by pipeline unless gaveUp_ was set, which only connect clears.
 */
#include "pop3client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <curl/curl.h>
#include <poll.h>

namespace qm {

namespace {

// receiveRaw reads at most this many bytes per call, so a fast server is fed to the reader in
// chunks of this size.
constexpr qsizetype kReceiveChunk = 256 * 1024;
constexpr qsizetype kMaxReserve = 4 << 20; // an announced size grows a buffer no further

QString tr(const char *text) { return QCoreApplication::translate("qm::Pop3Client", text); }

// libcurl calls this during the connect-only perform; a nonzero return aborts it, so a raised stop
// flag cancels the login, and a null flag never does.
int progress(void *stopFlag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *stop = static_cast<const std::atomic_bool *>(stopFlag);
    return stop && stop->load() ? 1 : 0;
}

// Keeps the last "-ERR" line the server said while libcurl logged in: the server's reason.
int keepServerError(CURL *, curl_infotype type, char *data, size_t size, void *target)
{
    // Only bytes received from the server are looked at; at most 512 of them are kept, trimmed of
    // the line end, and returning 0 is what libcurl requires.
    if (type == CURLINFO_HEADER_IN && size >= 4 && std::string_view(data, 4) == "-ERR")
        *static_cast<QByteArray *>(target) = QByteArray(data, qsizetype(qMin<size_t>(size, 512))).trimmed();
    return 0;
}

// "PIPELINING" among the capabilities a CAPA answer lists, one to a line.
bool announcesPipelining(const QByteArray &capabilities)
{
    // The first word of each trimmed line is upper-cased, so "pipelining" or "PIPELINING extra"
    // both count.
    for (const QByteArray &line : capabilities.split('\n'))
        if (line.trimmed().split(' ').value(0).toUpper() == "PIPELINING")
            return true;
    return false;
}

// "n word" lines: only numbered lines count, each once.
template <typename F> void forEachNumberedLine(const QByteArray &answer, F &&take)
{
    for (const QByteArray &line : answer.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        bool ok = false;
        const int n = words.value(0).toInt(&ok);
        // "3 1200" gives n 3 and "1200"; ".", "0 x" and a lone "3" are skipped; repeated numbers
        // are left to the caller to drop.
        if (ok && n >= 1 && words.size() >= 2)
            take(n, words[1]);
    }
}

} // namespace

ReceiveLimits &receiveLimits()
{
    // One set of limits for the whole process, made on first use.
    static ReceiveLimits limits;
    return limits;
}

Pop3Client::Pop3Client(const QString &server, const QString &user, const QString &password)
    : server_(server), user_(user.toUtf8()), password_(password.toUtf8()), caBundle_(caBundleWithExtra())
{
    initCurl();
    setSecurity(MailSecurity::StartTls);
}

void Pop3Client::setSecurity(MailSecurity security)
{
    security_ = security;
    // base_ is only read by openRaw, so a change takes effect on the next connection.
    base_ = mailUrl(securedEndpoint(server_, security, 110, 995), "pop3", "pop3s");
}

Pop3Client::~Pop3Client() { disconnect(); }

void Pop3Client::configure(void *curl)
{
    CURL *c = static_cast<CURL *>(curl);
    curl_easy_setopt(c, CURLOPT_USERNAME, user_.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password_.constData());
    setCheckedConnection(c, "pop3,pop3s", caBundle_, security_);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    // The same flag progress reads; a null stop_ means login is never cancelled.
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic_bool *>(stop_));
}

// The server's reason first, then libcurl's detailed words, then its plain ones; the
// choice's own words when the server offers no encryption.
void Pop3Client::curlFailed(int code)
{
    const auto rc = CURLcode(code);
    // CURLE_USE_SSL_FAILED is libcurl's answer when encryption was required and the server could
    // not provide it.
    errorKind_ = rc == CURLE_USE_SSL_FAILED ? ErrorKind::NoEncryption : ErrorKind::Other;
    error_ = errorKind_ == ErrorKind::NoEncryption ? noEncryptionMessage(server_)
        : !lastServerError_.isEmpty()              ? QString::fromUtf8(lastServerError_)
        : curlError_[0]                            ? QString::fromUtf8(curlError_)
                                                   : QString::fromUtf8(curl_easy_strerror(rc));
}

void Pop3Client::readList(const QByteArray &list)
{
    numbers_.clear();
    sizes_.clear();
    forEachNumberedLine(list, [this](int n, const QByteArray &size) {
        // The first line for a number wins; numbers_ keeps the server's order, and an unreadable
        // or negative size such as "2 abc" becomes 0.
        if (sizes_.contains(n))
            return;
        numbers_ << n;
        sizes_.insert(n, qMax<qint64>(0, size.toLongLong()));
    });
}

int Pop3Client::connect()
{
    // Any old connection goes without QUIT, and gaveUp_ is reset, so a new connect retries a
    // server that was given up on.
    closeRaw(false);
    pipelined_ = false;
    gaveUp_ = false;
    // libcurl greets, upgrades with STLS and logs in; what follows is ours to say.
    if (!openRaw())
        return -1;
    Pop3Answer capa, list;
    // A failed or "-ERR" CAPA only means no pipelining; it does not fail the connection.
    pipelined_ = command("CAPA", true, &capa) && capa.ok && announcesPipelining(capa.body);
    if (!raw_ && !openRaw()) // a server that hung up on CAPA
        return -1;
    if (!command("LIST", true, &list) || !list.ok) {
        // A transport error already in error_ is kept, unless the server answered "-ERR", whose
        // words take its place.
        if (error_.isEmpty() || list.status.startsWith("-ERR"))
            error_ = QString::fromUtf8(list.status);
        closeRaw(false);
        return -1;
    }
    readList(list.body);
    // The message count; -1 on failure with error_ set.
    return int(numbers_.size());
}

QHash<int, QString> Pop3Client::uniqueIds()
{
    QHash<int, QString> ids;
    Pop3Answer a;
    // A transport failure closes the connection and gives an empty hash; a "-ERR" (no UIDL) also
    // gives none but keeps the connection.
    if ((!raw_ && !openRaw()) || !command("UIDL", true, &a)) {
        closeRaw(false);
        return ids;
    }
    if (a.ok)
        forEachNumberedLine(a.body, [&](int n, const QByteArray &uid) {
            // Only numbers LIST reported are kept, each with its first id.
            if (sizes_.contains(n) && !ids.contains(n))
                ids.insert(n, QString::fromLatin1(uid));
        });
    return ids;
}

bool Pop3Client::isHeaderBlock(const QByteArray &headers)
{
    // The empty line that ends a header block, with CRLF or bare LF line ends.
    return headers.contains("\r\n\r\n") || headers.contains("\n\n");
}

bool Pop3Client::retrieve(int n, QByteArray *message)
{
    bool ok = false;
    // One message goes through pipeline, so reconnecting after a loss and failure reporting work
    // as for a batch.
    pipelineRetrieve({n}, [&](int, Pop3Answer &a) {
        ok = a.ok;
        *message = ok ? std::move(a.body) : QByteArray();
        if (!ok)
            error_ = QString::fromUtf8(a.status);
    });
    return ok;
}

void Pop3Client::disconnect() { closeRaw(true); }

bool Pop3Client::openRaw()
{
    CURL *c = curl_easy_init();
    if (!c) {
        error_ = tr("libcurl is not available");
        return false;
    }
    configure(c);
    curl_easy_setopt(c, CURLOPT_URL, base_.constData());
    // With CONNECT_ONLY, perform stops once logged in and leaves the socket for curl_easy_send and
    // curl_easy_recv.
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
    // Cleared so that curlFailed reports only this attempt.
    curlError_[0] = 0;
    lastServerError_.clear();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError_);
    // Only what the server says is kept, never what is sent (the password).
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, keepServerError);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &lastServerError_);
    // The debug callback is only called while verbose, which is switched off again after login so
    // later traffic never reaches it.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    curl_socket_t s = CURL_SOCKET_BAD;
    if (rc == CURLE_OK)
        curl_easy_getinfo(c, CURLINFO_ACTIVESOCKET, &s);
    if (rc != CURLE_OK || s == CURL_SOCKET_BAD) {
        curlFailed(rc != CURLE_OK ? rc : CURLE_COULDNT_CONNECT);
        curl_easy_cleanup(c);
        return false;
    }
    raw_ = c;
    socket_ = int(s);
    // Bytes from an earlier connection must never be read as answers on this one.
    reader_.clear();
    return true;
}

void Pop3Client::closeRaw(bool quit)
{
    if (!raw_)
        return;
    if (quit) {
        Pop3Answer bye;
        // QUIT's answer is waited for, but its outcome is ignored.
        command("QUIT", false, &bye);
    }
    curl_easy_cleanup(static_cast<CURL *>(raw_));
    raw_ = nullptr;
    socket_ = -1;
    reader_.clear();
}

bool Pop3Client::waitFor(short events)
{
    // The silence timer starts on each call, so with silenceMillis 30000 a wait gives up after
    // about 300 polls of 100 ms without a ready socket.
    QElapsedTimer silent;
    silent.start();
    while (!stopped()) {
        pollfd p{socket_, events, 0};
        const int rc = ::poll(&p, 1, 100); // short turns, so that a stop is seen
        if (rc > 0)
            return true;
        // An interrupted poll is retried; another poll error ends the wait with error_ left as it
        // was.
        if (rc < 0 && errno != EINTR)
            break;
        if (silent.elapsed() > receiveLimits().silenceMillis) {
            error_ = tr("The server did not answer.");
            gaveUp_ = true;
            return false;
        }
    }
    if (stopped())
        error_ = tr("Receiving was cancelled.");
    return false;
}

bool Pop3Client::sendRaw(const QByteArray &bytes)
{
    CURL *c = static_cast<CURL *>(raw_);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        size_t n = 0;
        const CURLcode rc = curl_easy_send(c, bytes.constData() + sent, size_t(bytes.size() - sent), &n);
        if (rc == CURLE_OK) {
            sent += qsizetype(n);
        } else if (rc == CURLE_AGAIN) {
            // Answers are read meanwhile, so that a server blocked on writing them goes on reading.
            if (!waitFor(POLLOUT | POLLIN))
                return false;
            // What has arrived is read without waiting, so a server that stops reading until its
            // answers are taken cannot stall both sides.
            pollfd p{socket_, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && !receiveRaw())
                return false;
        } else {
            error_ = QString::fromUtf8(curl_easy_strerror(rc));
            return false;
        }
    }
    return true;
}

bool Pop3Client::receiveRaw()
{
    CURL *c = static_cast<CURL *>(raw_);
    // One buffer per thread, reused across calls; it is left uninitialized because only the n
    // bytes received are used.
    static thread_local QByteArray chunk(kReceiveChunk, Qt::Uninitialized);
    for (;;) {
        size_t n = 0;
        const CURLcode rc = curl_easy_recv(c, chunk.data(), size_t(chunk.size()), &n);
        if (rc == CURLE_OK) {
            // A successful read of zero bytes means the server closed its end.
            if (n == 0) {
                error_ = tr("The server closed the connection.");
                return false;
            }
            reader_.feed(chunk.constData(), qsizetype(n));
            received_ += qint64(n);
            return true;
        }
        if (rc != CURLE_AGAIN) {
            error_ = QString::fromUtf8(curl_easy_strerror(rc));
            return false;
        }
        if (!waitFor(POLLIN))
            return false;
    }
}

bool Pop3Client::answer(bool multiLine, Pop3Answer *answer, qint64 expected)
{
    const ReceiveLimits &limits = receiveLimits();
    QElapsedTimer window;
    window.start();
    qint64 windowStart = received_;
    // Each pass asks the reader for a whole answer and receives more only when it has none.
    while (!reader_.next(multiLine, answer, qsizetype(qMin<qint64>(expected, kMaxReserve)))) {
        // pending counts bytes no line end has closed yet, so this catches a line that never ends.
        if (reader_.pending() > limits.maxLineBytes) {
            error_ = tr("The server sent a line longer than %1 KB without a line end.").arg(limits.maxLineBytes / 1024);
            gaveUp_ = true;
            return false;
        }
        if (window.elapsed() >= limits.slowWindowMillis) {
            // With minBytesPerSecond 1000 and slowWindowMillis 10000, at least 10000 bytes must
            // arrive in each window of 10 seconds.
            const qint64 wanted = qint64(limits.minBytesPerSecond) * limits.slowWindowMillis / 1000;
            if (received_ - windowStart < wanted) {
                error_ = tr("The server sent less than %1 bytes a second for %2 seconds.")
                             .arg(limits.minBytesPerSecond)
                             .arg(limits.slowWindowMillis / 1000);
                gaveUp_ = true;
                return false;
            }
            window.restart();
            windowStart = received_;
        }
        if (!receiveRaw())
            return false;
    }
    return true;
}

bool Pop3Client::command(const QByteArray &line, bool multiLine, Pop3Answer *answer)
{
    return sendRaw(line + "\r\n") && this->answer(multiLine, answer);
}

void Pop3Client::pipelineTop(const QList<int> &numbers, const TakeAnswer &take) { pipeline(false, numbers, take); }

void Pop3Client::pipelineRetrieve(const QList<int> &numbers, const TakeAnswer &take) { pipeline(true, numbers, take); }

// Sends the commands from *next on (all at once when pipelining, else the next one) and
// hands their answers over; false when the connection was lost on the way.
bool Pop3Client::runCommands(bool retrieve, const QList<int> &numbers, qsizetype *next, const TakeAnswer &take)
{
    // With pipelining, every remaining command is sent in one write; otherwise only the next one
    // is. "TOP n 0" asks for headers only.
    const qsizetype end = pipelined_ ? numbers.size() : *next + 1;
    QByteArray commands;
    for (qsizetype j = *next; j < end; ++j)
        commands += (retrieve ? "RETR " : "TOP ") + QByteArray::number(numbers[j]) + (retrieve ? "\r\n" : " 0\r\n");
    if (!sendRaw(commands))
        return false;
    // *next moves on only after take, so after a loss it points at the command that was cut.
    for (; *next < end; ++*next) {
        Pop3Answer a;
        if (!answer(true, &a, retrieve ? size(numbers[*next]) : 0))
            return false;
        // A header block without its empty line was cut short.
        if (a.ok && !retrieve && !isHeaderBlock(a.body)) {
            a.ok = false;
            a.status = tr("The server sent headers without their end.").toUtf8();
            a.body.clear();
        }
        // take gets the index into numbers, not the message number.
        take(int(*next), a);
    }
    return true;
}

void Pop3Client::pipeline(bool retrieve, const QList<int> &numbers, const TakeAnswer &take)
{
    qsizetype i = 0;
    auto fail = [&] {
        Pop3Answer failed;
        failed.status = error_.toUtf8();
        // Each failed index gets the current error_ as its status, so every index is handed to
        // take exactly once.
        take(int(i++), failed);
    };
    while (i < numbers.size()) {
        // Once the limits gave up on the server, or a reopen fails, every remaining command fails
        // at once rather than retrying.
        if (stopped() || gaveUp_ || (!raw_ && !openRaw())) {
            while (i < numbers.size())
                fail();
            return;
        }
        if (!runCommands(retrieve, numbers, &i, take)) {
            // The command the loss cut fails; the ones after it go again on a new connection.
            closeRaw(false);
            fail();
        }
    }
}

} // namespace qm
