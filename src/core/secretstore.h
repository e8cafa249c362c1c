#pragma once
// Where account passwords are kept: the desktop's secret store, never the database.
// Tests install their own store; without a desktop store the passwords live in memory
// for the run and the user is told so once, through the notice the window side sets.
#include <QHash>
#include <QString>
#include <functional>

namespace qm {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret kept under key, or an empty text when there is none.
    virtual QString read(const QString &key) = 0;
    // Keeps the secret; false when it could only be kept in memory until the program ends.
    virtual bool write(const QString &key, const QString &secret) = 0;
    virtual void remove(const QString &key) = 0;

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
// be reached, secrets are kept in memory from then on and the user is told once.
class KeychainSecretStore : public SecretStore {
public:
    QString read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    void remove(const QString &key) override;
    bool available() const { return available_; }

    static const QString kUnavailableMessage;

private:
    void fallBack();
    bool available_ = true;
    bool told_ = false;
    MemorySecretStore memory_;
};

} // namespace qm
