#include "clinic/payment_service.h"

#include "core/coerce.h"
#include "core/service_client.h"
#include "core/url.h"

#include <QJsonObject>

#include <cmath>

namespace hc {

namespace {

constexpr qint64 maxSafeInteger = 9007199254740991; // 2^53 − 1

QString mallOrderPath(const QJsonValue& id, QStringView tail) {
    return QStringLiteral("/point-mall/orders/") + encodeSegment(toText(id)) + tail;
}

void addMethod(QJsonObject& body, PaymentMethod method) {
    body.insert(QStringLiteral("payment_method"), paymentMethodWireName(method));
    if (method == PaymentMethod::Wechat)
        body.insert(QStringLiteral("payment_scene"), QStringLiteral("native"));
}

} // namespace

std::optional<qint64> safePrescriptionId(const QJsonValue& id) {
    std::optional<qint64> whole;
    if (id.isDouble()) {
        const double number = id.toDouble();
        if (std::isfinite(number) && std::trunc(number) == number &&
            std::fabs(number) <= double(maxSafeInteger))
            whole = static_cast<qint64>(number);
    } else if (id.isString()) {
        whole = parseInteger(id.toString());
    }
    if (!whole || *whole <= 0 || *whole > maxSafeInteger)
        return std::nullopt;
    return whole;
}

QCoro::Task<PaymentCreateResult> PaymentService::createPCPayment(QJsonValue prescriptionId,
                                                                 PaymentMethod method,
                                                                 bool replacePending) {
    const std::optional<qint64> id = safePrescriptionId(prescriptionId);
    if (!id)
        co_return PaymentCreateResult::refused(QStringLiteral("处方编号无效，请刷新订单后重试"));
    QJsonObject body{{QStringLiteral("prescription_id"), double(*id)}};
    addMethod(body, method);
    if (replacePending)
        body.insert(QStringLiteral("replace_pending_payment"), true);
    const ServiceResult result = co_await m_client.post(QStringLiteral("/payment/create"), body);
    co_return PaymentCreateResult::fromService(result);
}

QCoro::Task<PaymentCreateResult> PaymentService::createPointMallPCPayment(QJsonValue mallOrderId,
                                                                          PaymentMethod method) {
    QJsonObject body{{QStringLiteral("point_mall_order_id"), mallOrderId}};
    addMethod(body, method);
    const ServiceResult result = co_await m_client.post(mallOrderPath(mallOrderId, u"/pay"), body);
    co_return PaymentCreateResult::fromService(result);
}

QCoro::Task<PaymentStatusResult> PaymentService::queryPaymentStatus(QString number,
                                                                    bool withOrderProgress) {
    Query query;
    if (withOrderProgress)
        query.append({QStringLiteral("order_progress"), QStringLiteral("1")});
    const ServiceResult result =
        co_await m_client.get(QStringLiteral("/payment/status/") + encodeSegment(number), query);
    co_return PaymentStatusResult::fromService(result);
}

QCoro::Task<PaymentStatusResult>
PaymentService::queryPointMallPaymentStatus(QJsonValue mallOrderId) {
    const ServiceResult result =
        co_await m_client.get(mallOrderPath(mallOrderId, u"/payment-status"));
    co_return PaymentStatusResult::fromService(result);
}

QCoro::Task<PaymentStatusResult> PaymentService::syncPaymentStatus(QString prescriptionNo) {
    const ServiceResult result =
        co_await m_client.post(QStringLiteral("/payment/sync/") + encodeSegment(prescriptionNo));
    co_return PaymentStatusResult::fromService(result);
}

QCoro::Task<PaymentStatusResult>
PaymentService::syncPointMallPaymentStatus(QJsonValue mallOrderId) {
    const ServiceResult result =
        co_await m_client.post(mallOrderPath(mallOrderId, u"/sync-payment"));
    co_return PaymentStatusResult::fromService(result);
}

} // namespace hc
