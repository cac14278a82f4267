#pragma once

#include <QtGlobal>

namespace hc {

// How the doctor's price coefficient shows amounts. Only the medicine fee is scaled; processing and
// shipping are shown unchanged, and the amount charged is never changed by it.
class PriceView {
public:
    struct Components {
        double medicineTotal = 0;
        double processingFee = 0;
        double shippingFee = 0;
        double total = 0;
    };

    explicit PriceView(double priceMultiplier, bool showRealPrice = false)
        : m_priceMultiplier(priceMultiplier), m_showRealPrice(showRealPrice) {}

    double priceMultiplier() const { return m_priceMultiplier; }
    bool showRealPrice() const { return m_showRealPrice; }

    double coefficient() const;
    double medicineFee(double amount) const;
    qint64 totalCents(double baseTotal, double medicineTotal) const;
    double total(double baseTotal, double medicineTotal) const;
    Components components(double baseTotal, double medicineTotal, double processingFee,
                          double shippingFee) const;

private:
    double m_priceMultiplier;
    bool m_showRealPrice;
};

} // namespace hc
