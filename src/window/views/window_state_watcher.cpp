/*
 * Tracks whether the window holding `inside` is maximised and emits maximizedChanged only when
 * that changes. It filters `inside` for reparenting and showing, which re-attach it to the current
 * top-level window. It filters that window for state changes and resizes, which re-read the state.
 */
#include "window/views/window_state_watcher.h"

#include <QEvent>
#include <QWidget>

namespace hc {

WindowStateWatcher::WindowStateWatcher(QWidget* inside) : QObject(inside), m_inside(inside) {
    // Filtering `inside` lets a later reparent or show move the watch to a new window.
    inside->installEventFilter(this);
    attach();
}

void WindowStateWatcher::attach() {
    QWidget* window = m_inside->window();
    // Re-attaching to the same window does nothing; otherwise the filter moves from the old window
    // to the new one.
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    m_window->installEventFilter(this);
    refresh();
}

void WindowStateWatcher::refresh() {
    const bool maximized = m_window && m_window->isMaximized();
    // m_maximized starts false, so attaching to a window that is not maximised emits nothing; the
    // first emission comes on the first real change.
    if (maximized == m_maximized)
        return;
    m_maximized = maximized;
    Q_EMIT maximizedChanged(maximized);
}

bool WindowStateWatcher::eventFilter(QObject* watched, QEvent* event) {
    // Frequent Resize events cost only a comparison, because refresh emits only when the state
    // flips.
    if (watched == m_inside &&
        (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        attach();
    else if (watched == m_window &&
             (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Resize))
        refresh();
    return false;
}

void minimizeWindow(QWidget* inside) {
    inside->window()->showMinimized();
}

void toggleMaximizeWindow(QWidget* inside) {
    QWidget* window = inside->window();
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

} // namespace hc
