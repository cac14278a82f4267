#include "mall/mall_records.h"

#include "core/coerce.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QtNumeric>

namespace hc {

namespace {

std::optional<QString> textOrNothing(const QJsonValue& value) {
    if (!isPresent(value))
        return std::nullopt;
    return toText(value);
}

} // namespace

MallProduct MallProduct::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    MallProduct product;
    product.id = toInt(record.value(u"id"));
    product.name = toName(record.value(u"name"));
    product.subtitle = toText(record.value(u"subtitle"));
    product.description = toText(record.value(u"description"));
    product.imageUrl = toText(record.value(u"image_url"));
    product.proxyImageUrl = textOrNothing(record.value(u"proxy_image_url"));
    product.pointsPrice = toInt(record.value(u"points_price"));
    const QJsonValue cash = isPresent(record.value(u"cash_price")) ? record.value(u"cash_price")
                                                                   : record.value(u"price");
    product.cashPrice = toNumber(cash);
    product.stock = toInt(record.value(u"stock"));
    product.paymentModes =
        textOrNothing(record.value(u"payment_modes")).value_or(QStringLiteral("points,cash"));
    product.isFeatured = record.value(u"is_featured") == QJsonValue(true);
    product.isHot = record.value(u"is_hot") == QJsonValue(true);
    return product;
}

bool MallProduct::offers(MallPaymentMode mode) const {
    return paymentModes.contains(paymentModeName(mode));
}

bool MallProduct::purchasable() const {
    return offers(MallPaymentMode::Points) || offers(MallPaymentMode::Cash);
}

MallPaymentMode MallProduct::firstMode() const {
    return offers(MallPaymentMode::Points) ? MallPaymentMode::Points : MallPaymentMode::Cash;
}

MallSummary MallSummary::fromJson(const QJsonObject& data) {
    MallSummary summary;
    if (data.value(u"point_summary").isObject())
        summary.pointSummary = data.value(u"point_summary").toObject();
    for (const QJsonValue& item : asList(data.value(u"categories"))) {
        const QJsonObject record = asRecord(item);
        summary.categories.append({toInt(record.value(u"id")), toText(record.value(u"name"))});
    }
    return summary;
}

qint64 MallSummary::currentPoints() const {
    if (!pointSummary)
        return 0;
    const QJsonValue points = pointSummary->value(u"current_points");
    if (points.isDouble())
        return toInt(points);
    if (points.isString()) {
        static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
        const QRegularExpressionMatch match = leading.match(points.toString());
        return match.hasMatch() ? match.captured(1).toLongLong() : 0;
    }
    return 0;
}

QString MallSummary::levelName() const {
    const QJsonValue level = pointSummary ? pointSummary->value(u"level_name") : QJsonValue();
    return textOrNothing(level).value_or(QStringLiteral("普通会员"));
}

QString MallSummary::discountText() const {
    const QJsonValue discount = pointSummary ? pointSummary->value(u"discount_text") : QJsonValue();
    return textOrNothing(discount).value_or(QStringLiteral("无折扣"));
}

MallOrder MallOrder::fromJson(const QJsonObject& data, MallPaymentMode sentMode) {
    MallOrder order;
    order.id = toInt(data.value(u"id"));
    order.orderNo = toText(data.value(u"order_no"));
    // Only the two names count; anything else (a missing mode, "CASH", "") keeps the mode the
    // order was placed in, so a cash order is never taken for a settled exchange.
    const std::optional<QString> mode = textOrNothing(data.value(u"payment_mode"));
    if (mode == paymentModeName(MallPaymentMode::Cash))
        order.paymentMode = MallPaymentMode::Cash;
    else if (mode == paymentModeName(MallPaymentMode::Points))
        order.paymentMode = MallPaymentMode::Points;
    else
        order.paymentMode = sentMode;
    order.totalAmount = toNumber(data.value(u"total_amount"));
    return order;
}

QString paymentModeName(MallPaymentMode mode) {
    return mode == MallPaymentMode::Cash ? QStringLiteral("cash") : QStringLiteral("points");
}

QString productImageAddress(const MallProduct& product, const QString& apiHost) {
    if (product.imageUrl.startsWith(u"http"))
        return product.imageUrl;
    if (product.proxyImageUrl)
        return apiHost + *product.proxyImageUrl;
    if (product.imageUrl.startsWith(u'/'))
        return apiHost + product.imageUrl;
    return product.imageUrl;
}

bool canDecreaseQuantity(int quantity) {
    return quantity > 1;
}

bool canIncreaseQuantity(int quantity, qint64 stock) {
    return stock <= 0 || quantity < stock;
}

bool pointsCoverOneMore(int quantity, qint64 pointsPrice, std::optional<qint64> available) {
    return !available || pointsPrice <= 0 || pointsPrice * (quantity + 1) <= *available;
}

QString mallTotalText(const MallProduct& product, MallPaymentMode mode, int quantity) {
    qint64 total = 0;
    if (mode == MallPaymentMode::Points) {
        if (qMulOverflow(product.pointsPrice, qint64(quantity), &total))
            return QStringLiteral("合计 — 积分");
        return QStringLiteral("合计 %1 积分").arg(total);
    }
    // In whole cents, so 3 × 19.90 shows 59.70 and never 59.69.
    const auto cents = roundedWhole(product.cashPrice * 100);
    if (!cents || qMulOverflow(*cents, qint64(quantity), &total))
        return QStringLiteral("合计 ¥—");
    return QStringLiteral("合计 ¥%1").arg(static_cast<double>(total) / 100, 0, 'f', 2);
}

QString stockText(qint64 stock) {
    return stock < 0 ? QStringLiteral("库存充足") : QStringLiteral("库存 %1").arg(stock);
}

} // namespace hc
