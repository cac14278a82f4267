#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace hc {

class Notifier;

// Holds the sign-in tokens. Reads come from memory; writes go through to the platform's
// credential store when there is one, so a token never lies on disk in the clear.
class SecretStore {
public:
    enum class ReadOutcome { Found, NotFound, Failed };
    struct ReadAnswer {
        ReadOutcome outcome = ReadOutcome::Failed;
        QString value;
    };

    SecretStore();
    virtual ~SecretStore();
    std::optional<QString> get(const QString& key) const;
    void set(const QString& key, const QString& value);
    void remove(const QString& key);
    // True when values survive a restart of the program.
    virtual bool persistent() const { return false; }
    // Reads the given keys from where the store keeps them; nothing to do for one kept in memory.
    virtual QCoro::Task<> load(QStringList keys, int timeoutMs = 5000);
    // Resolves once the stored values are in memory; at once for a store that loads nothing.
    QCoro::Task<> loaded();

    // One entry read or written on its own and answered, for a secret that is not kept in memory
    // (the draft key). Neither touches the values in memory nor whether the tokens are kept: a
    // missing, slow or refusing credential store answers Failed or false, and the caller decides.
    virtual QCoro::Task<ReadAnswer> fetchEntry(QString key, int timeoutMs = 5000);
    // True once the credential store confirms the write; no value removes the entry.
    virtual QCoro::Task<bool> storeEntry(QString key, std::optional<QString> value,
                                         int timeoutMs = 5000);

protected:
    virtual void writeThrough(const QString& key, const std::optional<QString>& value);
    void setLoaded(bool loaded);
    QHash<QString, QString> m_values;

private:
    bool m_loaded = true;
    std::unique_ptr<Notifier> m_loadedNotifier;
};

// Kept for this run only: tests, and platforms without a credential store.
class MemorySecretStore final : public SecretStore {};

// The platform's credential store. Its reads and writes are virtual so that tests can stand in
// for the platform.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service);
    ~KeychainSecretStore() override;
    // Reads the given keys once; afterwards the store works from memory. Gives up on the
    // credential store (values for this run only) when it is missing or does not answer in time;
    // an answer after that changes nothing. Until it ends, loaded() waits.
    QCoro::Task<> load(QStringList keys, int timeoutMs = 5000) override;
    bool persistent() const override { return m_available; }
    // Called once, the first time a write fails: from then on values last for this run only.
    void onPersistenceLost(std::function<void()> tell) { m_tellLost = std::move(tell); }

    QCoro::Task<ReadAnswer> fetchEntry(QString key, int timeoutMs = 5000) override;
    QCoro::Task<bool> storeEntry(QString key, std::optional<QString> value,
                                 int timeoutMs = 5000) override;

protected:
    virtual QCoro::Task<ReadAnswer> readEntry(QString key);
    // Calls `done` with whether the entry was written (or removed); never after the store died.
    virtual void writeEntry(const QString& key, const std::optional<QString>& value,
                            std::function<void(bool)> done);
    QObject* lifetime() const { return m_lifetime.get(); }

    void writeThrough(const QString& key, const std::optional<QString>& value) override;

private:
    QCoro::Task<> readAll(QStringList keys, int generation);
    void writeFailed();

    QString m_service;
    bool m_available = false;
    int m_loadGeneration = 0; // a load that gave up is left behind by moving this on
    std::unique_ptr<QObject> m_lifetime;
    std::function<void()> m_tellLost;
};

} // namespace hc
