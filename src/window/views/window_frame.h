#pragma once

#include "ui/overlay_widget.h"

namespace hc {

// The one-pixel border around the whole window, above everything, deaf to the pointer, hidden
// while the window is maximised.
class WindowFrame : public OverlayWidget {
    Q_OBJECT
public:
    static constexpr int FrameLayer = 5000;
    explicit WindowFrame(QWidget* host);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace hc
