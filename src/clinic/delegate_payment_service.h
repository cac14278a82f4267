#pragma once

#include "clinic/delegate_payment.h"

#include <QCoroTask>
#include <QJsonValue>

#include <optional>

namespace hc {

class ServiceClient;

// An answer of the delegated payment calls: the value, or a rejection whose text is shown to the
// doctor unchanged, or neither when no answer came (time limit, no connection).
template <typename T> struct DelegateAnswer {
    std::optional<T> value;
    std::optional<QString> rejection;

    static DelegateAnswer of(T v) { return {std::move(v), std::nullopt}; }
    static DelegateAnswer rejected(QString text) { return {std::nullopt, std::move(text)}; }
    static DelegateAnswer unanswered() { return {}; }
};

// Handing a payment to the patient: the service issues a link with a QR picture; its state is
// read anonymously by the link's token.
class DelegatePaymentService {
public:
    static constexpr int timeLimitMs = 20000;

    explicit DelegatePaymentService(ServiceClient& client) : m_client(client) {}

    QCoro::Task<DelegateAnswer<DelegatePaymentInfo>> create(QJsonValue prescriptionId);
    // Sent without the doctor's credentials.
    QCoro::Task<DelegateAnswer<DelegateStatus>> fetchStatus(QString token);

private:
    ServiceClient& m_client;
};

} // namespace hc
