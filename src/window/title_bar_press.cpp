#include "window/title_bar_press.h"

#include <cstdlib>

namespace hc {

TitleBarPressRule::Outcome TitleBarPressRule::press(qint64 timeMs, QPoint screenPos,
                                                    bool platformDoubleClick) {
    bool isDouble = platformDoubleClick;
    if (!isDouble && m_last) {
        const qint64 elapsed = timeMs - m_last->timeMs;
        isDouble = elapsed >= 0 && elapsed <= doubleClickMs &&
                   std::abs(screenPos.x() - m_last->pos.x()) <= doubleClickDistance &&
                   std::abs(screenPos.y() - m_last->pos.y()) <= doubleClickDistance;
    }
    if (isDouble) {
        m_last.reset();
        return Outcome::ToggleMaximize;
    }
    m_last = Press{timeMs, screenPos};
    return Outcome::Drag;
}

} // namespace hc
