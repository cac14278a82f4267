#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <optional>

namespace hc {

// Decides what a primary press on the title bar does: a second press within 500 ms and 4 pixels
// of the recorded one (or one the platform reports as a double click) toggles maximise; any
// other press is recorded and starts a drag.
class TitleBarPressRule {
public:
    static constexpr qint64 doubleClickMs = 500;
    static constexpr int doubleClickDistance = 4;

    enum class Outcome { ToggleMaximize, Drag };

    Outcome press(qint64 timeMs, QPoint screenPos, bool platformDoubleClick);
    void forget() { m_last.reset(); }

private:
    struct Press {
        qint64 timeMs;
        QPoint pos;
    };
    std::optional<Press> m_last;
};

// Where a maximised window goes when a drag restores it to `normal` size: the pressed point keeps
// its share of the width and its height from the top, so it stays under the pointer.
QPoint restoredTopLeft(const QRect& maximized, const QSize& normal, QPoint globalPress);

} // namespace hc
