#pragma once

#include "clinic/payment_records.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace hc {

class ServiceClient;

// A prescription id that may be sent: a positive whole number that a JSON number holds exactly
// (at most 2^53 − 1), given as a number or as a text of digits.
std::optional<qint64> safePrescriptionId(const QJsonValue& id);

// Online payment of prescription orders and of the points mall's cash orders.
class PaymentService {
public:
    explicit PaymentService(ServiceClient& client) : m_client(client) {}

    QCoro::Task<PaymentCreateResult> createPCPayment(QJsonValue prescriptionId,
                                                     PaymentMethod method, bool replacePending);
    QCoro::Task<PaymentCreateResult> createPointMallPCPayment(QJsonValue mallOrderId,
                                                              PaymentMethod method);
    // By prescription number or payment number.
    QCoro::Task<PaymentStatusResult> queryPaymentStatus(QString number,
                                                        bool withOrderProgress = false);
    QCoro::Task<PaymentStatusResult> queryPointMallPaymentStatus(QJsonValue mallOrderId);
    // Asks the service to fetch the outcome from the payment provider now.
    QCoro::Task<PaymentStatusResult> syncPaymentStatus(QString prescriptionNo);
    QCoro::Task<PaymentStatusResult> syncPointMallPaymentStatus(QJsonValue mallOrderId);

private:
    ServiceClient& m_client;
};

} // namespace hc
