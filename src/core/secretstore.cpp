#include "secretstore.h"
#include "error.h"
#include "logging.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace qm {

namespace {

const QString kService = QStringLiteral("Quillmate");
SecretStore *installed = nullptr;
SecretStore::Notice notice;
int limitMillis = 10000;

// An answered job is deleted once control is back in the event loop: it may still be on
// its way out of the signal that said it finished.
struct DeleteLater {
    void operator()(QObject *o) const { o->deleteLater(); }
};
template <typename J> using JobPtr = std::unique_ptr<J, DeleteLater>;

} // namespace

QString KeychainSecretStore::unavailableMessage()
{
    return QCoreApplication::translate("qm",
        "No password store is available: the password is kept until Quillmate closes.");
}

QString SecretStore::noAnswerMessage()
{
    return QCoreApplication::translate("qm", "The password store did not answer.");
}

void SecretStore::writeLater(const QString &key, const QString &secret, const Written &done)
{
    const bool lasting = write(key, secret);
    if (done)
        done(lasting);
}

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
        qCWarning(lcSecrets).noquote() << text;
}

KeychainSecretStore::KeychainSecretStore() : abandoned_(std::make_shared<int>(0)) { }

void KeychainSecretStore::setTimeLimit(int millis) { limitMillis = millis; }

int KeychainSecretStore::timeLimit() { return limitMillis; }

void KeychainSecretStore::fallBack() { available_ = false; }

void KeychainSecretStore::noAnswer() { throw Error(noAnswerMessage()); }

// Runs a job on the heap until it finishes or the time limit passes. User input waits
// meanwhile so nothing re-enters; past the limit the job is abandoned, and nothing of
// this frame is left for it to reach.
KeychainSecretStore::Outcome KeychainSecretStore::runJob(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    bool finished = false;
    QEventLoop loop; // after `finished`: it goes first, and its connections with it
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(limitMillis, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (finished)
        return Outcome::Answered;
    abandon(job);
    return Outcome::NoAnswer;
}

void KeychainSecretStore::abandon(QKeychain::Job *job)
{
    ++*abandoned_;
    QObject::connect(job, &QKeychain::Job::finished, job, [job, count = abandoned_] {
        --*count;
        job->deleteLater();
    });
}

QString KeychainSecretStore::read(const QString &key)
{
    if (!available_)
        return memory_.read(key);
    if (!stuck()) {
        JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(kService));
        job->setKey(key);
        if (runJob(job.get()) == Outcome::Answered) {
            const QKeychain::Error e = job->error();
            if (e == QKeychain::NoError)
                return job->textData();
            if (e != QKeychain::EntryNotFound)
                fallBack();
            return memory_.read(key);
        }
        job.release(); // abandoned: it deletes itself when it finishes
    }
    // A secret written while the store did not answer is known all the same.
    if (memory_.contains(key))
        return memory_.read(key);
    noAnswer();
}

bool KeychainSecretStore::write(const QString &key, const QString &secret)
{
    if (available_) {
        bool answered = false;
        if (!stuck()) {
            JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(kService));
            job->setKey(key);
            job->setTextData(secret);
            answered = runJob(job.get()) == Outcome::Answered;
            if (answered && job->error() == QKeychain::NoError) {
                memory_.remove(key);
                return true;
            }
            if (!answered)
                job.release();
        }
        if (!answered) {
            memory_.write(key, secret); // for the rest of the run
            noAnswer();
        }
        fallBack();
    }
    memory_.write(key, secret);
    if (!told_) {
        told_ = true;
        tell(unavailableMessage());
    }
    return false;
}

void KeychainSecretStore::remove(const QString &key)
{
    memory_.remove(key);
    if (!available_)
        return;
    if (stuck())
        noAnswer();
    JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(kService));
    job->setKey(key);
    if (runJob(job.get()) == Outcome::NoAnswer) {
        job.release();
        noAnswer();
    }
    const QKeychain::Error e = job->error();
    if (e != QKeychain::NoError && e != QKeychain::EntryNotFound)
        fallBack();
}

void KeychainSecretStore::writeLater(const QString &key, const QString &secret, const Written &done)
{
    if (!available_) {
        SecretStore::writeLater(key, secret, done); // into memory at once
        return;
    }
    if (stuck())
        return; // it would only queue behind the job still out; the caller keeps its copy
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setAutoDelete(false);
    job->setKey(key);
    job->setTextData(secret);
    struct State {
        bool finished = false, late = false;
    };
    auto state = std::make_shared<State>();
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done, state, count = abandoned_] {
        state->finished = true;
        if (state->late)
            --*count;
        if (job->error() == QKeychain::NoError && done)
            done(true);
        job->deleteLater();
    });
    QTimer::singleShot(limitMillis, job, [state, count = abandoned_] {
        if (state->finished)
            return;
        state->late = true;
        ++*count;
        tell(noAnswerMessage());
    });
    job->start();
}

} // namespace qm
