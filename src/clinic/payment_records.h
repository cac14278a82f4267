#pragma once

#include <QString>

#include <optional>

namespace hc {

struct ServiceResult;

enum class PaymentMethod { Wechat, Alipay };

// "wechat" for WeChat Pay, "alipay_pc" for the Alipay PC cashier.
QString paymentMethodWireName(PaymentMethod method);
// "微信支付" or "支付宝".
QString paymentMethodLabel(PaymentMethod method);
PaymentMethod otherPaymentMethod(PaymentMethod method);

// Online payment status codes of an order.
namespace paymentStatus {
inline constexpr int pending = 1;
inline constexpr int paid = 2;
inline constexpr int failed = 3;
inline constexpr int refunded = 4;
} // namespace paymentStatus

// "待支付", "已支付", "支付失败", "已退款"; nothing for any other code.
std::optional<QString> paymentStatusLabel(int status);

// Shown whenever a status answer cannot say whether the payment went through.
QString unconfirmedPaymentText();

// The service's answer to creating a payment.
struct PaymentCreateResult {
    bool resumeRequired = false; // the order holds a pending payment that must be replaced
    bool success = false;
    QString message;
    std::optional<QString> paymentNo;
    std::optional<double> amount;
    std::optional<QString> payUrl;      // the Alipay cashier
    std::optional<QString> qrCodeImage; // the WeChat Pay code, usually a data address

    // A call that got no answer says so: "创建支付订单失败: {error}".
    static PaymentCreateResult fromService(const ServiceResult& result);
    static PaymentCreateResult refused(QString message);
};

// The service's answer to a status or sync request. Only a confirmed status 2 counts as paid.
struct PaymentStatusResult {
    std::optional<int> status;
    std::optional<QString> statusText;
    bool success = false;
    std::optional<QString> message;
    std::optional<int> prescriptionStatus; // the order's status code, 1–9
    bool unanswered = false;               // no answer came (no connection, time limit)

    static PaymentStatusResult fromService(const ServiceResult& result);

    bool isPaid() const { return success && status == paymentStatus::paid; }
    bool isUnconfirmed() const { return !success || !status; }
};

} // namespace hc
