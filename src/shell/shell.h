#pragma once

#include "shell/shell_state.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QIcon;
class QWidget;

namespace hc {

class ShellCommands;
class TrayIcon;

// The native side of the window: reveals, hides and ends it, owns the tray, and answers the
// commands reveal_window, hide_to_tray, is_tray_ready and exit_app.
class Shell : public QObject {
    Q_OBJECT
public:
    static constexpr int revealFallbackMs = 6000;

    // `quit` ends the event loop; tests give their own.
    Shell(ShellCommands& commands, std::function<void()> quit = {}, QObject* parent = nullptr);
    ~Shell() override;

    void setMainWindow(QWidget* window) { m_window = window; }
    ShellState& state() { return m_state; }

    // Builds the tray; without one the program goes on and the close flow leaves instead.
    bool setupTray(const QIcon& icon);
    // Reveals the window after `ms` unless something revealed it first.
    void startRevealFallback(int ms = revealFallbackMs);
    // Only the first of reveal_window and the fallback acts.
    bool revealOnce();
    // Show, un-minimise and focus, whatever came before.
    void revealMainWindow();
    void exitApplication();

private:
    void registerCommands();

    ShellCommands& m_commands;
    std::function<void()> m_quit;
    ShellState m_state;
    QPointer<QWidget> m_window;
    TrayIcon* m_tray = nullptr;
};

} // namespace hc
