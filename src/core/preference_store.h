#pragma once

#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace hc {

class SecretStore;

// The persistent text store of the workstation. Operations never fail: an unreadable store reads
// as empty and a failed write is dropped. The two token keys live in the SecretStore instead.
class PreferenceStore {
public:
    PreferenceStore(std::unique_ptr<QSettings> settings, SecretStore& secrets);
    ~PreferenceStore();

    // The user's store under the application identifier.
    static std::unique_ptr<QSettings> openUserSettings();
    // A store in one file, for tests and tools.
    static std::unique_ptr<QSettings> openFile(const QString& path);

    std::optional<QString> get(const QString& key) const;
    void set(const QString& key, const QString& text);
    void remove(const QString& key);
    std::optional<QJsonValue> getJson(const QString& key) const;
    void setJson(const QString& key, const QJsonValue& value);

    SecretStore& secrets() { return m_secrets; }

private:
    static bool isSecret(const QString& key);

    std::unique_ptr<QSettings> m_settings;
    SecretStore& m_secrets;
};

} // namespace hc
