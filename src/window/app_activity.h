#pragma once

#include <QHash>
#include <QObject>

#include <functional>

namespace hc {

// Whether the doctor is working in the window: it has the keyboard focus and is visible.
// Subscribers hear only real changes, in the order they subscribed.
class AppActivity : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(bool active)>;

    using QObject::QObject;

    bool isAppActive() const { return m_reported; }
    // Yields a handle for unsubscribe().
    int onAppActivityChange(Listener listener);
    void unsubscribe(int handle);

    void setFocused(bool focused);
    void setVisible(bool visible);

Q_SIGNALS:
    void activityChanged(bool active);

private:
    void report();

    bool m_focused = true;
    bool m_visible = true;
    bool m_reported = true;
    int m_nextHandle = 1;
    QList<std::pair<int, Listener>> m_listeners;
};

} // namespace hc
