#include "shell/activity_feed.h"

#include "window/app_activity.h"

#include <QEvent>
#include <QWidget>

namespace hc {

ActivityFeed::ActivityFeed(QWidget* window, AppActivity& activity)
    : QObject(window), m_window(window), m_activity(activity) {
    window->installEventFilter(this);
}

bool ActivityFeed::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        m_activity.setFocused(m_window->isActiveWindow());
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        m_activity.setVisible(m_window->isVisible() && !m_window->isMinimized());
        break;
    default:
        break;
    }
    return false;
}

} // namespace hc
