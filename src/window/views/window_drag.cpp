/*
 * Decides which presses belong to a window-dragging surface and moves the window when they do.
 * isInteractiveTarget walks from the pressed widget up toward the surface and asks isControl at
 * each step. DragOnPointerMove applies it to primary presses on its surface, then watches the
 * whole application until the pointer has moved threshold pixels, and then calls startWindowDrag.
 * startWindowDrag restores a maximised window under the pointer and prefers the system move. When
 * that is unavailable, ManualWindowMove follows pointer moves through an application event filter
 * until release or deactivation, then deletes itself.
 */
#include "window/views/window_drag.h"

#include "window/title_bar_press.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QWindow>

#include <cmath>

namespace hc {

namespace {

// Tests only this one widget; the caller walks the parents.
bool isControl(const QWidget* w) {
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
        qobject_cast<const QTabBar*>(w))
        return true;
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        const auto flags = label->textInteractionFlags();
        // A label counts only when its text can be selected or its links clicked with the mouse;
        // plain labels stay drag areas.
        if (flags & (Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse))
            return true;
    }
    if (w->property("selectable").toBool() || w->property("noDrag").toBool())
        return true;
    // Any widget whose focus policy includes Tab focus (StrongFocus or WheelFocus, for example)
    // counts; ClickFocus alone does not.
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Follows the pointer where the window system offers no move of its own.
class ManualWindowMove : public QObject {
public:
    // Offset example: a press at (500,20) on a window at (100,0) gives (400,20), so when the
    // pointer reaches (600,30) the window moves to (200,10). The window is the parent, so this
    // object goes with it.
    ManualWindowMove(QWidget* window, QPoint globalPress)
        : QObject(window), m_window(window), m_offset(globalPress - window->pos()) {
        // An application-wide filter keeps seeing moves after the pointer leaves the window.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto* move = static_cast<QMouseEvent*>(event);
            if (move->buttons() & Qt::LeftButton) {
                m_window->move(move->globalPosition().toPoint() - m_offset);
                // Consuming the move keeps widgets under the pointer from reacting during the
                // drag.
                return true;
            }
            // A move with the left button up means the release was not seen; deleteLater ends the
            // follow once control returns to the event loop.
            deleteLater();
            break;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::ApplicationDeactivate:
            deleteLater();
            break;
        default:
            break;
        }
        // Releases are not consumed, so widgets still receive them.
        return false;
    }

private:
    QWidget* m_window;
    QPoint m_offset;
};

} // namespace

bool isInteractiveTarget(const QWidget* target, const QWidget* surface) {
    // A null target counts as interactive, so no drag starts.
    if (!target)
        return true;
    // The walk stops before the surface and before any top-level widget, so neither is tested.
    // With a null surface it runs up to the first window.
    for (const QWidget* w = target; w && w != surface; w = w->parentWidget()) {
        if (w->isWindow())
            break;
        if (isControl(w))
            return true;
    }
    return false;
}

void startWindowDrag(QWidget* window, QPoint globalPress) {
    if (!window)
        return;
    if (window->isMaximized()) {
        // Restored first, under the pointer, as a desktop window does when dragged from its top.
        const QRect maximized = window->geometry();
        // A window that has never been shown in its normal state has an empty normal geometry; its
        // size hint, grown to at least the minimum size, stands in.
        QSize normal = window->normalGeometry().size();
        if (normal.isEmpty())
            normal = window->sizeHint().expandedTo(window->minimumSize());
        // showNormal comes before setGeometry so that the new geometry applies to the normal state
        // and is not replaced by the maximised one.
        window->showNormal();
        window->setGeometry(QRect(restoredTopLeft(maximized, normal, globalPress), normal));
    }
    QWindow* handle = window->windowHandle();
    // startSystemMove returns false where the window system refuses; only then does the manual
    // follow begin.
    if (handle && handle->startSystemMove())
        return;
    // The window owns the object, and it deletes itself, so no pointer is kept.
    new ManualWindowMove(window, globalPress);
}

DragOnPointerMove::DragOnPointerMove(QWidget* surface) : QObject(surface), m_surface(surface) {
    surface->installEventFilter(this);
}

bool DragOnPointerMove::eventFilter(QObject* watched, QEvent* event) {
    // Presses reach this filter when sent to the surface, including presses a child ignored and
    // passed up; childAt finds the widget actually under the point.
    if (watched == m_surface && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        const QWidget* target = m_surface->childAt(press->position().toPoint());
        if (press->button() == Qt::LeftButton &&
            !isInteractiveTarget(target ? target : m_surface, m_surface)) {
            // A new press overwrites the start point even while already watching, so the distance
            // is measured from the latest press.
            m_pressAt = press->globalPosition().toPoint();
            if (!m_watching) {
                m_watching = true;
                qApp->installEventFilter(this);
            }
        }
        // The press is never consumed; the surface and its children still handle it.
        return false;
    }
    // From here on, events arrive through the application-wide filter installed at the press.
    if (!m_watching)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (!(move->buttons() & Qt::LeftButton)) {
            stopWatching();
            break;
        }
        const QPoint delta = move->globalPosition().toPoint() - m_pressAt;
        // Euclidean distance: a delta of (2,2) is about 2.83 and does not start a drag, while
        // (3,0) reaches exactly 3 and does.
        if (std::hypot(double(delta.x()), double(delta.y())) >= threshold) {
            // Watching stops before the drag begins, so this filter ignores the moves that follow.
            stopWatching();
            // The original press point is passed, not the current one, so the window keeps the
            // offset from where the press began.
            startWindowDrag(m_surface->window(), m_pressAt);
            Q_EMIT dragStarted();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::ApplicationDeactivate:
        stopWatching();
        break;
    default:
        break;
    }
    return false;
}

void DragOnPointerMove::stopWatching() {
    m_watching = false;
    qApp->removeEventFilter(this);
}

} // namespace hc
