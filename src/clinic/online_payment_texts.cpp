#include "clinic/online_payment_texts.h"

#include "core/coerce.h"
#include "core/formats.h"

namespace hc::onlinePaymentTexts {

QString title(OnlinePaymentMode mode, PaymentMethod method) {
    switch (mode) {
    case OnlinePaymentMode::Prescription:
        return method == PaymentMethod::Wechat ? QStringLiteral("微信支付")
                                               : QStringLiteral("支付宝支付");
    case OnlinePaymentMode::Order:
        return QStringLiteral("继续支付");
    case OnlinePaymentMode::Mall:
        return QStringLiteral("积分商城支付");
    }
    return {};
}

QString subtitle(const OnlinePaymentRequest& request) {
    switch (request.mode) {
    case OnlinePaymentMode::Prescription:
        return QStringLiteral("订单号：") +
               (request.displayNumber.isEmpty() ? toText(request.targetId) : request.displayNumber);
    case OnlinePaymentMode::Order:
        return QStringLiteral("支付成功后订单才会进入审核制作");
    case OnlinePaymentMode::Mall:
        return QStringLiteral("支付成功后商城订单会进入处理流程");
    }
    return {};
}

std::optional<std::pair<QString, QString>> numberRow(const OnlinePaymentRequest& request) {
    // An order without its number has no row: an empty value reads as a missing order.
    if (request.mode == OnlinePaymentMode::Order && !request.prescriptionNo.isEmpty())
        return std::pair{QStringLiteral("处方号"), request.displayNumber.isEmpty()
                                                       ? request.prescriptionNo
                                                       : request.displayNumber};
    if (request.mode == OnlinePaymentMode::Mall)
        return std::pair{QStringLiteral("商城订单"), request.displayNumber};
    return std::nullopt;
}

QString amountCaption(OnlinePaymentMode mode) {
    return mode == OnlinePaymentMode::Prescription ? QStringLiteral("支付金额")
                                                   : QStringLiteral("待付金额");
}

QString amountText(const OnlinePaymentRequest& request, const OnlinePaymentState& state) {
    return moneyText(state.createdAmount.value_or(request.amount));
}

QStringList hint(OnlinePaymentMode mode, PaymentMethod method, bool started) {
    const bool wechat = method == PaymentMethod::Wechat;
    switch (mode) {
    case OnlinePaymentMode::Prescription:
        if (started)
            return {wechat ? QStringLiteral("请使用微信扫描二维码支付")
                           : QStringLiteral("已打开浏览器，请在浏览器中完成支付"),
                    QStringLiteral("支付完成后会自动跳转...")};
        return {wechat ? QStringLiteral("点击\"生成二维码\"将创建微信支付二维码")
                       : QStringLiteral("点击\"去支付\"将打开浏览器进入支付宝收银台")};
    case OnlinePaymentMode::Order:
        if (started)
            return {wechat ? QStringLiteral("请使用微信扫描二维码完成付款。付款后这里会自动刷新，"
                                            "也可以点击“我已支付”。")
                           : QStringLiteral("支付宝收银台已打开，请在浏览器完成付款。付款后这里会"
                                            "自动刷新，也可以点击“我已支付”。")};
        return {wechat ? QStringLiteral("点击“生成二维码”会创建微信支付二维码，本系统只在确认微"
                                        "信支付成功后更新订单状态。")
                       : QStringLiteral("点击“去支付”会打开支付宝官方收银台，本系统只在确认支"
                                        "付宝成功后更新订单状态。")};
    case OnlinePaymentMode::Mall:
        if (started)
            return {wechat ? QStringLiteral("请使用微信扫描二维码完成付款。付款后点击“我已支付”"
                                            "确认商城订单状态。")
                           : QStringLiteral("支付宝收银台已打开，请在浏览器完成付款。付款后点击"
                                            "“我已支付”确认商城订单状态。")};
        return {wechat ? QStringLiteral("点击“生成二维码”会创建微信支付二维码，确认成功后只更新"
                                        "商城订单。")
                       : QStringLiteral("点击“去支付”会打开支付宝官方收银台，确认成功后只更新商"
                                        "城订单。")};
    }
    return {};
}

Message message(const OnlinePaymentRequest& request, const OnlinePaymentState& state) {
    const QStringList current = hint(request.mode, state.method, state.started);
    const bool hasError = !state.errorText.isEmpty();
    // Right after a submission the waiting line stays in front; elsewhere a failure does.
    if (request.mode == OnlinePaymentMode::Prescription && state.started)
        return {MessageKind::Waiting, current};
    if (hasError)
        return {MessageKind::Error, {state.errorText}};
    if (state.started)
        return {MessageKind::Waiting, current};
    return {MessageKind::Info, current};
}

QString mainButton(const OnlinePaymentState& state) {
    if (state.started)
        return QStringLiteral("我已支付");
    if (state.resumeRequired)
        return QStringLiteral("核对并重新生成收银台");
    return state.method == PaymentMethod::Wechat ? QStringLiteral("生成二维码")
                                                 : QStringLiteral("去支付");
}

QString switchButton(PaymentMethod method) {
    return QStringLiteral("换用") + paymentMethodLabel(otherPaymentMethod(method));
}

} // namespace hc::onlinePaymentTexts
