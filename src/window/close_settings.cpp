/*
 * Keeps the close preferences as text in the preference store, with the run-only behaviour layered
 * over the stored one. save() sets the run value and both stored keys; reset() clears all three,
 * so behavior() is empty again.
 */
#include "window/close_settings.h"

#include "core/preference_store.h"
#include "core/storage_keys.h"

namespace hc {

std::optional<CloseBehavior> parseCloseBehavior(const QString& text) {
    // Any other text, including a missing key read as an empty string, yields nothing, and the
    // close flow then asks.
    if (text == u"tray")
        return CloseBehavior::Tray;
    if (text == u"exit")
        return CloseBehavior::Exit;
    return std::nullopt;
}

QString closeBehaviorText(CloseBehavior behavior) {
    return behavior == CloseBehavior::Tray ? QStringLiteral("tray") : QStringLiteral("exit");
}

std::optional<CloseBehavior> CloseSettings::behavior() const {
    return m_runBehavior ? m_runBehavior : storedBehavior();
}

std::optional<CloseBehavior> CloseSettings::storedBehavior() const {
    return parseCloseBehavior(m_preferences.get(storageKeys::closeBehavior).value_or(QString()));
}

void CloseSettings::storeBehavior(CloseBehavior behavior) {
    m_preferences.set(storageKeys::closeBehavior, closeBehaviorText(behavior));
}

bool CloseSettings::exitConfirm() const {
    // A missing key compares unequal to "false", so confirmation defaults to on.
    return m_preferences.get(storageKeys::exitConfirm) != QStringLiteral("false");
}

void CloseSettings::storeExitConfirm(bool enabled) {
    m_preferences.set(storageKeys::exitConfirm,
                      enabled ? QStringLiteral("true") : QStringLiteral("false"));
}

void CloseSettings::save(CloseBehavior behavior, bool exitConfirm) {
    m_runBehavior = behavior;
    storeBehavior(behavior);
    storeExitConfirm(exitConfirm);
}

void CloseSettings::reset() {
    m_runBehavior.reset();
    m_preferences.remove(storageKeys::closeBehavior);
    m_preferences.remove(storageKeys::exitConfirm);
}

} // namespace hc
