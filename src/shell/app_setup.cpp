#include "shell/app_setup.h"

#include "app/app_context.h"
#include "core/app_identity.h"
#include "core/build_settings.h"
#include "core/clock.h"
#include "core/host_policy.h"
#include "core/network_transport.h"
#include "core/secret_store.h"
#include "core/storage_keys.h"
#include "demo/demo_transport.h"

#include <QSettings>

namespace hc {

// The one place that picks the transport: the demo build extends it with its in-process backend.
std::unique_ptr<Transport> makeTransport(const BuildSettings& settings) {
    if (settings.demoMode)
        return std::make_unique<demo::DemoTransport>(SystemClock::instance());
    return std::make_unique<NetworkTransport>(hostPolicyOf(settings));
}

std::unique_ptr<AppContext> buildAppContext(const BuildSettings& settings,
                                            std::function<void()> signInNotKept) {
    auto secrets = std::make_unique<KeychainSecretStore>(QString(appIdentifier));
    secrets->onPersistenceLost(std::move(signInNotKept));
    AppContext::Parts parts;
    parts.settings = settings;
    parts.preferenceFile = PreferenceStore::openUserSettings();
    parts.secrets = std::move(secrets);
    parts.transport = makeTransport(settings);
    return std::make_unique<AppContext>(std::move(parts));
}

QCoro::Task<> loadSecrets(AppContext& context) {
    const QStringList keys{QString(storageKeys::token), QString(storageKeys::refreshToken)};
    co_await context.preferences().secrets().load(keys);
}

} // namespace hc
