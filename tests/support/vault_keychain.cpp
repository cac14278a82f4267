#include "support/vault_keychain.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

namespace hc::test {

VaultKeychain::VaultKeychain(QHash<QString, QString>& vault, Mode mode)
    : KeychainSecretStore(QStringLiteral("test")), m_vault(vault), m_mode(mode) {}

QCoro::Task<KeychainSecretStore::ReadAnswer> VaultKeychain::readEntry(QString key) {
    const QPointer<QObject> alive(lifetime());
    if (m_mode == Mode::ReadTooSlow)
        co_await QCoro::sleepFor(std::chrono::milliseconds(400));
    if (!alive || m_mode == Mode::ReadFails)
        co_return ReadAnswer{};
    const auto found = m_vault.constFind(key);
    if (found == m_vault.constEnd())
        co_return ReadAnswer{ReadOutcome::NotFound, {}};
    co_return ReadAnswer{ReadOutcome::Found, *found};
}

void VaultKeychain::writeEntry(const QString& key, const std::optional<QString>& value,
                               std::function<void(bool)> done) {
    if (m_mode == Mode::WriteRefused)
        return done(false);
    if (value)
        m_vault.insert(key, *value);
    else
        m_vault.remove(key);
    done(true);
}

} // namespace hc::test
