#include "clinic/payment_records.h"

#include "core/coerce.h"
#include "core/unanswered_call.h"
#include "core/url.h"

#include <QJsonObject>

namespace hc {

namespace {

// A JSON number without a fraction inside [low, high].
std::optional<int> codeIn(const QJsonValue& value, int low, int high) {
    const std::optional<qint64> code = toIntOrNull(value);
    if (!code || *code < low || *code > high)
        return std::nullopt;
    return static_cast<int>(*code);
}

// The first member that carries a text; an empty text counts as missing.
std::optional<QString> firstText(const QJsonObject& record,
                                 std::initializer_list<QStringView> keys) {
    for (const QStringView key : keys) {
        const std::optional<QString> text = toTextOrNull(record.value(key));
        if (text && !text->isEmpty())
            return text;
    }
    return std::nullopt;
}

} // namespace

QString paymentMethodWireName(PaymentMethod method) {
    return method == PaymentMethod::Wechat ? QStringLiteral("wechat") : QStringLiteral("alipay_pc");
}

QString paymentMethodLabel(PaymentMethod method) {
    return method == PaymentMethod::Wechat ? QStringLiteral("微信支付") : QStringLiteral("支付宝");
}

PaymentMethod otherPaymentMethod(PaymentMethod method) {
    return method == PaymentMethod::Wechat ? PaymentMethod::Alipay : PaymentMethod::Wechat;
}

std::optional<QString> paymentStatusLabel(int status) {
    switch (status) {
    case paymentStatus::pending:
        return QStringLiteral("待支付");
    case paymentStatus::paid:
        return QStringLiteral("已支付");
    case paymentStatus::failed:
        return QStringLiteral("支付失败");
    case paymentStatus::refunded:
        return QStringLiteral("已退款");
    default:
        return std::nullopt;
    }
}

QString unconfirmedPaymentText() {
    return QStringLiteral(
        "支付结果暂时无法确认，请勿重复支付。可稍后继续查询，或到订单记录查看最新状态。");
}

PaymentCreateResult PaymentCreateResult::fromService(const ServiceResult& result) {
    PaymentCreateResult created;
    created.resumeRequired = result.code == 40925;
    created.success = result.success;
    created.message = gotNoAnswer(result) ? QStringLiteral("创建支付订单失败: ") + result.message
                                          : result.message;
    const QJsonObject data = asRecord(result.data);
    created.paymentNo = firstText(data, {u"payment_no"});
    const QJsonValue amount = data.value(u"amount");
    if (amount.isDouble())
        created.amount = amount.toDouble();
    const QJsonValue paramsValue = data.value(u"payment_params");
    const QJsonObject params = paramsValue.isObject() ? paramsValue.toObject() : QJsonObject();
    // Opened in the browser: only a secure address, like the patient's payment link.
    const auto address = firstText(params, {u"pay_url", u"payment_url", u"url"});
    if (address && httpsAddress(*address))
        created.payUrl = address;
    created.qrCodeImage = firstText(params, {u"qr_code_image", u"qrCodeImage"});
    return created;
}

PaymentCreateResult PaymentCreateResult::refused(QString message) {
    PaymentCreateResult created;
    created.message = std::move(message);
    return created;
}

PaymentStatusResult PaymentStatusResult::fromService(const ServiceResult& result) {
    PaymentStatusResult answer;
    const QJsonObject data = asRecord(result.data);
    if (result.success) {
        answer.status =
            codeIn(data.value(u"status"), paymentStatus::pending, paymentStatus::refunded);
        answer.prescriptionStatus = codeIn(data.value(u"prescription_status"), 1, 9);
    }
    if (answer.status)
        answer.statusText = paymentStatusLabel(*answer.status);
    answer.success = result.success && answer.status.has_value();
    answer.unanswered = gotNoAnswer(result);
    answer.message = answer.status ? std::optional<QString>(result.message)
                                   : std::optional<QString>(unconfirmedPaymentText());
    return answer;
}

} // namespace hc
