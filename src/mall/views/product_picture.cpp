#include "mall/views/product_picture.h"

#include "core/image_fetch.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace hc {

ProductPicture::ProductPicture(int radius, QWidget* parent) : QWidget(parent), m_radius(radius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProductPicture::load(RequestLayer& requests, const QString& address, const QString& apiHost) {
    const int generation = ++m_generation;
    m_image = QImage();
    update();
    if (!address.isEmpty())
        fetch(&requests, address, apiHost, generation);
}

QCoro::Task<> ProductPicture::fetch(RequestLayer* requests, QString address, QString apiHost,
                                    int generation) {
    QPointer<ProductPicture> self(this);
    const std::optional<QImage> image = co_await loadPicture(*requests, address, apiHost);
    if (!self || generation != m_generation || !image)
        co_return;
    m_image = *image;
    update();
}

void ProductPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(shape);
    if (m_image.isNull()) {
        painter.fillRect(rect(), theme::surfaceMuted);
        const int size = std::clamp(std::min(width(), height()) / 4, 24, 56);
        const QPixmap icon =
            svgPixmap(QStringLiteral("package"), theme::borderStrong, size, devicePixelRatioF());
        painter.drawPixmap(QPointF((width() - size) / 2.0, (height() - size) / 2.0), icon);
        return;
    }
    // Fills the area and crops what does not fit, keeping the picture's proportions.
    const QSizeF target = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRectF placed(QPointF((width() - target.width()) / 2, (height() - target.height()) / 2),
                        target);
    painter.drawImage(placed, m_image);
}

} // namespace hc
