/*
 * Checks the money helpers, PriceView, OrderAmounts and amountsMatch with fixed and data-driven Qt
 * test cases. Amounts are compared in whole cents through money::toCents, so each expected value
 * is an integer cent count or a yuan value converted back from one. The PriceView rows cover the
 * price coefficient, its fallback to 1 and the real-price switch. The OrderAmounts cases cover the
 * choice between base and final totals, the clamping of negative subtotals and the split of the
 * medicine total across lines.
 */
#include "prescription/money.h"
#include "prescription/order_amounts.h"
#include "prescription/price_view.h"

#include <QTest>

#include <limits>

using namespace hc;

namespace {

// NaN and infinity feed the rows that expect unusable input to fall back: to zero cents, to a
// coefficient of 1, to a ratio of 1, to a zero weight or to no match.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

// Builds an OrderAmounts from the five amounts in the order the tests pass them, with the sixth
// member fixed to false.
OrderAmounts amounts(double baseTotal, double finalAmount, double medicineTotal,
                     double processingFee, double shippingFee) {
    return OrderAmounts({baseTotal, finalAmount, medicineTotal, processingFee, shippingFee, false});
}

} // namespace

class TestPriceArithmetic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cents_data() {
        QTest::addColumn<double>("yuan");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("plain") << 12.34 << qint64(1234);
        // 0.125 yuan is 12.5 cents and the row expects 13, so halves round up; the next row
        // expects −13 for −12.5, so negative halves round away from zero.
        QTest::newRow("half up") << 0.125 << qint64(13);
        QTest::newRow("half away from zero below 0") << -0.125 << qint64(-13);
        // 100.004 yuan is 10000.4 cents, below the half, so it stays at 10000.
        QTest::newRow("below half") << 100.004 << qint64(10000);
        QTest::newRow("not a number") << notANumber << qint64(0);
        QTest::newRow("infinite") << infinite << qint64(0);
    }
    void cents() {
        QFETCH(double, yuan);
        QFETCH(qint64, cents);
        QCOMPARE(money::toCents(yuan), cents);
    }

    void shownTotal_data() {
        QTest::addColumn<double>("multiplier");
        QTest::addColumn<bool>("showRealPrice");
        QTest::addColumn<double>("baseTotal");
        QTest::addColumn<double>("medicineTotal");
        QTest::addColumn<qint64>("totalCents");
        // Only the medicine part is marked up: 100 yuan base plus 60 × 0.5 = 30 yuan of mark-up
        // gives 130 yuan, which is 13000 cents.
        QTest::newRow("coefficient 1.5") << 1.5 << false << 100.0 << 60.0 << qint64(13000);
        QTest::newRow("coefficient 0 counts as 1")
            << 0.0 << false << 100.0 << 60.0 << qint64(10000);
        QTest::newRow("negative counts as 1") << -2.0 << false << 100.0 << 60.0 << qint64(10000);
        QTest::newRow("not a number counts as 1")
            << notANumber << false << 100.0 << 60.0 << qint64(10000);
        // With the real price shown the coefficient is ignored and the 100 yuan base comes back
        // unchanged.
        QTest::newRow("real price shown") << 1.5 << true << 100.0 << 60.0 << qint64(10000);
        // Coefficient 0.5: the mark-up is negative and must be floored, not truncated.
        // 2 cents: ⌊(2 × −5000 + 5000) ÷ 10000⌋ = ⌊−0.5⌋ = −1; truncation would give 0.
        QTest::newRow("0.5 on 2 cents") << 0.5 << false << 1.0 << 0.02 << qint64(99);
        // 3 cents: −1.5 cents rounded half up is −1.
        QTest::newRow("0.5 on 3 cents") << 0.5 << false << 1.0 << 0.03 << qint64(99);
        // The mark-up on 1 cent is −0.5 cent, and ⌊(1 × −5000 + 5000) ÷ 10000⌋ = 0, so the total
        // stays at 100 cents.
        QTest::newRow("0.5 on 1 cent") << 0.5 << false << 1.0 << 0.01 << qint64(100);
        QTest::newRow("0.5 on 60 yuan") << 0.5 << false << 100.0 << 60.0 << qint64(7000);
        // 10 cents × 0.15 = 1.5 cents of mark-up, rounded half up to 2, so 1000 + 2 = 1002 cents.
        QTest::newRow("1.15 half up") << 1.15 << false << 10.0 << 0.10 << qint64(1002);
    }
    void shownTotal() {
        QFETCH(double, multiplier);
        QFETCH(bool, showRealPrice);
        QFETCH(double, baseTotal);
        QFETCH(double, medicineTotal);
        QFETCH(qint64, totalCents);
        const PriceView view(multiplier, showRealPrice);
        QCOMPARE(view.totalCents(baseTotal, medicineTotal), totalCents);
        // total() must equal the cent result converted back to yuan, so the yuan and cent paths
        // cannot drift apart.
        QCOMPARE(view.total(baseTotal, medicineTotal), money::toYuan(totalCents));
    }

    void componentsAddUp() {
        // A view built from a coefficient alone marks up: the parts 90 + 25 + 15 add up to the 130
        // total, which also equals 100 base plus 30 of mark-up.
        const PriceView view(1.5);
        QCOMPARE(view.medicineFee(60), 90.0);
        const auto parts = view.components(100, 60, 25, 15);
        QCOMPARE(parts.total, 130.0);
        QCOMPARE(parts.shippingFee, 15.0);
        QCOMPARE(parts.processingFee, 25.0);
        QCOMPARE(parts.medicineTotal, 90.0);
    }

    void orderAmounts() {
        // A final amount of 0 makes the order use the 88.8 base; the medicine shown is 8880 − 2000
        // − 1200 = 5680 cents after the processing and shipping fees.
        const OrderAmounts usesBase = amounts(88.8, 0, 50, 20, 12);
        QCOMPARE(usesBase.totalCents(), qint64(8880));
        QCOMPARE(usesBase.displayedMedicineCents(), qint64(5680));
        QCOMPARE(usesBase.displayedProcessingFee(), 20.0);

        // A non-zero final amount replaces the base: the medicine shown is 70 − 20 − 12 = 38, and
        // the ratio 38 ÷ 50 scales the lines against the recorded medicine total.
        const OrderAmounts usesFinal = amounts(88.8, 70, 50, 20, 12);
        QCOMPARE(usesFinal.total(), 70.0);
        QCOMPARE(usesFinal.displayedMedicineTotal(), 38.0);
        QCOMPARE(usesFinal.pricedItemRatio(), 38.0 / 50.0);

        // Shipping of 30 exceeds the 10 total; the subtraction would go negative, and the expected
        // zeros show it is clamped instead.
        const OrderAmounts shippingAboveTotal = amounts(10, 0, 8, 2, 30);
        QCOMPARE(shippingAboveTotal.pricedSubtotalCents(), qint64(0));
        QCOMPARE(shippingAboveTotal.displayedMedicineTotal(), 0.0);
        QCOMPARE(shippingAboveTotal.pricedItemRatio(), 0.0);

        // A zero or NaN medicine total leaves nothing to divide by, so the ratio falls back to 1.
        QCOMPARE(amounts(10, 0, 0, 0, 0).pricedItemRatio(), 1.0);
        QCOMPARE(amounts(10, 0, notANumber, 0, 0).pricedItemRatio(), 1.0);
    }

    void allocation_data() {
        QTest::addColumn<double>("medicineTotal");
        QTest::addColumn<QList<double>>("subtotals");
        QTest::addColumn<QList<qint64>>("shares");
        // 1000 cents over three equal weights gives 333 each, and the leftover cent goes to the
        // last line so the shares still sum to 1000.
        QTest::newRow("three equal lines")
            << 10.0 << QList<double>{1, 1, 1} << QList<qint64>{333, 333, 334};
        // With no positive weight, the whole amount lands on the last line.
        QTest::newRow("all weights zero")
            << 10.0 << QList<double>{0, 0, 0} << QList<qint64>{0, 0, 1000};
        QTest::newRow("unusable weights count as zero")
            << 10.0 << QList<double>{notANumber, -3, 2} << QList<qint64>{0, 0, 1000};
        QTest::newRow("proportional") << 9.0 << QList<double>{2, 1} << QList<qint64>{600, 300};
        QTest::newRow("one line") << 7.77 << QList<double>{5} << QList<qint64>{777};
        // No lines gives an empty list; the sum check then expects 0 instead of the displayed
        // medicine cents.
        QTest::newRow("no lines") << 7.77 << QList<double>{} << QList<qint64>{};
    }
    void allocation() {
        QFETCH(double, medicineTotal);
        QFETCH(QList<double>, subtotals);
        QFETCH(QList<qint64>, shares);
        // The base total equals the medicine total and every fee is zero, so
        // displayedMedicineCents is just the medicine total in cents.
        const OrderAmounts order = amounts(medicineTotal, 0, medicineTotal, 0, 0);
        const QList<qint64> allocated = order.allocateMedicineCents(subtotals);
        QCOMPARE(allocated, shares);
        qint64 sum = 0;
        for (qint64 share : allocated)
            sum += share;
        // Whatever the weights, the cent shares must add up exactly to the displayed medicine
        // amount.
        QCOMPARE(sum, subtotals.isEmpty() ? 0 : order.displayedMedicineCents());
        // allocateMedicineItems must give one entry per subtotal, the same count as the cent
        // shares.
        QCOMPARE(order.allocateMedicineItems(subtotals).size(), shares.size());
    }

    void matching_data() {
        QTest::addColumn<std::optional<double>>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<bool>("match");
        QTest::newRow("same cents") << std::optional<double>(12.3) << 12.30 << true;
        // Matching works at cent precision: 100.004 rounds to 10000 cents, as 100.00 does.
        QTest::newRow("below half a cent") << std::optional<double>(100.004) << 100.00 << true;
        QTest::newRow("one cent apart") << std::optional<double>(99.99) << 100.00 << false;
        QTest::newRow("12.3 vs 12.31") << std::optional<double>(12.3) << 12.31 << false;
        // Equal amounts still fail to match when they are zero or negative, and an absent or NaN
        // first value never matches.
        QTest::newRow("both zero") << std::optional<double>(0.0) << 0.0 << false;
        QTest::newRow("negative") << std::optional<double>(-5.0) << -5.0 << false;
        QTest::newRow("absent") << std::optional<double>() << 10.0 << false;
        QTest::newRow("not a number") << std::optional<double>(notANumber) << 10.0 << false;
    }
    void matching() {
        QFETCH(std::optional<double>, first);
        QFETCH(double, second);
        QFETCH(bool, match);
        QCOMPARE(amountsMatch(first, second), match);
    }
};

QTEST_GUILESS_MAIN(TestPriceArithmetic)
#include "tst_price_arithmetic.moc"
