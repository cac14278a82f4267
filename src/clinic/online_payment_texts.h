#pragma once

#include "clinic/online_payment_flow.h"

#include <QStringList>

#include <optional>
#include <utility>

// What the online payment dialog says in each mode and state.
namespace hc::onlinePaymentTexts {

QString title(OnlinePaymentMode mode, PaymentMethod method);
QString subtitle(const OnlinePaymentRequest& request);
// The caption and value of the order number row; nothing in mode Prescription, nor for an order
// without its prescription number.
std::optional<std::pair<QString, QString>> numberRow(const OnlinePaymentRequest& request);
QString amountCaption(OnlinePaymentMode mode);
// The created amount, or the expected one before a payment exists.
QString amountText(const OnlinePaymentRequest& request, const OnlinePaymentState& state);
// One or two lines.
QStringList hint(OnlinePaymentMode mode, PaymentMethod method, bool started);

enum class MessageKind { Info, Waiting, Error };
struct Message {
    MessageKind kind = MessageKind::Info;
    QStringList lines;
};
Message message(const OnlinePaymentRequest& request, const OnlinePaymentState& state);

// "我已支付" once started; before that the resume button or the method's own.
QString mainButton(const OnlinePaymentState& state);
// "换用支付宝" or "换用微信支付".
QString switchButton(PaymentMethod method);

} // namespace hc::onlinePaymentTexts
