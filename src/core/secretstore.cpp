#include "secretstore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace qm {

namespace {

const QString kService = QStringLiteral("Quillmate");
SecretStore *installed = nullptr;
SecretStore::Notice notice;

// Runs a keychain job to its end. The desktop store answers within milliseconds, also
// with an error when none runs; user input waits meanwhile so nothing re-enters.
QKeychain::Error runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

} // namespace

const QString KeychainSecretStore::kUnavailableMessage
    = QStringLiteral("No password store is available: the password is kept until Quillmate closes.");

SecretStore &SecretStore::instance()
{
    static KeychainSecretStore desktop;
    return installed ? *installed : desktop;
}

void SecretStore::install(SecretStore *store) { installed = store; }

void SecretStore::setNotice(Notice n) { notice = std::move(n); }

void SecretStore::tell(const QString &text)
{
    if (notice)
        notice(text);
    else
        qWarning("%s", qPrintable(text));
}

void KeychainSecretStore::fallBack() { available_ = false; }

QString KeychainSecretStore::read(const QString &key)
{
    if (available_) {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(key);
        const QKeychain::Error e = runJob(job);
        if (e == QKeychain::NoError)
            return job.textData();
        if (e == QKeychain::EntryNotFound)
            return memory_.read(key);
        fallBack();
    }
    return memory_.read(key);
}

bool KeychainSecretStore::write(const QString &key, const QString &secret)
{
    if (available_) {
        QKeychain::WritePasswordJob job(kService);
        job.setKey(key);
        job.setTextData(secret);
        if (runJob(job) == QKeychain::NoError) {
            memory_.remove(key);
            return true;
        }
        fallBack();
    }
    memory_.write(key, secret);
    if (!told_) {
        told_ = true;
        tell(kUnavailableMessage);
    }
    return false;
}

void KeychainSecretStore::remove(const QString &key)
{
    memory_.remove(key);
    if (!available_)
        return;
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(key);
    const QKeychain::Error e = runJob(job);
    if (e != QKeychain::NoError && e != QKeychain::EntryNotFound)
        fallBack();
}

} // namespace qm
