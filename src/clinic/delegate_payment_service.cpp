#include "clinic/delegate_payment_service.h"

#include "core/async.h"
#include "core/service_client.h"
#include "core/strict_reply.h"
#include "core/unanswered_call.h"
#include "core/url.h"

namespace hc {

QCoro::Task<DelegateAnswer<DelegatePaymentInfo>>
DelegatePaymentService::create(QJsonValue prescriptionId) {
    using Answer = DelegateAnswer<DelegatePaymentInfo>;
    const QJsonObject body{{QStringLiteral("prescription_id"), prescriptionId}};
    // The token refresh counts against the same limit as the call.
    const std::optional<ServiceResult> result = co_await withTimeout(
        m_client.post(QStringLiteral("/payment/delegate"), body, {}, timeLimitMs), timeLimitMs);
    // No answer at all is the network's failure, not the service's refusal.
    if (!result || gotNoAnswer(*result))
        co_return Answer::unanswered();
    // A refusal carries the service's reason; an answer that only looks successful does not.
    if (!result->success)
        co_return Answer::rejected(result->message.isEmpty() ? delegateTexts::createFailed()
                                                             : result->message);
    if (result->code != 200 || !result->data.isObject())
        co_return Answer::rejected(delegateTexts::createFailed());
    const Result<DelegatePaymentInfo> info = readDelegatePaymentInfo(result->data.toObject());
    co_return info ? Answer::of(info.value()) : Answer::rejected(info.error());
}

QCoro::Task<DelegateAnswer<DelegateStatus>> DelegatePaymentService::fetchStatus(QString token) {
    using Answer = DelegateAnswer<DelegateStatus>;
    RequestOptions options;
    options.authenticated = false;
    options.timeoutMs = timeLimitMs;
    const RawOutcome outcome = co_await m_client.requests().requestRaw(
        "GET", QStringLiteral("/payment/delegate/") + encodeSegment(token), options);
    const QJsonValue data = replyBody(outcome).value(u"data");
    if (!isStrictSuccess(outcome) || !data.isObject())
        co_return Answer::rejected(delegateTexts::unconfirmed());
    const Result<DelegateStatus> status = readDelegateStatus(data.toObject());
    co_return status ? Answer::of(status.value()) : Answer::rejected(status.error());
}

} // namespace hc
