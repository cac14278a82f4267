#include "settings/price_multiplier.h"

#include <algorithm>
#include <cmath>

namespace hc::priceMultiplier {

double normalize(double value) {
    return fromSteps(toSteps(value));
}

int toSteps(double value) {
    if (!std::isfinite(value))
        return static_cast<int>(minimum * stepsPerUnit);
    const double clamped = std::clamp(value, minimum, maximum);
    return static_cast<int>(std::lround(clamped * stepsPerUnit));
}

double fromSteps(int steps) {
    const int bounded = std::clamp(steps, static_cast<int>(minimum * stepsPerUnit),
                                   static_cast<int>(maximum * stepsPerUnit));
    return bounded / static_cast<double>(stepsPerUnit);
}

bool isOff(double value) {
    return toSteps(value) == static_cast<int>(minimum * stepsPerUnit);
}

QString valueText(double value) {
    if (isOff(value))
        return QStringLiteral("关闭");
    return QString::number(normalize(value), 'f', 1) + u'x';
}

QString currentText(double value) {
    if (isOff(value))
        return QStringLiteral("当前：关闭（显示真实价格）");
    return QStringLiteral("当前：%1倍").arg(QString::number(normalize(value), 'f', 1));
}

} // namespace hc::priceMultiplier
