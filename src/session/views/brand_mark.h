#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace hc {

inline QString productName() {
    return QStringLiteral("禾川云方");
}

// The logo picture at `size` logical pixels, crisp at any scale, named by the product for
// assistive technology.
QLabel* brandLogo(const QString& logoPath, int size, QWidget* parent);

} // namespace hc
