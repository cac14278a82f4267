/*
 * Runs the close sequence. It takes the behaviour from settings or asks for it, and hides to the
 * tray when that is chosen and the tray reports ready. Otherwise it falls back to exit, confirms
 * the exit when confirmation is on, then asks the shell to exit. Failures of hiding and exiting
 * are only logged.
 */
#include "window/close_flow.h"

#include "shell/commands/shell_commands.h"
#include "window/close_dialogs.h"
#include "window/close_settings.h"

#include <QLoggingCategory>

namespace hc {

Q_LOGGING_CATEGORY(lcClose, "hc.close")

CloseFlow::CloseFlow(CloseSettings& settings, CloseDialogs& dialogs, ShellCommands& commands,
                     QObject* parent)
    : QObject(parent), m_settings(settings), m_dialogs(dialogs), m_commands(commands) {}

QCoro::Task<> CloseFlow::requestClose() {
    // A close requested while a run is in progress is dropped, not queued.
    if (m_running)
        co_return;
    m_running = true;
    co_await run();
    m_running = false;
}

QCoro::Task<> CloseFlow::run() {
    std::optional<CloseBehavior> behavior = m_settings.behavior();
    if (!behavior) {
        const auto answer = co_await m_dialogs.askBehavior();
        if (!answer)
            co_return;
        behavior = answer->behavior;
        // The choice holds for the rest of this run even when not remembered, so later closes
        // don't ask again.
        m_settings.setRunBehavior(*behavior);
        if (answer->remember) {
            m_settings.storeBehavior(*behavior);
            // Writes the confirm setting explicitly, so a default "on" becomes a stored "true".
            m_settings.storeExitConfirm(m_settings.exitConfirm());
        }
    }
    if (*behavior == CloseBehavior::Tray) {
        const bool trayReady = co_await trayAvailable();
        if (trayReady) {
            const CommandResult hidden = co_await m_commands.invoke(QStringLiteral("hide_to_tray"));
            if (!hidden)
                qCWarning(lcClose).noquote() << "hide to tray failed:" << hidden.error();
            co_return;
        }
        // Recorded for the run, so later closes go straight to exit without checking the tray
        // again.
        behavior = CloseBehavior::Exit;
        m_settings.setRunBehavior(CloseBehavior::Exit);
    }
    if (m_settings.exitConfirm()) {
        const bool warned = m_hasDraft && m_hasDraft();
        const ExitAnswer answer = co_await m_dialogs.askExit(warned);
        if (!answer.exit)
            co_return;
        if (warned && m_draftDiscarded)
            m_draftDiscarded();
        if (answer.dontAsk) {
            m_settings.storeExitConfirm(false);
            // This also makes a behaviour that was only held for the run permanent, including the
            // exit fallback from an unready tray.
            if (const auto run = m_settings.runBehavior())
                m_settings.storeBehavior(*run);
        }
    }
    co_await exitApplication();
}

QCoro::Task<bool> CloseFlow::trayAvailable() {
    const CommandResult ready = co_await m_commands.invoke(QStringLiteral("is_tray_ready"));
    // A failed command counts as not ready, as does a value that doesn't read as true.
    co_return ready.isOk() && ready.value().toBool(false);
}

QCoro::Task<> CloseFlow::exitApplication() {
    const CommandResult done = co_await m_commands.invoke(QStringLiteral("exit_app"));
    if (!done)
        qCWarning(lcClose).noquote() << "exit failed:" << done.error();
}

} // namespace hc
