#pragma once

#include "app/app_context.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/desktop_operations.h"
#include "core/feedback.h"
#include "core/transport.h"
#include "demo/demo_transport.h"
#include "frame/router.h"
#include "frame/views/view_registry.h"
#include "shell/commands/shell_commands.h"
#include "ui/view_context.h"
#include "window/app_activity.h"
#include "window/close_dialogs.h"
#include "window/close_flow.h"
#include "window/close_settings.h"

#include <QHash>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace hc {
class AppRoot;
class MainWindow;
} // namespace hc

namespace hc::test {

// The demo backend behind a gate: while holding, the service acts on each request at once but
// its reply waits until released, as a reply on a slow or lost connection does.
class HeldReplies final : public Transport {
public:
    explicit HeldReplies(std::unique_ptr<demo::DemoTransport> inner);

    QCoro::Task<TransportOutcome> send(HttpRequest request) override;

    demo::DemoTransport& demo() { return *m_inner; }
    void hold(bool holding) { m_holding = holding; }
    // Lets every held reply through.
    void release();
    int waiting() const { return m_waiting; }

private:
    std::unique_ptr<demo::DemoTransport> m_inner;
    std::shared_ptr<Notifier> m_gate = std::make_shared<Notifier>();
    bool m_holding = false;
    int m_waiting = 0;
};

// What outlives one run of the program on a computer: the data folder (preferences, drafts) and
// the credential store.
struct Computer {
    QTemporaryDir dir;
    QHash<QString, QString> vault;
};

// The whole workstation in its real window on the demo backend, wired as the program wires it:
// the session, the router guard, the kept screens, the window's feedback host and the unsent
// draft kept on disk. Runs on the same computer follow one another as restarts do.
class Workstation {
public:
    explicit Workstation(std::shared_ptr<Computer> computer = std::make_shared<Computer>());
    ~Workstation();
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    AppContext& app() { return *m_app; }
    HeldReplies& replies() { return *m_replies; }
    Router& router() { return m_router; }
    Feedback& feedback() { return m_feedback; }
    ViewContext& view() { return m_view; }
    MainWindow& window() { return *m_window; }
    AppRoot& root() { return *m_root; }

    // Signs in with the demo doctor's code at the sign-in screen; true at once when the sign-in
    // kept from an earlier run was restored.
    bool signIn();
    // The bytes of each unsent draft on disk, by file name.
    QHash<QString, QByteArray> draftFiles() const;
    // Makes the service refuse the token from now on and lets the next call find out.
    void revokeSession();
    // The service accepts the token again.
    void restoreService();
    bool go(const QString& routeName, const RouteParams& params = {});
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

private:
    std::shared_ptr<Computer> m_computer;
    HeldReplies* m_replies = nullptr;
    std::unique_ptr<AppContext> m_app;
    Router m_router;
    Feedback m_feedback;
    ShellCommands m_commands{false};
    std::unique_ptr<CloseSettings> m_closeSettings;
    CloseDialogs m_closeDialogs;
    std::unique_ptr<CloseFlow> m_closeFlow;
    AppActivity m_activity;
    ViewContext m_view;
    ViewRegistry m_registry;
    std::unique_ptr<MainWindow> m_window;
    AppRoot* m_root = nullptr;
};

} // namespace hc::test
