#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace hc {

struct ViewContext;

inline QString productName() {
    return QStringLiteral("禾川云方");
}

// The logo picture at `size` logical pixels, crisp at any scale, named by the product for
// assistive technology.
QLabel* brandLogo(const QString& logoPath, int size, QWidget* parent);

// The window's title bar as the splash and sign-in screens show it: light, without the brand.
QWidget* lightTitleBar(const ViewContext& context, QWidget* parent);

} // namespace hc
