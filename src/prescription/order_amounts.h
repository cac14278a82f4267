#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

namespace hc {

// The amounts of one order as shown: the shown parts always add up to the shown total, because
// everything is decided in whole cents.
class OrderAmounts {
public:
    struct Values {
        double baseTotal = 0;
        double finalAmount = 0;
        double medicineTotal = 0;
        double processingFee = 0;
        double shippingFee = 0;
        bool isCorporateOrder = false;
    };

    explicit OrderAmounts(Values values) : m_values(values) {}

    bool isCorporateOrder() const { return m_values.isCorporateOrder; }

    qint64 totalCents() const;
    qint64 shippingCents() const;
    qint64 pricedSubtotalCents() const;
    qint64 displayedProcessingCents() const;
    qint64 displayedMedicineCents() const;

    double total() const;
    double displayedMedicineTotal() const;
    double displayedProcessingFee() const;
    double displayedShippingFee() const;

    // Factor for the unit prices of order lines.
    double pricedItemRatio() const;
    // Splits the shown medicine amount over the order lines by their raw subtotals; the shares
    // (in yuan) add up exactly to the shown medicine total.
    QList<double> allocateMedicineItems(const QList<double>& rawSubtotals) const;
    QList<qint64> allocateMedicineCents(const QList<double>& rawSubtotals) const;

private:
    Values m_values;
};

// Whether two amounts give the same cents; false when the first is absent, either is not a finite
// number, or either is 0 or less.
bool amountsMatch(std::optional<double> first, double second);

} // namespace hc
