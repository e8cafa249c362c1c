#pragma once
// Sending one mail over SMTP with libcurl, off the user-interface thread. The message is
// built with GMime (RFC 2047 headers, UTF-8 body, any number of attachments). Under the
// account's security choice STARTTLS is required (the default), TLS is used from the first
// byte, or (None) the session runs in clear; certificates are checked against the system's
// store (plus the file QUILLMATE_EXTRA_CA names, for tests); "host:port" reaches that port
// and port 465 means SMTP over TLS. AUTH LOGIN or PLAIN is used when the server asks for a login.
#include "mailconnection.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>

class QThread;

namespace qm {

// The mail window's fields as the user typed them.
struct OutgoingMail {
    QString to, from, cc, subject, content, attachment;
    QStringList more = {}; // the attachments after the first
    // Every attachment's path, the first one first (blank ones left out).
    QStringList attachments() const;
};

// What sending needs of the current account row (password from the secret store).
struct SmtpAccount {
    QString smtp, user, password;
    MailSecurity security = MailSecurity::StartTls;
};

// A To or CC text split at commas and semicolons outside double quotes, angle brackets and
// comments; pieces trimmed, empty ones dropped.
QStringList splitRecipients(const QString &to);
// The account's user text up to its first "@" (all of it when it holds none).
QString smtpLoginName(const QString &user);
// The bare address of "Name <address>" or of an address as written, as SMTP's MAIL FROM
// and RCPT TO name it.
QString mailboxAddress(const QString &text);
// What the user reads when the attachment names no file.
QString missingAttachmentText(const QString &path);
// The whole message as it goes over the wire (CRLF line ends). Throws qm::Error when the
// attachment names no file.
QByteArray buildMessage(const OutgoingMail &mail);

// Whether a login worked, in the server's words (or the library's, when no server answered).
struct LoginCheck {
    bool ok = false;
    QString words;
};
// Greets the account's SMTP server and logs in under its security choice, sending no mail
// (the login as sending tries it: the name before "@", then the whole user text).
LoginCheck checkSmtpLogin(const SmtpAccount &account);

class MailSender : public QObject {
    Q_OBJECT
public:
    static QString connectFailedText(); // "Connect server failed!"

    explicit MailSender(QObject *parent = nullptr);
    // A send under way is stopped and waited for.
    ~MailSender() override;

    // Starts sending on a worker thread; false (nothing started) while a send is under way.
    // The login is tried with smtpLoginName(user) first and, when the server refuses it,
    // once with the whole user text.
    bool send(const SmtpAccount &account, const OutgoingMail &mail);
    bool running() const;

Q_SIGNALS:
    // Connected and logged in; transmission of total bytes begins.
    void transmitting(qint64 total);
    // Bytes of the message handed to the server so far.
    void progress(qint64 done);
    // Every recipient took the mail.
    void succeeded();
    // The mail went to the recipients the server accepted; these it refused, each as
    // "address: the server's reply".
    void partlySent(const QStringList &refused);
    // connectFailedText(), with the library's or server's reason on a second line, when no
    // connection, greeting or welcome to EHLO/HELO came about; noEncryptionMessage() when
    // the server offers no STARTTLS and the choice requires it (no login was sent);
    // otherwise the server's reason (a refused login after both names, a refused sender or
    // recipient), or what broke (the connection, a certificate that is not trusted, an
    // attachment that cannot be read).
    void failed(const QString &message);

private:
    void work(const SmtpAccount &account, const OutgoingMail &mail);
    // The worker's progress, told to the window at a pace it can paint.
    void transmissionStarted(qint64 total);
    void transmitted(qint64 done);
    template <typename F> void post(F &&f);
    void threadFinished();

    QThread *thread_ = nullptr;
    std::atomic_bool stop_{false};
    std::atomic_bool progressPending_{false};
    qint64 total_ = 0; // the worker's: bytes of the message under way
    QElapsedTimer sinceProgress_; // the worker's
    QString failure_; // written by the worker, read when its thread has finished
    QStringList refused_; // likewise
};

} // namespace qm
