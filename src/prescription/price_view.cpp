#include "prescription/price_view.h"

#include "prescription/money.h"
#include "prescription/order_amounts.h"

#include <cmath>

namespace hc {

double PriceView::coefficient() const {
    if (m_showRealPrice)
        return 1;
    return std::isfinite(m_priceMultiplier) && m_priceMultiplier > 0 ? m_priceMultiplier : 1;
}

double PriceView::medicineFee(double amount) const {
    return amount * coefficient();
}

qint64 PriceView::totalCents(double baseTotal, double medicineTotal) const {
    return money::toCents(baseTotal) +
           money::markupCents(money::toCents(medicineTotal), money::toBasisPoints(coefficient()));
}

double PriceView::total(double baseTotal, double medicineTotal) const {
    return money::toYuan(totalCents(baseTotal, medicineTotal));
}

PriceView::Components PriceView::components(double baseTotal, double medicineTotal,
                                            double processingFee, double shippingFee) const {
    const double shownTotal = total(baseTotal, medicineTotal);
    const OrderAmounts amounts(
        {shownTotal, shownTotal, medicineTotal, processingFee, shippingFee, false});
    return {amounts.displayedMedicineTotal(), amounts.displayedProcessingFee(),
            amounts.displayedShippingFee(), amounts.total()};
}

} // namespace hc
