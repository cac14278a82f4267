#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace hc {

// True when a press on `target` belongs to a control (button, input, list, selectable text, a
// widget marked "selectable" or "noDrag", anything reachable by Tab) rather than to the surface
// that drags the window. `target` null counts as interactive.
bool isInteractiveTarget(const QWidget* target, const QWidget* surface = nullptr);

// Moves `window` with the pointer: the window system's own move when it allows one, otherwise by
// following the pointer until the button is released. A maximised window is restored first.
void startWindowDrag(QWidget* window, QPoint globalPress);

// Makes a surface drag the window: a primary press that no control took, followed by a move of
// 3 pixels or more with the button held, starts the move.
class DragOnPointerMove : public QObject {
    Q_OBJECT
public:
    static constexpr int threshold = 3;

    explicit DragOnPointerMove(QWidget* surface);

Q_SIGNALS:
    void dragStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopWatching();

    QWidget* m_surface;
    bool m_watching = false;
    QPoint m_pressAt;
};

} // namespace hc
