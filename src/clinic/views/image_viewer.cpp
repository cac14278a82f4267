#include "clinic/views/image_viewer.h"

#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace hc {

void ViewerZoom::reset() {
    m_zoom = 1;
    m_offset = QPointF();
}

void ViewerZoom::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, minimum, maximum);
    if (m_zoom <= minimum)
        m_offset = QPointF();
}

void ViewerZoom::wheel(int steps) {
    setZoom(m_zoom * std::pow(wheelFactor, steps));
}

void ViewerZoom::toggle() {
    setZoom(m_zoom > minimum ? minimum : doubleClickZoom);
}

void ViewerZoom::drag(QPointF delta) {
    if (m_zoom > minimum)
        m_offset += delta;
}

ImageViewer::ImageViewer(QWidget* host)
    : OverlayWidget(host, ModalLayer), m_close(new QToolButton(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    m_close->setObjectName(QStringLiteral("viewerClose"));
    m_close->setAccessibleName(QStringLiteral("关闭"));
    m_close->setToolTip(QStringLiteral("关闭"));
    m_close->setIcon(svgIcon(QStringLiteral("close"), Qt::white));
    m_close->setIconSize(QSize(22, 22));
    m_close->setFixedSize(40, 40);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QToolButton::clicked, this, &ImageViewer::close);
}

void ImageViewer::open(const QString& address) {
    m_address = address;
    m_image = QImage();
    m_failed = false;
    m_composing = false;
    m_zoom.reset();
    showLayer();
    setFocus(Qt::PopupFocusReason);
    update();
}

void ImageViewer::setImage(const QImage& image) {
    m_image = image;
    m_failed = image.isNull();
    update();
}

void ImageViewer::setFailed() {
    m_image = QImage();
    m_failed = true;
    update();
}

void ImageViewer::close() {
    if (!isOpen())
        return;
    m_address.clear();
    m_image = QImage();
    m_dragFrom.reset();
    hide();
    OverlayWidget::restack(parentWidget());
    Q_EMIT closed();
}

void ImageViewer::fitToHost() {
    OverlayWidget::fitToHost();
    m_close->move(width() - m_close->width() - 20, 20);
}

bool ImageViewer::isTopmost() const {
    // Layers are raised in stacking order: the last visible one among the host's children is on
    // top.
    const QObjectList& siblings = parentWidget()->children();
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        auto* layer = qobject_cast<OverlayWidget*>(*it);
        if (layer && layer->isVisible())
            return layer == this;
    }
    return false;
}

QRectF ImageViewer::pictureRect() const {
    if (m_image.isNull())
        return {};
    const QSizeF room = QSizeF(size()) * 0.86;
    const QSizeF fitted = QSizeF(m_image.size()).scaled(room, Qt::KeepAspectRatio);
    const QSizeF shown = fitted.width() > m_image.width() ? QSizeF(m_image.size()) : fitted;
    QRectF rect(QPointF(), shown);
    rect.moveCenter(QRectF(this->rect()).center());
    return rect;
}

void ImageViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 0xD8));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_failed) {
        painter.setPen(QColor(0xE5, 0xE7, 0xEB));
        QFont font = painter.font();
        font.setPixelSize(16);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("图片加载失败"));
        return;
    }
    const QRectF target = pictureRect();
    if (target.isEmpty())
        return;
    // Translated by the offset, then scaled about the picture's centre.
    painter.translate(m_zoom.offset());
    painter.translate(target.center());
    painter.scale(m_zoom.zoom(), m_zoom.zoom());
    painter.translate(-target.center());
    painter.drawImage(target, m_image);
}

void ImageViewer::wheelEvent(QWheelEvent* event) {
    event->accept(); // the page underneath never scrolls
    const int delta = event->angleDelta().y();
    if (delta != 0 && !m_image.isNull()) {
        m_zoom.wheel(delta > 0 ? 1 : -1);
        update();
    }
}

void ImageViewer::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (m_image.isNull())
        return;
    m_zoom.toggle();
    update();
}

void ImageViewer::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const bool onPicture = pictureRect().translated(m_zoom.offset()).contains(event->position());
    if (!onPicture) {
        close(); // the backdrop itself
        return;
    }
    if (m_zoom.zoom() > ViewerZoom::minimum) {
        m_dragFrom = event->position();
        grabMouse();
    }
}

void ImageViewer::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!m_dragFrom)
        return;
    m_zoom.drag(event->position() - *m_dragFrom);
    m_dragFrom = event->position();
    update();
}

void ImageViewer::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (m_dragFrom) {
        m_dragFrom.reset();
        releaseMouse();
    }
}

void ImageViewer::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (event->key() == Qt::Key_Escape && !m_composing && isTopmost() &&
        !QApplication::activePopupWidget())
        close();
}

bool ImageViewer::event(QEvent* event) {
    if (event->type() == QEvent::InputMethod)
        m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
    return OverlayWidget::event(event);
}

} // namespace hc
