#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace hc {

// Holds the sign-in tokens. Reads come from memory; writes go through to the platform's
// credential store when there is one, so a token never lies on disk in the clear.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    std::optional<QString> get(const QString& key) const;
    void set(const QString& key, const QString& value);
    void remove(const QString& key);
    // True when values survive a restart of the program.
    virtual bool persistent() const { return false; }

protected:
    virtual void writeThrough(const QString& key, const std::optional<QString>& value);
    QHash<QString, QString> m_values;
};

// Kept for this run only: tests, and platforms without a credential store.
class MemorySecretStore final : public SecretStore {};

class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service);
    // Reads the given keys once; afterwards the store works from memory. Gives up on the
    // credential store (values for this run only) when it is missing or does not answer in time.
    QCoro::Task<> load(QStringList keys, int timeoutMs = 5000);
    bool persistent() const override { return m_available; }

protected:
    void writeThrough(const QString& key, const std::optional<QString>& value) override;

private:
    QCoro::Task<> readAll(QStringList keys);

    QString m_service;
    bool m_available = false;
};

} // namespace hc
