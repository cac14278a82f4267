#include "mall/mall_checkout.h"

#include "core/feedback.h"
#include "settings/address_store.h"

#include <QPointer>

namespace hc {

MallCheckout::MallCheckout(PointMallService& service, AddressStore& addresses, Feedback& feedback,
                           MallCheckoutPrompts& prompts, QObject* parent)
    : QObject(parent), m_service(service), m_addresses(addresses), m_feedback(feedback),
      m_prompts(prompts) {}

void MallCheckout::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

QCoro::Task<MallCheckoutOutcome> MallCheckout::order(MallProduct product, MallPaymentMode mode,
                                                     int quantity) {
    if (m_busy)
        co_return MallCheckoutOutcome::Stopped;
    QPointer<MallCheckout> self(this);
    setBusy(true);

    MallOrderRequest request;
    request.productId = product.id;
    request.quantity = quantity;
    request.paymentMode = mode;
    std::optional<Address> address = m_addresses.defaultAddress();
    if (!address) {
        address = co_await m_addresses.getDefaultAddress();
        if (!self)
            co_return MallCheckoutOutcome::Stopped;
    }
    if (address) {
        request.addressId = address->id;
    } else {
        const std::optional<MallRecipient> recipient = co_await m_prompts.askRecipient();
        if (!self)
            co_return MallCheckoutOutcome::Stopped;
        if (!recipient) {
            setBusy(false);
            co_return MallCheckoutOutcome::Stopped;
        }
        request.recipient = *recipient;
    }

    const Result<MallOrder> created = co_await m_service.createPointMallOrder(request);
    if (!self)
        co_return MallCheckoutOutcome::Stopped;
    setBusy(false);
    if (!created) {
        m_feedback.error(created.error());
        co_return MallCheckoutOutcome::Failed;
    }
    const MallOrder& order = created.value();
    if (order.paymentMode == MallPaymentMode::Points) {
        m_feedback.success(QStringLiteral("兑换成功，订单号 %1").arg(order.orderNo));
        co_return MallCheckoutOutcome::Settled;
    }

    OnlinePaymentRequest payment;
    payment.mode = OnlinePaymentMode::Mall;
    payment.targetId = order.id;
    payment.displayNumber = order.orderNo;
    payment.amount = order.totalAmount;
    const bool paid = co_await m_prompts.pay(payment);
    if (!self)
        co_return MallCheckoutOutcome::Stopped;
    if (paid) {
        m_feedback.info(QStringLiteral("支付成功，商城订单 %1 已创建").arg(order.orderNo));
        co_return MallCheckoutOutcome::Settled;
    }
    m_feedback.info(QStringLiteral("商城订单 %1 已创建，可稍后继续支付").arg(order.orderNo));
    co_return MallCheckoutOutcome::PayLater;
}

} // namespace hc
