/*
 * Creates the popup on first use and, on each open, enables Restore or Maximize to suit the
 * window's state. While the popup is open, the menu filters the window's events to hide it; the
 * filter is removed when the popup emits closed. Chosen items map back to the window operations or
 * to the close callback.
 */
#include "window/views/window_menu.h"

#include "ui/popup_menu.h"
#include "window/views/window_state_watcher.h"

#include <QEvent>
#include <QWidget>

namespace hc {

WindowMenu::WindowMenu(QWidget* bar, std::function<void()> requestClose)
    : QObject(bar), m_bar(bar), m_requestClose(std::move(requestClose)) {}

// Built at the first right click: nothing of it is needed before the first window is painted.
PopupMenu* WindowMenu::menu() {
    if (m_menu)
        return m_menu;
    m_menu = new PopupMenu(m_bar);
    m_menu->setAccessibleName(QStringLiteral("窗口菜单"));
    // The Item values follow this order: Close is 4 because the separator comes before it.
    m_menu->addItem(QStringLiteral("还原"));
    m_menu->addItem(QStringLiteral("最小化"));
    m_menu->addItem(QStringLiteral("最大化"));
    m_menu->addSeparator();
    m_menu->addItem(QStringLiteral("关闭"), QStringLiteral("Alt+F4"), true);
    connect(m_menu, &PopupMenu::triggered, this, &WindowMenu::choose);
    connect(m_menu, &PopupMenu::closed, this, [this] {
        // Removing the filter on close means window events are watched only while the popup is
        // open.
        if (QWidget* window = m_bar->window())
            window->removeEventFilter(this);
    });
    return m_menu;
}

void WindowMenu::openAt(QPoint globalPos) {
    QWidget* window = m_bar->window();
    const bool maximized = window->isMaximized();
    PopupMenu* popup = menu();
    // Restore is enabled only when the window is maximised and Maximize only when it is not;
    // Minimize and Close stay enabled.
    popup->setItemEnabled(Restore, maximized);
    popup->setItemEnabled(Maximize, !maximized);
    window->installEventFilter(this);
    popup->popup(globalPos, window->frameGeometry(), margin);
}

bool WindowMenu::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        if (m_menu)
            m_menu->hide();
        break;
    default:
        break;
    }
    return false;
}

void WindowMenu::choose(int index) {
    switch (index) {
    case Restore:
    // Both items toggle, because only the one that suits the current state is enabled.
    case Maximize:
        toggleMaximizeWindow(m_bar);
        break;
    case Minimize:
        minimizeWindow(m_bar);
        break;
    case Close:
        // An empty callback makes Close do nothing.
        if (m_requestClose)
            m_requestClose();
        break;
    default:
        break;
    }
}

} // namespace hc
