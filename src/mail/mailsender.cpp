#include "mailsender.h"
#include "error.h"
#include "mailconnection.h"
#include "outgoingmessage.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QThread>
#include <cctype>
#include <cstring>
#include <curl/curl.h>
#include <functional>
#include <memory>

namespace qm {

QString MailSender::connectFailedText() { return tr("Connect server failed!"); }

namespace {

constexpr qint64 kProgressMillis = 30; // the window is told no more often than this

// One SMTP conversation with libcurl, from the greeting to the closing ".".
struct SmtpSession {
    OutgoingMessage *message = nullptr;
    qint64 offset = 0;
    QString readError; // the attachment could not be read to the end
    const std::atomic_bool *stop = nullptr;
    std::function<void(qint64)> started, advanced;

    // What the server said, as far as the outcome needs it.
    bool greeted = false, established = false;
    QByteArray lastCommand, reply, lastReply;
    QByteArray recipient; // of the RCPT TO under way
    QStringList refused; // "address: reply" for each recipient the server refused
    int lastCode = 0;
    char error[CURL_ERROR_SIZE] = {};

    void serverLine(QByteArray line)
    {
        line = line.trimmed();
        if (line.size() < 3)
            return;
        const int code = line.left(3).toInt();
        const QByteArray text = line.mid(4).trimmed();
        reply += reply.isEmpty() ? line.left(3) + ' ' + text : ' ' + text;
        if (line.size() > 3 && line.at(3) == '-')
            return; // more lines of the same reply follow
        if (lastCommand == "QUIT") {
            reply.clear();
            return; // curl's goodbye after a failure: the failure's reason stands
        }
        lastReply = reply;
        lastCode = code;
        reply.clear();
        if (lastCommand == "RCPT" && code >= 400)
            refused << QString::fromUtf8(recipient + ": " + lastReply);
        if (!greeted)
            greeted = code == 220;
        else if ((lastCommand == "EHLO" || lastCommand == "HELO") && code == 250)
            established = true;
    }
};

int debugSeen(CURL *, curl_infotype type, char *data, size_t size, void *target)
{
    auto *s = static_cast<SmtpSession *>(target);
    if (type == CURLINFO_HEADER_IN) {
        for (const QByteArray &line : QByteArray(data, qsizetype(size)).split('\n'))
            s->serverLine(line);
    } else if (type == CURLINFO_HEADER_OUT) {
        // Only the command's verb is kept: the lines after AUTH carry the credentials.
        const QByteArray sent(data, qsizetype(qMin<size_t>(size, 8)));
        s->lastCommand = sent.split(' ').first().trimmed().toUpper();
        if (s->lastCommand == "RCPT") {
            const QByteArray line(data, qsizetype(qMin<size_t>(size, 1024)));
            const qsizetype open = line.indexOf('<'), close = line.lastIndexOf('>');
            s->recipient = open >= 0 && close > open ? line.mid(open + 1, close - open - 1) : line.trimmed();
        }
    }
    return 0;
}

size_t readMessage(char *buffer, size_t size, size_t count, void *target)
{
    auto *s = static_cast<SmtpSession *>(target);
    if (s->stop && s->stop->load())
        return CURL_READFUNC_ABORT;
    if (s->offset == 0 && s->started)
        s->started(s->message->size());
    try {
        const qint64 n = s->message->read(buffer, qint64(size * count));
        s->offset += n;
        if (s->advanced)
            s->advanced(s->offset);
        return size_t(n);
    } catch (const Error &e) {
        s->readError = e.message();
        return CURL_READFUNC_ABORT;
    }
}

int stopped(void *target, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *s = static_cast<SmtpSession *>(target);
    return s->stop && s->stop->load() ? 1 : 0;
}

// The name this machine greets with; never looked up.
QByteArray greetingName()
{
    const QByteArray name = QSysInfo::machineHostName().toLatin1();
    for (const char c : name)
        if (!(std::isalnum(uchar(c)) || c == '-' || c == '.'))
            return "localhost";
    return name.isEmpty() ? QByteArray("localhost") : name;
}

// Why no conversation came about: what the server said, else libcurl's words.
QString connectReason(const SmtpSession &s, CURLcode rc)
{
    if (!s.lastReply.isEmpty())
        return QString::fromUtf8(s.lastReply);
    return QString::fromUtf8(*s.error ? s.error : curl_easy_strerror(rc));
}

struct Attempt {
    CURLcode rc = CURLE_OK;
    QString message; // empty on success
};

// What an attempt's end means for the user: empty on success, else why, in the words of
// whoever refused (the attachment, the choice, the server, libcurl).
Attempt judged(CURLcode rc, const SmtpSession &s, qsizetype recipients, const SmtpAccount &account)
{
    Attempt a{rc, {}};
    if (rc == CURLE_OK)
        ;
    else if (!s.readError.isEmpty())
        a.message = s.readError;
    else if (rc == CURLE_USE_SSL_FAILED)
        a.message = noEncryptionMessage(account.smtp);
    else if (!s.established)
        a.message = MailSender::connectFailedText() + QLatin1Char('\n') + connectReason(s, rc);
    else if (!s.refused.isEmpty() && s.refused.size() == recipients)
        a.message = QCoreApplication::translate("qm::MailSender", "No recipient was accepted:\n%1")
                        .arg(s.refused.join(QLatin1Char('\n')));
    else if (s.lastCode >= 400)
        a.message = QString::fromUtf8(s.lastReply);
    else
        a.message = QString::fromUtf8(*s.error ? s.error : curl_easy_strerror(rc));
    return a;
}

// Who the mail goes to and from, and where.
struct Envelope {
    QList<QByteArray> recipients; // bare addresses
    QByteArray from; // <address>
    QByteArray url, caBundle;
};

Attempt sendOnce(const Envelope &envelope, const QString &login, const SmtpAccount &account, SmtpSession &s)
{
    const QList<QByteArray> &recipients = envelope.recipients;
    CURL *c = curl_easy_init();
    if (!c)
        return {CURLE_FAILED_INIT, QCoreApplication::translate("qm", "libcurl is not available")};
    curl_easy_setopt(c, CURLOPT_URL, envelope.url.constData());
    setCheckedConnection(c, "smtp,smtps", envelope.caBundle, account.security);
    const QByteArray user = login.toUtf8(), pass = account.password.toUtf8();
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, pass.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, envelope.from.constData());
    curl_slist *rcpt = nullptr;
    for (const QByteArray &r : recipients)
        rcpt = curl_slist_append(rcpt, r.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    // A refused recipient does not stop the mail to the others; the user hears of it.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(s.message->size()));
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &s);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, stopped);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &s);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, debugSeen);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &s);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, s.error);
    // Judged before QUIT, whose answer is not the reason.
    const Attempt a = judged(curl_easy_perform(c), s, recipients.size(), account);
    curl_easy_cleanup(c); // QUIT and close
    curl_slist_free_all(rcpt);
    return a;
}

} // namespace

MailSender::MailSender(QObject *parent) : QObject(parent) { }

MailSender::~MailSender()
{
    stop_ = true;
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

bool MailSender::running() const { return thread_ != nullptr; }

template <typename F> void MailSender::post(F &&f)
{
    QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
}

bool MailSender::send(const SmtpAccount &account, const OutgoingMail &mail)
{
    if (running())
        return false;
    stop_ = false;
    progressPending_ = false;
    failure_.clear();
    refused_.clear();
    thread_ = QThread::create([this, account, mail] { work(account, mail); });
    connect(thread_, &QThread::finished, this, &MailSender::threadFinished);
    thread_->start();
    return true;
}

// The sender's steps: the envelope from the typed fields, then attempts (each a whole
// SMTP conversation, sendOnce) until one is decided, with progress told at a pace the
// window can paint; the outcome is read when the thread has finished.
namespace {

Envelope envelopeOf(const SmtpAccount &account, const OutgoingMail &mail)
{
    Envelope e;
    for (const QString &to : splitRecipients(mail.to) + splitRecipients(mail.cc))
        e.recipients << mailboxAddress(to).toUtf8();
    e.from = '<' + mailboxAddress(mail.from).toUtf8() + '>';
    e.url = mailUrl(securedEndpoint(account.smtp, account.security, 25, 465), "smtp", "smtps") + greetingName();
    e.caBundle = caBundleWithExtra();
    return e;
}

} // namespace

LoginCheck checkSmtpLogin(const SmtpAccount &account)
{
    initCurl();
    const QByteArray url
        = mailUrl(securedEndpoint(account.smtp, account.security, 25, 465), "smtp", "smtps") + greetingName();
    const QByteArray caBundle = caBundleWithExtra();
    QString login = smtpLoginName(account.user);
    for (;;) {
        SmtpSession s;
        CURL *c = curl_easy_init();
        if (!c)
            return {false, QCoreApplication::translate("qm", "libcurl is not available")};
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        setCheckedConnection(c, "smtp,smtps", caBundle, account.security);
        const QByteArray user = login.toUtf8(), pass = account.password.toUtf8();
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, pass.constData());
        // Greeting, EHLO, STARTTLS and the login only: no mail goes.
        curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, debugSeen);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &s);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, s.error);
        const CURLcode rc = curl_easy_perform(c);
        const Attempt a = judged(rc, s, 0, account);
        curl_easy_cleanup(c);
        if (rc == CURLE_LOGIN_DENIED && login != account.user) {
            login = account.user; // as sending tries it
            continue;
        }
        if (rc == CURLE_OK)
            return {true, QString::fromUtf8(s.lastReply)};
        return {false, a.message};
    }
}

void MailSender::transmissionStarted(qint64 total)
{
    total_ = total;
    sinceProgress_.start();
    post([this, total] { Q_EMIT transmitting(total); });
}

void MailSender::transmitted(qint64 done)
{
    // The window hears of progress at a pace it can paint, and always of the end.
    const bool end = done == total_;
    if (!end && (sinceProgress_.elapsed() < kProgressMillis || progressPending_.exchange(true)))
        return;
    sinceProgress_.restart();
    progressPending_ = true;
    post([this, done] {
        progressPending_ = false;
        Q_EMIT progress(done);
    });
}

void MailSender::work(const SmtpAccount &account, const OutgoingMail &mail)
{
    initCurl();
    const Envelope envelope = envelopeOf(account, mail);
    QString login = smtpLoginName(account.user);
    for (;;) {
        // Every attempt sends the whole message from its start.
        std::unique_ptr<OutgoingMessage> message;
        try {
            message = std::make_unique<OutgoingMessage>(mail);
        } catch (const Error &e) {
            failure_ = e.message();
            return;
        }
        SmtpSession s;
        s.message = message.get();
        s.stop = &stop_;
        s.started = [this](qint64 total) { transmissionStarted(total); };
        s.advanced = [this](qint64 done) { transmitted(done); };
        const Attempt a = sendOnce(envelope, login, account, s);
        if (stop_)
            return;
        // Most servers of today want the whole address as the login: tried once more.
        if (a.rc == CURLE_LOGIN_DENIED && login != account.user) {
            login = account.user;
            continue;
        }
        failure_ = a.message;
        if (failure_.isEmpty())
            refused_ = s.refused;
        return;
    }
}

void MailSender::threadFinished()
{
    if (!thread_)
        return;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    const QString failure = failure_;
    const QStringList refused = refused_;
    failure_.clear();
    refused_.clear();
    if (!failure.isEmpty())
        Q_EMIT failed(failure);
    else if (!refused.isEmpty())
        Q_EMIT partlySent(refused);
    else
        Q_EMIT succeeded();
}

} // namespace qm
