#include "prescription/signature_drawing.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace hc {

namespace {

const QColor ink(0x11, 0x18, 0x27);

QPointF scaled(QPointF fraction, QSizeF size) {
    return {fraction.x() * size.width(), fraction.y() * size.height()};
}

} // namespace

double signatureLineWidth(QSizeF size) {
    return std::min(4.5, std::max(2.5, std::min(size.width(), size.height()) * 0.012));
}

void drawSignature(QPainter& painter, const SignaturePoints& points, QSizeF size) {
    const double width = signatureLineWidth(size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (!points.at(i))
            continue;
        const QPointF here = scaled(*points.at(i), size);
        const bool strokeGoesOn = i + 1 < points.size() && points.at(i + 1).has_value();
        if (strokeGoesOn) {
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawLine(here, scaled(*points.at(i + 1), size));
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(here, width / 2, width / 2);
        }
    }
    painter.restore();
}

std::optional<QString> renderSignaturePng(const SignaturePoints& points) {
    QImage image(signatureLogicalSize * signatureScale, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(signatureScale, signatureScale);
        drawSignature(painter, points, QSizeF(signatureLogicalSize));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace hc
