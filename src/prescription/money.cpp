#include "prescription/money.h"

#include <algorithm>
#include <cmath>

namespace hc::money {

namespace {

// Far beyond any real amount, yet with room for the coefficient arithmetic below.
constexpr qint64 maxCents = 1'000'000'000'000'000;

qint64 roundClamped(double value) {
    if (!std::isfinite(value))
        return 0;
    const double limit = static_cast<double>(maxCents);
    return static_cast<qint64>(std::clamp(std::round(value), -limit, limit));
}

// Floor division for a positive denominator; the 128-bit numerator cannot overflow.
__int128 floorDiv(__int128 numerator, __int128 denominator) {
    __int128 quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0)
        --quotient;
    return quotient;
}

} // namespace

qint64 toCents(double yuan) {
    return std::isfinite(yuan) ? roundClamped(yuan * 100.0) : 0;
}

double toYuan(qint64 cents) {
    return static_cast<double>(cents) / 100.0;
}

qint64 toBasisPoints(double coefficient) {
    return roundClamped(coefficient * 10000.0);
}

qint64 markupCents(qint64 cents, qint64 basisPoints) {
    const __int128 numerator = static_cast<__int128>(cents) * (basisPoints - 10000) + 5000;
    const __int128 markup = floorDiv(numerator, 10000);
    return static_cast<qint64>(std::clamp<__int128>(markup, -maxCents, maxCents));
}

} // namespace hc::money
