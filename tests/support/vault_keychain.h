#pragma once

#include "core/secret_store.h"

#include <QHash>
#include <QString>

namespace hc::test {

// The platform's credential store, kept in a vault that outlives one run of the program; each way
// it can let the program down is a mode.
class VaultKeychain final : public KeychainSecretStore {
public:
    enum class Mode { Works, ReadFails, ReadTooSlow, WriteRefused };

    explicit VaultKeychain(QHash<QString, QString>& vault, Mode mode = Mode::Works);
    void setMode(Mode mode) { m_mode = mode; }

protected:
    QCoro::Task<ReadAnswer> readEntry(QString key) override;
    void writeEntry(const QString& key, const std::optional<QString>& value,
                    std::function<void(bool)> done) override;

private:
    QHash<QString, QString>& m_vault;
    Mode m_mode;
};

} // namespace hc::test
