#include "demo/mall_pictures.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace hc::demo {

namespace {

constexpr int width = 360;
constexpr int height = 270;

void drawMotif(QPainter& painter, MallPictureKind kind, const QColor& ink) {
    painter.setPen(QPen(ink.darker(130), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(ink);
    const QPointF c(width / 2.0, height / 2.0 + 10);
    switch (kind) {
    case MallPictureKind::Teapot: {
        painter.drawEllipse(c, 78, 58);
        painter.drawRoundedRect(QRectF(c.x() - 22, c.y() - 80, 44, 22), 8, 8);
        QPainterPath spout;
        spout.moveTo(c.x() + 70, c.y() - 5);
        spout.quadTo(c.x() + 115, c.y() - 10, c.x() + 120, c.y() - 50);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ink.darker(130), 14, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(spout);
        painter.drawArc(QRectF(c.x() - 125, c.y() - 35, 60, 60), 90 * 16, 180 * 16);
        break;
    }
    case MallPictureKind::GiftBox:
        painter.drawRoundedRect(QRectF(c.x() - 85, c.y() - 45, 170, 110), 10, 10);
        painter.drawRoundedRect(QRectF(c.x() - 95, c.y() - 70, 190, 34), 8, 8);
        painter.setBrush(QColor(0xF6, 0xD3, 0x65));
        painter.drawRect(QRectF(c.x() - 14, c.y() - 70, 28, 135));
        painter.drawEllipse(QPointF(c.x() - 26, c.y() - 84), 24, 14);
        painter.drawEllipse(QPointF(c.x() + 26, c.y() - 84), 24, 14);
        break;
    case MallPictureKind::Cup:
        painter.drawRoundedRect(QRectF(c.x() - 42, c.y() - 95, 84, 180), 22, 22);
        painter.setBrush(ink.lighter(140));
        painter.drawRoundedRect(QRectF(c.x() - 46, c.y() - 108, 92, 30), 10, 10);
        break;
    case MallPictureKind::Book:
        painter.drawRoundedRect(QRectF(c.x() - 110, c.y() - 70, 105, 140), 6, 6);
        painter.drawRoundedRect(QRectF(c.x() + 5, c.y() - 70, 105, 140), 6, 6);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 6, Qt::SolidLine, Qt::RoundCap));
        for (int line = 0; line < 4; ++line) {
            const qreal y = c.y() - 40 + line * 26;
            painter.drawLine(QPointF(c.x() - 92, y), QPointF(c.x() - 24, y));
            painter.drawLine(QPointF(c.x() + 24, y), QPointF(c.x() + 92, y));
        }
        break;
    case MallPictureKind::Leaf: {
        QPainterPath leaf;
        leaf.moveTo(c.x() - 100, c.y() + 60);
        leaf.cubicTo(c.x() - 90, c.y() - 80, c.x() + 60, c.y() - 100, c.x() + 105, c.y() - 70);
        leaf.cubicTo(c.x() + 90, c.y() + 40, c.x() - 20, c.y() + 90, c.x() - 100, c.y() + 60);
        painter.drawPath(leaf);
        painter.setPen(QPen(QColor(255, 255, 255, 190), 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(c.x() - 95, c.y() + 55), QPointF(c.x() + 95, c.y() - 62));
        break;
    }
    case MallPictureKind::Paper:
        painter.setBrush(QColor(255, 255, 255));
        painter.drawRoundedRect(QRectF(c.x() - 70, c.y() - 95, 140, 185), 6, 6);
        painter.setPen(QPen(ink, 6, Qt::SolidLine, Qt::RoundCap));
        for (int line = 0; line < 5; ++line) {
            const qreal y = c.y() - 60 + line * 28;
            painter.drawLine(QPointF(c.x() - 48, y), QPointF(c.x() + (line == 4 ? 10 : 48), y));
        }
        break;
    case MallPictureKind::Pillow:
        painter.drawRoundedRect(QRectF(c.x() - 120, c.y() - 40, 240, 90), 45, 45);
        painter.setPen(QPen(QColor(255, 255, 255, 170), 4, Qt::DashLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(c.x() - 104, c.y() - 26, 208, 62), 31, 31);
        break;
    }
}

} // namespace

QString mallPictureDataAddress(MallPictureKind kind, unsigned int rgb) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    const QColor ink = QColor::fromRgb(rgb);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, width, height);
    background.setColorAt(0, ink.lighter(185));
    background.setColorAt(1, ink.lighter(150));
    painter.fillRect(image.rect(), background);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawEllipse(QPointF(width * 0.82, height * 0.18), 90, 90);
    drawMotif(painter, kind, ink);
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace hc::demo
