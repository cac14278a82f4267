#pragma once

#include "clinic/online_payment_flow.h"
#include "mall/point_mall_service.h"

#include <QCoroTask>
#include <QObject>

namespace hc {

class AddressStore;
class Feedback;

// What ordering asks of the doctor: a recipient when there is no default address, and the online
// payment of a cash order.
class MallCheckoutPrompts {
public:
    virtual ~MallCheckoutPrompts() = default;
    // Nothing when the doctor cancels.
    virtual QCoro::Task<std::optional<MallRecipient>> askRecipient() = 0;
    // True when paid.
    virtual QCoro::Task<bool> pay(OnlinePaymentRequest request) = 0;
};

enum class MallCheckoutOutcome {
    Stopped,  // nothing ordered: busy, or the recipient was not given
    Failed,   // the order was refused; the doctor may try again
    Settled,  // exchanged for points, or paid
    PayLater, // a cash order created but not paid yet
};

// Places one order at a time: finds where it goes, creates it and, for cash, has it paid.
class MallCheckout : public QObject {
    Q_OBJECT
public:
    MallCheckout(PointMallService& service, AddressStore& addresses, Feedback& feedback,
                 MallCheckoutPrompts& prompts, QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    QCoro::Task<MallCheckoutOutcome> order(MallProduct product, MallPaymentMode mode, int quantity);

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);

    PointMallService& m_service;
    AddressStore& m_addresses;
    Feedback& m_feedback;
    MallCheckoutPrompts& m_prompts;
    bool m_busy = false;
};

} // namespace hc
