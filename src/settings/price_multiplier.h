#pragma once

#include <QString>

// The doctor's price multiplier as the settings screens show it: a number from 1 to 10 in steps
// of 0.1, where 1 means off.
namespace hc::priceMultiplier {

inline constexpr double minimum = 1.0;
inline constexpr double maximum = 10.0;
// Slider positions are tenths: 10 … 100.
inline constexpr int stepsPerUnit = 10;

// Within 1…10 and on a tenth; anything that is not a finite number counts as off.
double normalize(double value);
int toSteps(double value);
double fromSteps(int steps);
bool isOff(double value);

// "关闭" at 1, else the value with one decimal and "x" ("2.0x"); the slider's tooltip uses it too.
QString valueText(double value);
// The line under the slider: "当前：关闭（显示真实价格）" or "当前：2.0倍".
QString currentText(double value);

inline const QString description =
    QStringLiteral("仅药材费按系数展示，制作费和快递费不变；对公结算金额不受影响");

} // namespace hc::priceMultiplier
