/*
 * Draws a one-pixel border as an overlay on the host. A watcher on the host's window hides the
 * border while that window is maximised and shows it again otherwise.
 */
#include "window/views/window_frame.h"

#include "ui/theme.h"
#include "window/views/window_state_watcher.h"

#include <QPainter>

namespace hc {

WindowFrame::WindowFrame(QWidget* host) : OverlayWidget(host, FrameLayer) {
    setObjectName(QStringLiteral("windowFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The watcher is parented to the host, so it lives as long as the host.
    auto* state = new WindowStateWatcher(host);
    connect(state, &WindowStateWatcher::maximizedChanged, this, [this](bool maximized) {
        if (maximized)
            hide();
        else
            showLayer();
    });
    // The frame is shown at construction only when the window is not already maximised.
    if (!state->isMaximized())
        showLayer();
}

void WindowFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(theme::windowBorder);
    painter.setBrush(Qt::NoBrush);
    // Shrinking the rectangle by one keeps the right and bottom lines inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace hc
