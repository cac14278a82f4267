#include "session/views/brand_mark.h"

#include <QIcon>
#include <QLabel>

namespace hc {

QLabel* brandLogo(const QString& logoPath, int size, QWidget* parent) {
    auto* logo = new QLabel(parent);
    const qreal dpr = parent ? parent->devicePixelRatioF() : 1.0;
    logo->setPixmap(QIcon(logoPath).pixmap(QSize(size, size), dpr));
    logo->setFixedSize(size, size);
    logo->setAccessibleName(productName());
    return logo;
}

} // namespace hc
