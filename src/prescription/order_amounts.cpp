#include "prescription/order_amounts.h"

#include "prescription/money.h"

#include <algorithm>
#include <cmath>

namespace hc {

namespace {

bool isPositive(double value) {
    return std::isfinite(value) && value > 0;
}

} // namespace

qint64 OrderAmounts::totalCents() const {
    return money::toCents(isPositive(m_values.finalAmount) ? m_values.finalAmount
                                                           : m_values.baseTotal);
}

qint64 OrderAmounts::shippingCents() const {
    return money::toCents(m_values.shippingFee);
}

qint64 OrderAmounts::pricedSubtotalCents() const {
    return std::max<qint64>(totalCents() - shippingCents(), 0);
}

qint64 OrderAmounts::displayedProcessingCents() const {
    return money::toCents(m_values.processingFee);
}

qint64 OrderAmounts::displayedMedicineCents() const {
    return std::max<qint64>(pricedSubtotalCents() - displayedProcessingCents(), 0);
}

double OrderAmounts::total() const {
    return money::toYuan(totalCents());
}

double OrderAmounts::displayedMedicineTotal() const {
    return money::toYuan(displayedMedicineCents());
}

double OrderAmounts::displayedProcessingFee() const {
    return money::toYuan(displayedProcessingCents());
}

double OrderAmounts::displayedShippingFee() const {
    return money::toYuan(shippingCents());
}

double OrderAmounts::pricedItemRatio() const {
    if (!isPositive(m_values.medicineTotal))
        return 1;
    const double ratio = displayedMedicineTotal() / m_values.medicineTotal;
    return std::isfinite(ratio) && ratio >= 0 ? ratio : 1;
}

QList<qint64> OrderAmounts::allocateMedicineCents(const QList<double>& rawSubtotals) const {
    QList<qint64> shares;
    if (rawSubtotals.isEmpty())
        return shares;
    const qint64 total = displayedMedicineCents();
    QList<double> weights;
    double weightSum = 0;
    for (double subtotal : rawSubtotals) {
        weights.append(isPositive(subtotal) ? subtotal : 0);
        weightSum += weights.last();
    }
    qint64 allocated = 0;
    for (qsizetype i = 0; i + 1 < weights.size(); ++i) {
        qint64 share = 0;
        if (weightSum > 0) {
            const long double exact =
                static_cast<long double>(total) * weights[i] / static_cast<long double>(weightSum);
            share =
                std::clamp<qint64>(static_cast<qint64>(std::llround(exact)), 0, total - allocated);
        }
        shares.append(share);
        allocated += share;
    }
    shares.append(total - allocated);
    return shares;
}

QList<double> OrderAmounts::allocateMedicineItems(const QList<double>& rawSubtotals) const {
    QList<double> yuan;
    for (qint64 cents : allocateMedicineCents(rawSubtotals))
        yuan.append(money::toYuan(cents));
    return yuan;
}

bool amountsMatch(std::optional<double> first, double second) {
    if (!first || !isPositive(*first) || !isPositive(second))
        return false;
    return money::toCents(*first) == money::toCents(second);
}

} // namespace hc
