#include "clinic/order_service.h"

#include "core/unanswered_call.h"

#include "core/coerce.h"
#include "core/url.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace hc {

namespace {

QString orderPath(const QString& id) {
    return QStringLiteral("/order-management/orders/") + encodeSegment(id);
}

bool isNotFound(const ServiceResult& result) {
    return result.code == 404 || result.code == 40004;
}

} // namespace

bool OrderService::isRecordReference(const QString& id) {
    static const QRegularExpression integer(QStringLiteral(R"(^-?\d+$)"));
    return integer.match(id).hasMatch();
}

QCoro::Task<Result<std::optional<OrderDetail>>> OrderService::getOrderDetail(QString id,
                                                                             OrderFetch fetch) {
    using Answer = Result<std::optional<OrderDetail>>;
    const bool recordPath = isRecordReference(id);
    const QString path =
        recordPath ? QStringLiteral("/records/") + encodeSegment(id) : orderPath(id);
    Query query;
    if (fetch.forReorder)
        query.append({QStringLiteral("for_reorder"), QStringLiteral("1")});
    const ServiceResult result = co_await m_client.get(path, query);
    if (result.success && isPresent(result.data)) {
        const bool codeAccepted = result.code == 200 || result.code == 0;
        if (fetch.strict && (!codeAccepted || !isValidOrder(result.data)))
            co_return Answer::ok(std::nullopt);
        OrderDetail order = OrderDetail::fromJson(result.data, m_clock);
        if (recordPath && order.prescriptionId <= 0)
            order.prescriptionId = order.id;
        co_return Answer::ok(std::move(order));
    }
    if (fetch.failWithoutAnswer && gotNoAnswer(result))
        co_return Answer::fail(result.message);
    if (fetch.raiseOnError && !isNotFound(result))
        co_return Answer::fail(QString::fromUtf8(loadFailedText));
    co_return Answer::ok(std::nullopt);
}

QCoro::Task<Result<std::optional<OrderDetail>>> OrderService::getReorderDetail(QString id) {
    return getOrderDetail(std::move(id), {false, false, true, true});
}

QCoro::Task<QList<ProcessStep>> OrderService::getOrderProcessSteps(QString id) {
    const ServiceResult result = co_await m_client.get(orderPath(id) + QStringLiteral("/process"));
    QList<ProcessStep> steps;
    if (result.success && isPresent(result.data)) {
        for (const QJsonValue& step : asList(result.data))
            steps.append(ProcessStep::fromJson(step));
    }
    co_return steps;
}

QCoro::Task<std::optional<LogisticsInfo>> OrderService::getOrderLogistics(QString id) {
    const ServiceResult result =
        co_await m_client.get(orderPath(id) + QStringLiteral("/logistics"));
    if (!result.success || !isPresent(result.data))
        co_return std::nullopt;
    co_return LogisticsInfo::fromJson(result.data);
}

QCoro::Task<ServiceResult> OrderService::refundOrder(QString orderNo, QString reason) {
    // Built before the wait: g++ 12 cannot keep a braced list alive across co_await.
    QJsonObject body;
    body.insert(QStringLiteral("reason"), reason);
    const QString path = QStringLiteral("/payment/refund/") + encodeSegment(orderNo);
    const ServiceResult result = co_await m_client.post(path, body);
    // No answer at all (no network, time limit): the application did not get through.
    if (gotNoAnswer(result))
        co_return ServiceResult::failure(QStringLiteral("退单申请提交失败"), result.code);
    co_return result;
}

QCoro::Task<ServiceResult> OrderService::refundOrder(QString orderNo) {
    return refundOrder(std::move(orderNo), QStringLiteral("用户主动取消订单"));
}

} // namespace hc
