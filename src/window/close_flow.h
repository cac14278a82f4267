#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>

namespace hc {

class CloseDialogs;
class CloseSettings;
class ShellCommands;

// What happens when the doctor closes the window: hide to the tray or leave, asking first when
// nothing is decided and confirming the exit unless switched off. One run at a time.
class CloseFlow : public QObject {
    Q_OBJECT
public:
    CloseFlow(CloseSettings& settings, CloseDialogs& dialogs, ShellCommands& commands,
              QObject* parent = nullptr);

    // Whether an unsent prescription draft exists; without a source there never is one.
    void setDraftSource(std::function<bool()> hasDraft) { m_hasDraft = std::move(hasDraft); }
    // Called when the doctor confirmed an exit that warned of losing the draft.
    void setDraftDiscarded(std::function<void()> discarded) {
        m_draftDiscarded = std::move(discarded);
    }

    QCoro::Task<> requestClose();
    bool running() const { return m_running; }
    CloseSettings& settings() { return m_settings; }

    QCoro::Task<bool> trayAvailable();
    QCoro::Task<> exitApplication();

private:
    QCoro::Task<> run();

    CloseSettings& m_settings;
    CloseDialogs& m_dialogs;
    ShellCommands& m_commands;
    std::function<bool()> m_hasDraft;
    std::function<void()> m_draftDiscarded;
    bool m_running = false;
};

} // namespace hc
