#include "clinic/order_figures.h"

#include "clinic/order_service.h"
#include "core/formats.h"
#include "prescription/money.h"
#include "prescription/price_view.h"

#include <cmath>

namespace hc {

namespace {

const QColor amber(0xF5, 0x9E, 0x0B);
const QColor blue(0x3B, 0x82, 0xF6);
const QColor green(0x10, 0xB9, 0x81);
const QColor red(0xEF, 0x44, 0x44);
const QColor orange(0xF9, 0x73, 0x16);
const QColor lightGrey(0x9C, 0xA3, 0xAF);

bool usable(double amount) {
    return std::isfinite(amount) && amount > 0;
}

} // namespace

double orderFinalTotal(const OrderDetail& order) {
    if (order.priceMultiplier && usable(*order.priceMultiplier))
        return PriceView(*order.priceMultiplier).total(order.totalAmount, order.medicineTotal);
    if (usable(order.finalAmount))
        return order.finalAmount;
    return order.totalAmount;
}

OrderAmounts orderAmountsOf(const OrderDetail& order) {
    return OrderAmounts({order.totalAmount, orderFinalTotal(order), order.medicineTotal,
                         order.processingFee, order.shippingFee, order.isCorporateOrder});
}

QString signedMoneyText(double amount) {
    const qint64 cents = money::toCents(amount);
    const qint64 whole = cents < 0 ? -cents : cents;
    return (cents < 0 ? QStringLiteral("-¥") : QStringLiteral("¥")) + QString::number(whole / 100) +
           u'.' + QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString genderLabel(const QString& gender) {
    const QString text = gender.trimmed();
    const QString key = text.toLower();
    if (key == u"男" || key == u"male" || key == u"m" || key == u"1")
        return QStringLiteral("男");
    if (key == u"女" || key == u"female" || key == u"f" || key == u"2")
        return QStringLiteral("女");
    return text;
}

QList<OrderLineRow> orderLineRows(const OrderDetail& order) {
    const OrderAmounts amounts = orderAmountsOf(order);
    QList<double> subtotals;
    for (const OrderItem& item : order.items)
        subtotals.append(item.subtotal);
    const QList<double> shares = amounts.allocateMedicineItems(subtotals);
    const double ratio = amounts.pricedItemRatio();
    QList<OrderLineRow> rows;
    for (qsizetype i = 0; i < order.items.size(); ++i) {
        const OrderItem& item = order.items.at(i);
        rows.append({item.medicineName, formatDose(item.dosage) + item.unit,
                     priceText(item.unitPrice * ratio),
                     signedMoneyText(i < shares.size() ? shares.at(i) : 0)});
    }
    return rows;
}

QList<FeeRow> orderFeeRows(const OrderDetail& order) {
    const OrderAmounts amounts = orderAmountsOf(order);
    return {
        {QStringLiteral("药材费用"), signedMoneyText(amounts.displayedMedicineTotal())},
        {QStringLiteral("制作费用"),
         signedMoneyText(money::toYuan(amounts.displayedProcessingCents() -
                                       money::toCents(order.deliveryPackagingFee)))},
        {QStringLiteral("包装方式"), order.deliveryPackagingName},
        {QStringLiteral("发货包装费"), signedMoneyText(order.deliveryPackagingFee)},
        {QStringLiteral("配送费用"), signedMoneyText(amounts.displayedShippingFee())},
        {QStringLiteral("合计"), signedMoneyText(orderFinalTotal(order))},
    };
}

ColouredLabel orderBadge(const OrderDetail* order) {
    if (!order)
        return {QStringLiteral("未知"), lightGrey};
    if (order->refundReviewStatus == 3)
        return {QStringLiteral("已退款"), orange};
    const StatusBadge badge = orderStatusBadge(statusFactsOf(*order));
    return {badge.label, badge.colour};
}

ColouredLabel logisticsTag(int status) {
    switch (status) {
    case 1:
        return {QStringLiteral("已揽收"), blue};
    case 3:
        return {QStringLiteral("派送中"), amber};
    case 4:
        return {QStringLiteral("已签收"), green};
    case 5:
        return {QStringLiteral("异常"), red};
    default:
        return {QStringLiteral("运输中"), green};
    }
}

QColor refundReviewColour(std::optional<qint64> reviewStatus) {
    if (reviewStatus == 3)
        return green;
    if (reviewStatus == 4 || reviewStatus == 5)
        return red;
    return amber;
}

QString stepTimeText(const ProcessStep& step) {
    if (step.createdAt)
        return formatDateTime(step.createdAt);
    if (step.completedAt)
        return formatDateTime(step.completedAt);
    return step.isCompleted ? QStringLiteral("时间待核对") : QStringLiteral("时间待同步");
}

QString orderMissingText(const QString& reference) {
    return OrderService::isRecordReference(reference) ? QStringLiteral("开方记录不存在或已被删除")
                                                      : QStringLiteral("订单不存在或已被删除");
}

} // namespace hc
