#include "ui/svg_icon.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace hc {

namespace {

QByteArray tintedSvg(const QString& name, const QColor& color) {
    static QHash<QString, QByteArray> sources;
    auto it = sources.find(name);
    if (it == sources.end()) {
        QFile file(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
        it = sources.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    QByteArray svg = *it;
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    if (color.alpha() < 255) // SVG colours carry no alpha; the opacity does it
        svg.replace(
            QByteArray("<svg "),
            QByteArray("<svg opacity=\"" + QByteArray::number(color.alphaF(), 'f', 3) + "\" "));
    return svg;
}

class SvgIconEngine final : public QIconEngine {
public:
    SvgIconEngine(QString name, QColor color, QColor disabled)
        : m_name(std::move(name)), m_color(color), m_disabled(disabled) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const QColor color = mode == QIcon::Disabled && m_disabled.isValid() ? m_disabled : m_color;
        QSvgRenderer renderer(tintedSvg(m_name, color));
        renderer.render(painter, rect);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // A button that shows its icon at no size asks for one all the same: nothing to paint.
        if ((size * scale).isEmpty())
            return QPixmap();
        QPixmap pm(size * scale);
        pm.fill(Qt::transparent);
        {
            QPainter painter(&pm);
            painter.setRenderHint(QPainter::Antialiasing);
            paint(&painter, QRect(QPoint(0, 0), pm.size()), mode, state);
        }
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    QIconEngine* clone() const override { return new SvgIconEngine(m_name, m_color, m_disabled); }
    QString key() const override { return QStringLiteral("hc-svg"); }

private:
    QString m_name;
    QColor m_color;
    QColor m_disabled;
};

} // namespace

QIcon svgIcon(const QString& name, const QColor& color, const QColor& disabledColor) {
    return QIcon(new SvgIconEngine(name, color, disabledColor));
}

QPixmap svgPixmap(const QString& name, const QColor& color, int logicalSize, qreal dpr) {
    return SvgIconEngine(name, color, QColor())
        .scaledPixmap(QSize(logicalSize, logicalSize), QIcon::Normal, QIcon::Off, dpr);
}

QPixmap picturePixmap(const QString& path, QSize logicalSize, qreal dpr) {
    // Raster pictures through the image reader; SVG drawn directly, without the icon-engine
    // plugin, whose loading would hold back the first window.
    if (!path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return QIcon(path).pixmap(logicalSize, dpr);
    if ((logicalSize * dpr).isEmpty())
        return QPixmap();
    QPixmap pm(logicalSize * dpr);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pm.size())));
    painter.end();
    pm.setDevicePixelRatio(dpr);
    return pm;
}

} // namespace hc
