#pragma once

#include <QString>

#include <optional>

namespace hc {

class PreferenceStore;

// What the close button does: "tray" or "exit".
enum class CloseBehavior { Tray, Exit };

std::optional<CloseBehavior> parseCloseBehavior(const QString& text);
QString closeBehaviorText(CloseBehavior behavior);

// The close preferences: the stored `close_behavior` and `exit_confirm_enabled`, and the
// behaviour chosen for the rest of this run, which wins over the stored one.
class CloseSettings {
public:
    explicit CloseSettings(PreferenceStore& preferences) : m_preferences(preferences) {}

    struct Snapshot {
        std::optional<CloseBehavior> behavior;
        bool exitConfirm = true;
    };

    // The run's behaviour, else the stored one, else nothing.
    std::optional<CloseBehavior> behavior() const;
    std::optional<CloseBehavior> runBehavior() const { return m_runBehavior; }
    void setRunBehavior(CloseBehavior behavior) { m_runBehavior = behavior; }
    std::optional<CloseBehavior> storedBehavior() const;
    void storeBehavior(CloseBehavior behavior);
    // On unless the stored value is "false".
    bool exitConfirm() const;
    void storeExitConfirm(bool enabled);

    // For the settings page.
    Snapshot get() const { return {behavior(), exitConfirm()}; }
    void save(CloseBehavior behavior, bool exitConfirm);
    // The next close asks again.
    void reset();

private:
    PreferenceStore& m_preferences;
    std::optional<CloseBehavior> m_runBehavior;
};

} // namespace hc
