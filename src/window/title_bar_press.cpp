/*
 * Classifies title-bar presses against the last recorded press, and places a window being restored
 * from maximised so the pointer keeps its spot.
 */
#include "window/title_bar_press.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hc {

TitleBarPressRule::Outcome TitleBarPressRule::press(qint64 timeMs, QPoint screenPos,
                                                    bool platformDoubleClick) {
    bool isDouble = platformDoubleClick;
    if (!isDouble && m_last) {
        const qint64 elapsed = timeMs - m_last->timeMs;
        // A negative gap never counts. For example, a press 300 ms later and 3 px off is a double;
        // one 5 px off is a drag.
        isDouble = elapsed >= 0 && elapsed <= doubleClickMs &&
                   std::abs(screenPos.x() - m_last->pos.x()) <= doubleClickDistance &&
                   std::abs(screenPos.y() - m_last->pos.y()) <= doubleClickDistance;
    }
    if (isDouble) {
        // Cleared so that a third quick press starts a drag instead of toggling back.
        m_last.reset();
        return Outcome::ToggleMaximize;
    }
    m_last = Press{timeMs, screenPos};
    return Outcome::Drag;
}

QPoint restoredTopLeft(const QRect& maximized, const QSize& normal, QPoint globalPress) {
    const int fromLeft = globalPress.x() - maximized.left();
    // For example, a press at x=960 on a 1920-wide maximised window gives share 0.5; with a normal
    // width of 800, x is 400. A zero width falls back to the middle.
    const double share = maximized.width() > 0 ? double(fromLeft) / maximized.width() : 0.5;
    const int x = std::clamp(static_cast<int>(std::lround(share * normal.width())), 0,
                             std::max(normal.width() - 1, 0));
    const int y =
        std::clamp(globalPress.y() - maximized.top(), 0, std::max(normal.height() - 1, 0));
    return globalPress - QPoint(x, y);
}

} // namespace hc
