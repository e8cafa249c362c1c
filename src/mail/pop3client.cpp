#include "pop3client.h"

#include <curl/curl.h>

namespace qm {

namespace {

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

} // namespace

Pop3Client::Pop3Client(const QString &server, const QString &user, const QString &password)
    : user_(user.toUtf8()), password_(password.toUtf8()), caBundle_(caBundleWithExtra())
{
    initCurl();
    base_ = mailUrl(parsePop3Server(server), "pop3", "pop3s");
    curl_ = curl_easy_init();
}

Pop3Client::~Pop3Client()
{
    disconnect();
    curl_easy_cleanup(static_cast<CURL *>(curl_));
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
        curl_easy_setopt(c, CURLOPT_USERNAME, user_.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password_.constData());
        setCheckedConnection(c, "pop3,pop3s", caBundle_);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic_bool *>(stop_));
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
        error_ = QString::fromUtf8(curl_easy_strerror(rc));
        out->clear();
        return false;
    }
    return true;
}

int Pop3Client::connect()
{
    QByteArray list;
    if (!perform(QString(), nullptr, &list)) // LIST
        return -1;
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
    return int(sizes_.size());
}

QStringList Pop3Client::uniqueIds()
{
    QByteArray answer;
    if (!perform(QString(), "UIDL", &answer))
        return {};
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

bool Pop3Client::top(int n, QByteArray *headers)
{
    const QByteArray command = "TOP " + QByteArray::number(n) + " 0";
    // The header block ends with an empty line; without it the answer was cut short.
    return perform(QString(), command.constData(), headers)
        && (headers->contains("\r\n\r\n") || headers->contains("\n\n"));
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
    // Cleaning the handle up sends QUIT on the open connection and closes it.
    if (curl_) {
        curl_easy_cleanup(static_cast<CURL *>(curl_));
        curl_ = curl_easy_init();
        configured_ = false;
    }
}

} // namespace qm
