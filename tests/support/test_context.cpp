#include "support/test_context.h"

#include "core/secret_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace hc::test {

BuildSettings TestContext::defaultSettings() {
    return BuildSettings::resolve(QStringLiteral("production"),
                                  QStringLiteral("https://api.service.test"), QString(),
                                  QStringLiteral("false"));
}

TestContext::TestContext(BuildSettings settings) {
    auto transport = std::make_unique<FakeTransport>();
    m_transport = transport.get();
    AppContext::Parts parts;
    parts.settings = std::move(settings);
    parts.preferenceFile = PreferenceStore::openFile(preferencePath());
    parts.secrets = std::make_unique<MemorySecretStore>();
    parts.transport = std::move(transport);
    parts.clock = &m_clock;
    m_app = std::make_unique<AppContext>(std::move(parts));
}

QString makeToken(qint64 expSeconds, const QJsonObject& extra) {
    QJsonObject payload = extra;
    payload.insert(QStringLiteral("exp"), static_cast<double>(expSeconds));
    const auto encode = [](const QByteArray& bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(encode(R"({"alg":"HS256","typ":"JWT"})") + '.' +
                               encode(QJsonDocument(payload).toJson(QJsonDocument::Compact)) +
                               ".sig");
}

} // namespace hc::test
