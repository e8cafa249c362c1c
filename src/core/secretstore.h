#pragma once
// Where account passwords are kept: the desktop's secret store, never the database.
// Tests install their own store; without a desktop store the passwords live in memory
// for the run and the user is told so once, through the notice the window side sets.
// A desktop store that does not answer (a prompt it cannot show) is given a time limit
// per job: past it the job is abandoned and the caller hears noAnswerMessage().
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace QKeychain {
class Job;
}

namespace qm {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret kept under key, or an empty text when there is none. Throws qm::Error
    // (noAnswerMessage()) when the store does not answer in time.
    virtual QString read(const QString &key) = 0;
    // Keeps the secret; false when it could only be kept in memory until the program ends.
    // Throws as read() does; the secret is then kept in memory for the run.
    virtual bool write(const QString &key, const QString &secret) = 0;
    // Throws as read() does.
    virtual void remove(const QString &key) = 0;
    // Keeps the secret without waiting for the store: done(lasting) is called on this
    // thread once the store has taken it (lasting as write() returns); never when it
    // fails or does not answer. This one calls write() at once.
    using Written = std::function<void(bool lasting)>;
    virtual void writeLater(const QString &key, const QString &secret, const Written &done);

    // "The password store did not answer."
    static QString noAnswerMessage();

    // The store in use: the desktop's unless a test installed another.
    static SecretStore &instance();
    // Replaces the store in use (nullptr restores the desktop's). Not owned.
    static void install(SecretStore *store);

    // How a store tells the user something (the desktop's store being out of reach): the
    // window side sets its message box here. Until then the text goes to the log.
    using Notice = std::function<void(const QString &text)>;
    static void setNotice(Notice notice);
    static void tell(const QString &text);
};

// Secrets in memory. `lasting` says what write() reports: a test stands it in for a
// desktop store with true; the fallback of the desktop store is not lasting.
class MemorySecretStore : public SecretStore {
public:
    explicit MemorySecretStore(bool lasting = false) : lasting_(lasting) { }
    QString read(const QString &key) override { return secrets_.value(key); }
    bool write(const QString &key, const QString &secret) override
    {
        secrets_.insert(key, secret);
        return lasting_;
    }
    void remove(const QString &key) override { secrets_.remove(key); }
    bool contains(const QString &key) const { return secrets_.contains(key); }

private:
    bool lasting_;
    QHash<QString, QString> secrets_;
};

// The desktop's secret store through QtKeychain (service "Quillmate"). When it cannot
// be reached, secrets are kept in memory from then on and the user is told once. A job
// that outlives the time limit is abandoned: it stays on the heap until it finishes and
// is deleted then; while one is still out, the store is taken as not answering and no
// further job is started (it would only queue behind the first).
class KeychainSecretStore : public SecretStore {
public:
    KeychainSecretStore();
    QString read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    void remove(const QString &key) override;
    void writeLater(const QString &key, const QString &secret, const Written &done) override;
    bool available() const { return available_; }
    // Jobs abandoned at the time limit that have not finished yet.
    int abandonedJobs() const { return *abandoned_; }

    // The time limit of every job, 10 s; tests make it short.
    static void setTimeLimit(int millis);
    static int timeLimit();

    static QString unavailableMessage();

private:
    enum class Outcome { Answered, NoAnswer };
    Outcome runJob(QKeychain::Job *job);
    void abandon(QKeychain::Job *job);
    bool stuck() const { return *abandoned_ > 0; }
    [[noreturn]] void noAnswer();
    void fallBack();
    bool available_ = true;
    bool told_ = false;
    std::shared_ptr<int> abandoned_; // shared with the abandoned jobs, which may outlive this store
    MemorySecretStore memory_;
};

} // namespace qm
