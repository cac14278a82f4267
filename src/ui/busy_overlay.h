#pragma once

#include "ui/overlay_widget.h"

#include <QPointer>

class QLabel;

namespace hc {

// A full-window layer with a spinner and one message; it blocks the screens below.
class BusyOverlay : public OverlayWidget {
    Q_OBJECT
public:
    explicit BusyOverlay(QWidget* host);

    void showMessage(const QString& message);
    void hideOverlay();
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool) override { return true; }

private:
    QLabel* m_message;
    QPointer<QWidget> m_returnFocus;
};

} // namespace hc
