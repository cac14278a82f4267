#include "support/workstation.h"

#include "core/auth/auth_store.h"
#include "core/secret_store.h"
#include "demo/demo_switches.h"
#include "frame/views/app_root.h"
#include "session/views/session_wiring.h"
#include "shell/app_views.h"
#include "shell/main_window.h"
#include "ui/theme.h"

#include <QApplication>
#include <QTest>

namespace hc::test {

namespace {

// The desktop without its system dialogs: nothing is opened, copied or saved.
class QuietDesktop final : public DesktopOperations {
public:
    QCoro::Task<Status> openExternal(QString) override { co_return okStatus(); }
    QCoro::Task<Status> copyText(QString) override { co_return okStatus(); }
    QCoro::Task<Status> openFolder(QString) override { co_return okStatus(); }
    QCoro::Task<Result<bool>> savePngImage(QByteArray, QString, QString) override {
        co_return Result<bool>::ok(false);
    }
};

std::unique_ptr<AppContext> demoApp(const QTemporaryDir& dir, HeldReplies*& replies) {
    auto transport = std::make_unique<HeldReplies>(std::make_unique<demo::DemoTransport>(
        SystemClock::instance(), demo::DemoTransport::Options{.simulateLatency = false}));
    replies = transport.get();
    AppContext::Parts parts;
    parts.settings = BuildSettings::resolve(QStringLiteral("production"),
                                            QStringLiteral("https://api.service.test"), QString(),
                                            QStringLiteral("true"));
    parts.preferenceFile = PreferenceStore::openFile(dir.filePath(QStringLiteral("prefs.ini")));
    parts.secrets = std::make_unique<MemorySecretStore>();
    parts.transport = std::move(transport);
    parts.dataFolder = dir.filePath(QStringLiteral("data"));
    return std::make_unique<AppContext>(std::move(parts));
}

} // namespace

HeldReplies::HeldReplies(std::unique_ptr<demo::DemoTransport> inner) : m_inner(std::move(inner)) {}

QCoro::Task<TransportOutcome> HeldReplies::send(HttpRequest request) {
    const bool held = m_holding;
    std::shared_ptr<Notifier> gate = m_gate;
    TransportOutcome outcome = co_await m_inner->send(std::move(request));
    if (held) {
        ++m_waiting;
        co_await nextEmission(gate.get(), &Notifier::fired);
        --m_waiting;
    }
    co_return outcome;
}

void HeldReplies::release() {
    const std::shared_ptr<Notifier> gate = std::exchange(m_gate, std::make_shared<Notifier>());
    Q_EMIT gate->fired();
}

Workstation::Workstation()
    : m_app(demoApp(m_dir, m_replies)),
      m_closeSettings(std::make_unique<CloseSettings>(m_app->preferences())),
      m_closeFlow(std::make_unique<CloseFlow>(*m_closeSettings, m_closeDialogs, m_commands)),
      m_desktop(std::make_unique<QuietDesktop>()),
      m_view{*m_app,      m_router,       m_feedback, m_commands, m_closeFlow.get(),
             &m_activity, m_desktop.get()},
      m_window(std::make_unique<MainWindow>()) {
    m_replies->demo().readSwitchesFrom(&m_app->preferences());
    theme::apply(*qApp);
    registerAppViews(m_registry);
    m_root = new AppRoot(m_registry, m_view, m_closeDialogs);
    m_view.session = &installSession(*m_root, m_view);
    m_window->setContent(m_root);
    m_window->show();
    m_root->start();
}

Workstation::~Workstation() {
    // The screens go before the stores they show; held replies reach their callers while the
    // program they belong to still stands, as at a real exit.
    m_window.reset();
    m_replies->release();
    // Best effort: a reply still held after this is dropped with the transport.
    (void)QTest::qWaitFor([this] { return m_replies->waiting() == 0; }, 5000);
    QTest::qWait(50);
}

bool Workstation::signIn() {
    if (!waitUntil([this] { return m_router.current().name() == routeNames::login; }))
        return false;
    if (!QCoro::waitFor(
            m_app->auth().loginWithSms(QStringLiteral("13800000000"), QStringLiteral("123456"))))
        return false;
    m_router.replacePath(QStringLiteral("/"));
    return waitUntil([this] { return m_router.current().name() == routeNames::workbench; });
}

void Workstation::revokeSession() {
    m_app->preferences().set(demo::switchKeys::unauthorized, QStringLiteral("/"));
}

void Workstation::restoreService() {
    m_app->preferences().set(demo::switchKeys::unauthorized, QString());
}

bool Workstation::go(const QString& routeName, const RouteParams& params) {
    m_router.push(routeName, params);
    return waitUntil([&] { return m_router.current().name() == routeName; });
}

bool Workstation::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace hc::test
