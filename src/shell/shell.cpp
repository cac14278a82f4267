#include "shell/shell.h"

#include "shell/commands/shell_commands.h"
#include "shell/tray_icon.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace hc {

namespace {

QCoro::Task<CommandResult> done(CommandResult result) {
    co_return result;
}

} // namespace

Shell::Shell(ShellCommands& commands, std::function<void()> quit, QObject* parent)
    : QObject(parent), m_commands(commands), m_quit(std::move(quit)) {
    if (!m_quit)
        m_quit = [] {
            QCoreApplication::exit(0);
        };
    registerCommands();
}

Shell::~Shell() = default;

void Shell::registerCommands() {
    m_commands.registerCommand(QStringLiteral("reveal_window"), [this](QJsonObject) {
        revealOnce();
        return done(CommandResult::ok(QJsonValue()));
    });
    m_commands.registerCommand(QStringLiteral("hide_to_tray"), [this](QJsonObject) {
        if (m_window)
            m_window->hide();
        return done(CommandResult::ok(QJsonValue()));
    });
    m_commands.registerCommand(QStringLiteral("is_tray_ready"), [this](QJsonObject) {
        return done(CommandResult::ok(QJsonValue(m_state.trayReady.load())));
    });
    m_commands.registerCommand(QStringLiteral("exit_app"), [this](QJsonObject) {
        // Answer first; the loop ends once the caller has its result.
        QTimer::singleShot(0, this, &Shell::exitApplication);
        return done(CommandResult::ok(QJsonValue()));
    });
}

bool Shell::setupTray(const QIcon& icon) {
    auto* tray = new TrayIcon(this);
    const bool ready = tray->create(icon);
    m_state.trayReady.store(ready);
    if (!ready) {
        delete tray;
        return false;
    }
    m_tray = tray;
    connect(tray, &TrayIcon::showRequested, this, &Shell::revealMainWindow);
    connect(tray, &TrayIcon::quitRequested, this, &Shell::exitApplication);
    return true;
}

void Shell::startRevealFallback(int ms) {
    QTimer::singleShot(ms, this, [this] { revealOnce(); });
}

bool Shell::revealOnce() {
    if (m_state.windowRevealed.exchange(true))
        return false;
    revealMainWindow();
    return true;
}

void Shell::revealMainWindow() {
    m_state.windowRevealed.store(true);
    if (!m_window)
        return;
    m_window->show();
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->activateWindow();
}

void Shell::exitApplication() {
    m_quit();
}

} // namespace hc
