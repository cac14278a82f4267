#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace hc {

// A vector icon from resources/icons/<name>.svg drawn in the given colour at whatever size and
// scale the screen asks for, so it stays crisp at 125 % and 150 %. The files paint with
// "currentColor".
QIcon svgIcon(const QString& name, const QColor& color, const QColor& disabledColor = QColor());
QPixmap svgPixmap(const QString& name, const QColor& color, int logicalSize, qreal dpr);
// A picture such as the logo (SVG or a raster format), drawn as it is.
QPixmap picturePixmap(const QString& path, QSize logicalSize, qreal dpr);

} // namespace hc
