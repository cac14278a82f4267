#include "session/views/brand_mark.h"

#include "ui/svg_icon.h"
#include "window/views/title_bar.h"

#include <QLabel>

namespace hc {

QLabel* brandLogo(const QString& logoPath, int size, QWidget* parent) {
    auto* logo = new QLabel(parent);
    const qreal dpr = parent ? parent->devicePixelRatioF() : 1.0;
    logo->setPixmap(picturePixmap(logoPath, QSize(size, size), dpr));
    logo->setFixedSize(size, size);
    logo->setAccessibleName(productName());
    return logo;
}

QWidget* lightTitleBar(const ViewContext& context, QWidget* parent) {
    auto* bar = new TitleBar(context, parent);
    bar->setTone(TitleBar::Tone::Light);
    bar->setBrand(false);
    return bar;
}

} // namespace hc
