#include "clinic/views/payment_widgets.h"

#include "core/image_fetch.h"
#include "ui/plain_tooltip.h"
#include "ui/svg_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace hc {

PaymentBadge::PaymentBadge(QWidget* parent) : QWidget(parent) {
    setFixedSize(40, 40);
}

void PaymentBadge::setGlyph(const QColor& colour, const QString& glyph) {
    m_colour = colour;
    m_glyph = glyph;
    m_iconName.clear();
    update();
}

void PaymentBadge::setIcon(const QColor& colour, const QString& iconName) {
    m_colour = colour;
    m_iconName = iconName;
    m_glyph.clear();
    update();
}

void PaymentBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(square, m_colour);
    if (!m_iconName.isEmpty()) {
        const int side = 22;
        const QPixmap icon = svgPixmap(m_iconName, Qt::white, side, devicePixelRatioF());
        painter.drawPixmap((width() - side) / 2, (height() - side) / 2, icon);
        return;
    }
    QFont font = this->font();
    font.setPixelSize(19);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_glyph);
}

QrPicture::QrPicture(int side, const QString& accessibleText, QWidget* parent) : QLabel(parent) {
    setFixedSize(side, side);
    setAccessibleName(accessibleText);
    setPlainToolTip(this, accessibleText);
}

bool QrPicture::setPicture(const QByteArray& bytes) {
    const auto image = pictureFromBytes(bytes);
    if (!image) {
        m_image = QImage();
        update();
        return false;
    }
    m_image = image->convertToFormat(QImage::Format_RGB32);
    update();
    return true;
}

void QrPicture::paintEvent(QPaintEvent*) {
    if (m_image.isNull())
        return;
    QPainter painter(this);
    // Enlarged modules stay sharp-edged; a picture larger than the box is reduced smoothly so
    // that every module keeps its share.
    const int device = int(width() * devicePixelRatioF());
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          qMax(m_image.width(), m_image.height()) > device);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(QRectF(rect()), m_image);
}

std::optional<QByteArray> decodeImageDataAddress(const QString& address) {
    static const QString prefix = QStringLiteral("data:image/");
    static const QString marker = QStringLiteral(";base64,");
    if (!address.startsWith(prefix))
        return std::nullopt;
    const qsizetype at = address.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(address.mid(at + marker.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

void setStyleProperty(QWidget* widget, const char* name, const QVariant& value) {
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace hc
