#pragma once

#include "ui/overlay_widget.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <optional>

class QToolButton;

namespace hc {

// The zoom and offset of a picture in the viewer: zoom 1 to 6, the wheel multiplies or divides
// by 1.18 per step, a double click toggles 1 and 2.5, and back at 1 the offset returns to 0.
class ViewerZoom {
public:
    static constexpr double minimum = 1;
    static constexpr double maximum = 6;
    static constexpr double wheelFactor = 1.18;
    static constexpr double doubleClickZoom = 2.5;

    double zoom() const { return m_zoom; }
    QPointF offset() const { return m_offset; }
    void reset();
    void wheel(int steps);
    void toggle();
    // Moves the picture while zoomed; nothing at zoom 1.
    void drag(QPointF delta);

private:
    void setZoom(double zoom);

    double m_zoom = 1;
    QPointF m_offset;
};

// A picture over the whole window, opened from the decoction steps. Closed by its close button,
// a press on the backdrop, or Escape while it is the topmost layer, no composition is under way
// and no drop-down is open.
class ImageViewer : public OverlayWidget {
    Q_OBJECT
public:
    explicit ImageViewer(QWidget* host);

    // Opening or changing the address starts at zoom 1 without a failure.
    void open(const QString& address);
    void setImage(const QImage& image);
    void setFailed();
    void close();
    bool isOpen() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    bool failed() const { return m_failed; }
    bool hasImage() const { return !m_image.isNull(); }
    const ViewerZoom& zoom() const { return m_zoom; }
    QToolButton* closeButton() const { return m_close; }

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void fitToHost() override;

private:
    bool isTopmost() const;
    QRectF pictureRect() const;

    QToolButton* m_close;
    QString m_address;
    QImage m_image;
    bool m_failed = false;
    bool m_composing = false;
    ViewerZoom m_zoom;
    std::optional<QPointF> m_dragFrom;
};

} // namespace hc
