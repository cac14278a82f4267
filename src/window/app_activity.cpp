/*
 * Merges focus and visibility into one active flag: each setter stores its half and calls
 * report(), which notifies listeners and the signal only when the combined value changes.
 */
#include "window/app_activity.h"

namespace hc {

int AppActivity::onAppActivityChange(Listener listener) {
    // Handles count up from 1, so a handle freed by unsubscribe() is not handed out again.
    const int handle = m_nextHandle++;
    m_listeners.append({handle, std::move(listener)});
    return handle;
}

void AppActivity::unsubscribe(int handle) {
    m_listeners.removeIf([handle](const auto& entry) { return entry.first == handle; });
}

void AppActivity::setFocused(bool focused) {
    m_focused = focused;
    report();
}

void AppActivity::setVisible(bool visible) {
    m_visible = visible;
    report();
}

void AppActivity::report() {
    const bool active = m_focused && m_visible;
    // For example, losing visibility while already unfocused leaves the flag false, so nobody
    // hears anything.
    if (active == m_reported)
        return;
    m_reported = active;
    // A listener may unsubscribe while being called; work from a copy.
    const auto listeners = m_listeners;
    for (const auto& [handle, listener] : listeners)
        listener(active);
    Q_EMIT activityChanged(active);
}

} // namespace hc
