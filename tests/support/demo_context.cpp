#include "support/demo_context.h"

#include "core/secret_store.h"

#include <QSettings>

namespace hc::test {

DemoContext::DemoContext() {
    auto transport = std::make_unique<demo::DemoTransport>(
        m_clock, demo::DemoTransport::Options{.simulateLatency = false});
    m_transport = transport.get();
    AppContext::Parts parts;
    parts.settings = BuildSettings::resolve(QStringLiteral("production"),
                                            QStringLiteral("https://api.service.test"), QString(),
                                            QStringLiteral("true"));
    parts.preferenceFile = PreferenceStore::openFile(m_dir.filePath(QStringLiteral("prefs.ini")));
    parts.secrets = std::make_unique<MemorySecretStore>();
    parts.transport = std::move(transport);
    parts.clock = &m_clock;
    m_app = std::make_unique<AppContext>(std::move(parts));
}

} // namespace hc::test
