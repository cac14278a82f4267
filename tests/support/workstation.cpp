#include "support/workstation.h"

#include "core/auth/auth_store.h"
#include "core/secret_store.h"
#include "core/storage_keys.h"
#include "demo/demo_switches.h"
#include "frame/views/app_root.h"
#include "prescription/draft_recovery.h"
#include "session/views/session_wiring.h"
#include "shell/app_views.h"
#include "shell/main_window.h"
#include "support/vault_keychain.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

namespace hc::test {

namespace {

// Nothing leaves the test for the system's browser or file manager.
class QuietBrowser final : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void open(const QUrl&) {}
};

std::unique_ptr<AppContext> demoApp(Computer& computer, HeldReplies*& replies) {
    const QTemporaryDir& dir = computer.dir;
    auto transport = std::make_unique<HeldReplies>(std::make_unique<demo::DemoTransport>(
        SystemClock::instance(), demo::DemoTransport::Options{.simulateLatency = false}));
    replies = transport.get();
    AppContext::Parts parts;
    parts.settings = BuildSettings::resolve(QStringLiteral("production"),
                                            QStringLiteral("https://api.service.test"), QString(),
                                            QStringLiteral("true"));
    parts.preferenceFile = PreferenceStore::openFile(dir.filePath(QStringLiteral("prefs.ini")));
    parts.secrets = std::make_unique<VaultKeychain>(computer.vault);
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

Workstation::Workstation(std::shared_ptr<Computer> computer)
    : m_computer(std::move(computer)), m_app(demoApp(*m_computer, m_replies)),
      m_closeSettings(std::make_unique<CloseSettings>(m_app->preferences())),
      m_closeFlow(std::make_unique<CloseFlow>(*m_closeSettings, m_closeDialogs, m_commands)),
      // As in the program: each screen makes its own desktop operations and system dialogs.
      m_view{*m_app, m_router, m_feedback, m_commands, m_closeFlow.get(), &m_activity, nullptr},
      m_window(std::make_unique<MainWindow>()) {
    m_replies->demo().readSwitchesFrom(&m_app->preferences());
    static QuietBrowser browser;
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser, "open");
    // Each change is kept within a moment, so that a test can tell a kept draft from one on its
    // way.
    m_app->draftRecovery().setSaveDelays(20, 100);
    // The credential store is read at start, as the program does once its window is painted.
    (void)m_app->preferences().secrets().load(
        {QString(storageKeys::token), QString(storageKeys::refreshToken)});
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
    const auto at = [this](const QString& name) {
        return m_router.current().name() == name;
    };
    if (!waitUntil([&] { return at(routeNames::login) || at(routeNames::workbench); }))
        return false;
    if (at(routeNames::workbench) && m_app->auth().isLoggedIn())
        return true;
    if (!QCoro::waitFor(
            m_app->auth().loginWithSms(QStringLiteral("13800000000"), QStringLiteral("123456"))))
        return false;
    m_router.replacePath(QStringLiteral("/"));
    return waitUntil([this] { return m_router.current().name() == routeNames::workbench; });
}

QHash<QString, QByteArray> Workstation::draftFiles() const {
    QHash<QString, QByteArray> files;
    const QDir folder(m_computer->dir.filePath(QStringLiteral("data/drafts")));
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.draft")}, QDir::Files)) {
        QFile read(file.filePath());
        if (read.open(QIODevice::ReadOnly))
            files.insert(file.fileName(), read.readAll());
    }
    return files;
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

#include "workstation.moc"
