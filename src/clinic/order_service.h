#pragma once

#include "clinic/order_detail.h"
#include "clinic/order_process.h"
#include "core/result.h"
#include "core/service_client.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace hc {

class Clock;

struct OrderFetch {
    bool strict = false;       // refuse replies that fail the validity rule or carry another code
    bool raiseOnError = false; // a failure other than "not found" becomes an error
    bool forReorder = false;
    bool failWithoutAnswer = false; // no answer at all fails with the failure's own text
};

// The order detail endpoints. `id` is an order reference: a record id (digits) or an order number.
class OrderService {
public:
    static constexpr auto loadFailedText = "暂时无法加载订单，请重试";

    OrderService(ServiceClient& client, const Clock& clock) : m_client(client), m_clock(clock) {}

    // Integer references are read from the record path, others from order management. Nothing
    // when the order is not found (404, 40004) or, unless raising, on any failure; the error
    // "暂时无法加载订单，请重试" for other failures when raising.
    QCoro::Task<Result<std::optional<OrderDetail>>> getOrderDetail(QString id, OrderFetch fetch);
    // The order for a follow-up: nothing when it is not found or refused; the failure's own text
    // when no answer came (no connection, time limit).
    QCoro::Task<Result<std::optional<OrderDetail>>> getReorderDetail(QString id);
    // Failures give an empty list or nothing.
    QCoro::Task<QList<ProcessStep>> getOrderProcessSteps(QString id);
    QCoro::Task<std::optional<LogisticsInfo>> getOrderLogistics(QString id);
    // The service's answer unchanged (its data may carry `requires_original_refund`); a call that
    // got no answer fails with "退单申请提交失败".
    QCoro::Task<ServiceResult> refundOrder(QString orderNo, QString reason);
    // With the reason "用户主动取消订单".
    QCoro::Task<ServiceResult> refundOrder(QString orderNo);

    static bool isRecordReference(const QString& id);

private:
    ServiceClient& m_client;
    const Clock& m_clock;
};

} // namespace hc
