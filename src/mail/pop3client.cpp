#include "pop3client.h"

#include <QElapsedTimer>
#include <curl/curl.h>
#include <poll.h>

namespace qm {

namespace {

constexpr int kSilenceMillis = 30000; // a server silent this long has gone
constexpr qsizetype kReceiveChunk = 256 * 1024;

size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

int progress(void *stopFlag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *stop = static_cast<const std::atomic_bool *>(stopFlag);
    return stop && stop->load() ? 1 : 0;
}

// "PIPELINING" among the capabilities a CAPA answer lists, one to a line.
bool announcesPipelining(const QByteArray &capabilities)
{
    for (const QByteArray &line : capabilities.split('\n'))
        if (line.trimmed().split(' ').value(0).toUpper() == "PIPELINING")
            return true;
    return false;
}

QStringList readUniqueIds(const QByteArray &answer)
{
    QStringList ids;
    for (const QByteArray &line : answer.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() < 2)
            continue;
        const int n = words[0].toInt();
        if (n < 1)
            continue;
        while (ids.size() < n)
            ids << QString();
        ids[n - 1] = QString::fromLatin1(words[1]);
    }
    return ids;
}

} // namespace

Pop3Client::Pop3Client(const QString &server, const QString &user, const QString &password)
    : server_(server), user_(user.toUtf8()), password_(password.toUtf8()), caBundle_(caBundleWithExtra())
{
    initCurl();
    setSecurity(MailSecurity::StartTls);
    curl_ = curl_easy_init();
}

void Pop3Client::setSecurity(MailSecurity security)
{
    security_ = security;
    base_ = mailUrl(securedEndpoint(server_, security, 110, 995), "pop3", "pop3s");
    configured_ = false;
}

Pop3Client::~Pop3Client()
{
    disconnect();
    curl_easy_cleanup(static_cast<CURL *>(curl_));
}

void Pop3Client::configure(void *curl)
{
    CURL *c = static_cast<CURL *>(curl);
    curl_easy_setopt(c, CURLOPT_USERNAME, user_.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password_.constData());
    setCheckedConnection(c, "pop3,pop3s", caBundle_, security_);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic_bool *>(stop_));
}

bool Pop3Client::perform(const QString &path, const char *customRequest, QByteArray *out, qint64 expected)
{
    CURL *c = static_cast<CURL *>(curl_);
    if (!c) {
        error_ = QStringLiteral("libcurl is not available");
        return false;
    }
    // The options that hold for the whole session are set once per handle: a command
    // changes only its own.
    if (!configured_) {
        configure(c);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
        configured_ = true;
    }
    const QByteArray url = base_ + path.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, customRequest);
    out->clear();
    if (expected > 0)
        out->reserve(expected + 64); // grown once, not copied along the transfer
    curl_easy_setopt(c, CURLOPT_WRITEDATA, out);
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        curlFailed(rc);
        out->clear();
        return false;
    }
    return true;
}

void Pop3Client::curlFailed(int code)
{
    const auto rc = CURLcode(code);
    errorKind_ = rc == CURLE_USE_SSL_FAILED ? ErrorKind::NoEncryption : ErrorKind::Other;
    error_ = errorKind_ == ErrorKind::NoEncryption ? noEncryptionMessage(server_)
                                                   : QString::fromUtf8(curl_easy_strerror(rc));
}

void Pop3Client::readSizes(const QByteArray &list)
{
    sizes_.clear();
    for (const QByteArray &line : list.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        const int n = words.value(0).toInt();
        if (n < 1)
            continue;
        while (sizes_.size() < n)
            sizes_ << 0;
        sizes_[n - 1] = words.value(1).toLongLong();
    }
}

int Pop3Client::connect()
{
    closeRaw(false);
    pipelined_ = false;
    // libcurl greets, upgrades with STLS and logs in; what follows is ours to say.
    if (!openRaw())
        return -1;
    Pop3Answer capa, list;
    if (command("CAPA", true, &capa) && capa.ok && announcesPipelining(capa.body)) {
        if (!command("LIST", true, &list) || !list.ok) {
            if (error_.isEmpty())
                error_ = QString::fromUtf8(list.status);
            closeRaw(false);
            return -1;
        }
        pipelined_ = true;
        readSizes(list.body);
        return int(sizes_.size());
    }
    // One command at a time from here, each through libcurl.
    closeRaw(true);
    QByteArray answer;
    if (!perform(QString(), nullptr, &answer)) // LIST
        return -1;
    readSizes(answer);
    return int(sizes_.size());
}

QStringList Pop3Client::uniqueIds()
{
    if (pipelined_) {
        Pop3Answer a;
        if (!raw_ && !openRaw())
            return {};
        if (!command("UIDL", true, &a)) {
            closeRaw(false);
            return {};
        }
        return a.ok ? readUniqueIds(a.body) : QStringList();
    }
    QByteArray answer;
    if (!perform(QString(), "UIDL", &answer))
        return {};
    return readUniqueIds(answer);
}

bool Pop3Client::isHeaderBlock(const QByteArray &headers)
{
    return headers.contains("\r\n\r\n") || headers.contains("\n\n");
}

bool Pop3Client::top(int n, QByteArray *headers)
{
    const QByteArray command = "TOP " + QByteArray::number(n) + " 0";
    // The header block ends with an empty line; without it the answer was cut short.
    return perform(QString(), command.constData(), headers) && isHeaderBlock(*headers);
}

bool Pop3Client::retrieve(int n, QByteArray *message)
{
    if (!perform(QString::number(n), nullptr, message, sizes_.value(n - 1)))
        return false;
    // A connection closed before the closing "." ends the transfer as if it were whole;
    // the size the server announced tells a message cut short.
    if (message->size() < sizes_.value(n - 1)) {
        error_ = QStringLiteral("The message ended before its announced size.");
        message->clear();
        return false;
    }
    return true;
}

void Pop3Client::disconnect()
{
    closeRaw(true);
    // Cleaning the handle up sends QUIT on the open connection and closes it.
    if (curl_) {
        curl_easy_cleanup(static_cast<CURL *>(curl_));
        curl_ = curl_easy_init();
        configured_ = false;
    }
}

bool Pop3Client::openRaw()
{
    CURL *c = curl_easy_init();
    if (!c) {
        error_ = QStringLiteral("libcurl is not available");
        return false;
    }
    configure(c);
    curl_easy_setopt(c, CURLOPT_URL, base_.constData());
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode rc = curl_easy_perform(c);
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
    reader_.clear();
    return true;
}

void Pop3Client::closeRaw(bool quit)
{
    if (!raw_)
        return;
    if (quit) {
        Pop3Answer bye;
        command("QUIT", false, &bye);
    }
    curl_easy_cleanup(static_cast<CURL *>(raw_));
    raw_ = nullptr;
    socket_ = -1;
    reader_.clear();
}

bool Pop3Client::waitFor(short events)
{
    QElapsedTimer silent;
    silent.start();
    while (!stopped()) {
        pollfd p{socket_, events, 0};
        const int rc = ::poll(&p, 1, 100); // short turns, so that a stop is seen
        if (rc > 0)
            return true;
        if (rc < 0 && errno != EINTR)
            break;
        if (silent.elapsed() > kSilenceMillis) {
            error_ = QStringLiteral("The server did not answer.");
            return false;
        }
    }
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
    static thread_local QByteArray chunk(kReceiveChunk, Qt::Uninitialized);
    for (;;) {
        size_t n = 0;
        const CURLcode rc = curl_easy_recv(c, chunk.data(), size_t(chunk.size()), &n);
        if (rc == CURLE_OK) {
            if (n == 0) {
                error_ = QStringLiteral("The server closed the connection.");
                return false;
            }
            reader_.feed(chunk.constData(), qsizetype(n));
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
    while (!reader_.next(multiLine, answer, expected))
        if (!receiveRaw())
            return false;
    return true;
}

bool Pop3Client::command(const QByteArray &line, bool multiLine, Pop3Answer *answer)
{
    return sendRaw(line + "\r\n") && this->answer(multiLine, answer);
}

void Pop3Client::pipelineTop(const QList<int> &numbers, const TakeAnswer &take) { pipeline(false, numbers, take); }

void Pop3Client::pipelineRetrieve(const QList<int> &numbers, const TakeAnswer &take) { pipeline(true, numbers, take); }

void Pop3Client::pipeline(bool retrieve, const QList<int> &numbers, const TakeAnswer &take)
{
    qsizetype i = 0;
    auto fail = [&] {
        Pop3Answer failed;
        failed.status = error_.toUtf8();
        take(int(i++), failed);
    };
    while (i < numbers.size()) {
        if (stopped() || (!raw_ && !openRaw())) {
            while (i < numbers.size())
                fail();
            return;
        }
        QByteArray commands;
        for (qsizetype j = i; j < numbers.size(); ++j)
            commands += (retrieve ? "RETR " : "TOP ") + QByteArray::number(numbers[j]) + (retrieve ? "\r\n" : " 0\r\n");
        bool lost = !sendRaw(commands);
        for (; !lost && i < numbers.size(); ++i) {
            const qint64 expected = retrieve ? size(numbers[i]) : 0;
            Pop3Answer a;
            if (!answer(true, &a, expected)) {
                lost = true;
                break;
            }
            // A header block without its empty line, or a message shorter than announced,
            // was cut short.
            if (a.ok && (retrieve ? a.body.size() < expected : !isHeaderBlock(a.body))) {
                a.ok = false;
                a.body.clear();
            }
            take(int(i), a);
        }
        if (lost) {
            // The command the loss cut fails; the ones after it go again on a new connection.
            closeRaw(false);
            fail();
        }
    }
}

} // namespace qm
