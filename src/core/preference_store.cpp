#include "core/preference_store.h"

#include "core/app_identity.h"
#include "core/secret_store.h"
#include "core/storage_keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

namespace hc {

PreferenceStore::PreferenceStore(std::unique_ptr<QSettings> settings, SecretStore& secrets)
    : m_settings(std::move(settings)), m_secrets(secrets) {}

PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<QSettings> PreferenceStore::openUserSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString(appIdentifier), QString(appIdentifier));
}

std::unique_ptr<QSettings> PreferenceStore::openFile(const QString& path) {
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

bool PreferenceStore::isSecret(const QString& key) {
    return key == storageKeys::token || key == storageKeys::refreshToken;
}

std::optional<QString> PreferenceStore::get(const QString& key) const {
    if (isSecret(key))
        return m_secrets.get(key);
    if (m_settings->status() != QSettings::NoError)
        return std::nullopt;
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void PreferenceStore::set(const QString& key, const QString& text) {
    if (isSecret(key)) {
        m_secrets.set(key, text);
        return;
    }
    m_settings->setValue(key, text);
    m_settings->sync();
}

void PreferenceStore::remove(const QString& key) {
    if (isSecret(key)) {
        m_secrets.remove(key);
        return;
    }
    m_settings->remove(key);
    m_settings->sync();
}

std::optional<QJsonValue> PreferenceStore::getJson(const QString& key) const {
    const auto text = get(key);
    if (!text || text->isEmpty())
        return std::nullopt;
    // Wrapped so that scalars parse as well as objects and arrays.
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(QByteArray("[") + text->toUtf8() + ']', &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

void PreferenceStore::setJson(const QString& key, const QJsonValue& value) {
    const auto doc = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    set(key, QString::fromUtf8(doc.mid(1, doc.size() - 2)));
}

} // namespace hc
