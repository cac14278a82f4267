#include "mall/point_mall_service.h"

#include "core/coerce.h"
#include "core/service_client.h"
#include "core/url.h"

#include <QJsonArray>

namespace hc {

QJsonObject MallOrderRequest::toJson() const {
    QJsonObject body{{QStringLiteral("product_id"), productId},
                     {QStringLiteral("quantity"), quantity},
                     {QStringLiteral("payment_mode"), paymentModeName(paymentMode)},
                     {QStringLiteral("remark"), QString()}};
    if (addressId) {
        body.insert(QStringLiteral("address_id"), *addressId);
    } else {
        body.insert(QStringLiteral("recipient_name"), recipient.name);
        body.insert(QStringLiteral("recipient_phone"), recipient.phone);
        body.insert(QStringLiteral("recipient_address"), recipient.address);
    }
    return body;
}

QCoro::Task<std::optional<MallSummary>> PointMallService::getPointMallSummary() {
    const ServiceResult result = co_await m_client.get(QStringLiteral("/point-mall/summary"));
    if (!result.success || !result.data.isObject())
        co_return std::nullopt;
    co_return MallSummary::fromJson(result.data.toObject());
}

QCoro::Task<Result<QList<MallProduct>>>
PointMallService::getPointMallProducts(std::optional<qint64> categoryId, QString keyword) {
    Query query{{QStringLiteral("page_size"), productPageSize}};
    if (categoryId)
        query.append({QStringLiteral("category_id"), *categoryId});
    keyword = keyword.trimmed();
    if (!keyword.isEmpty())
        query.append({QStringLiteral("keyword"), keyword});
    const ServiceResult result =
        co_await m_client.get(QStringLiteral("/point-mall/products"), query);
    if (!result.success)
        co_return Result<QList<MallProduct>>::fail(result.message);
    const QJsonObject data = asRecord(result.data);
    const QJsonArray items = result.data.isArray()           ? result.data.toArray()
                             : data.value(u"list").isArray() ? data.value(u"list").toArray()
                                                             : asList(data.value(u"products"));
    QList<MallProduct> products;
    for (const QJsonValue& item : items)
        products.append(MallProduct::fromJson(item));
    co_return Result<QList<MallProduct>>::ok(products);
}

QCoro::Task<std::optional<MallProduct>> PointMallService::getPointMallProductDetail(qint64 id) {
    const ServiceResult result = co_await m_client.get(QStringLiteral("/point-mall/products/") +
                                                       encodeSegment(QString::number(id)));
    if (!result.success || !result.data.isObject())
        co_return std::nullopt;
    co_return MallProduct::fromJson(result.data);
}

QCoro::Task<Result<MallOrder>> PointMallService::createPointMallOrder(MallOrderRequest order) {
    const ServiceResult result =
        co_await m_client.post(QStringLiteral("/point-mall/orders"), order.toJson());
    if (!result.success || !isPresent(result.data)) {
        const QString message = result.success || result.message.isEmpty()
                                    ? QStringLiteral("创建订单失败")
                                    : result.message;
        co_return Result<MallOrder>::fail(message);
    }
    const MallOrder created = MallOrder::fromJson(asRecord(result.data), order.paymentMode);
    if (created.id <= 0 || created.orderNo.trimmed().isEmpty())
        co_return Result<MallOrder>::fail(
            QStringLiteral("商城订单返回信息不完整，请核对订单后再操作"));
    co_return Result<MallOrder>::ok(created);
}

} // namespace hc
