#pragma once

#include "prescription/delivery_packaging.h"
#include "prescription/outcome.h"

#include <QCoroTask>
#include <QList>

namespace hc {

class ServiceClient;

// The packagings the service offers for delivery.
class DeliveryPackagingService {
public:
    explicit DeliveryPackagingService(ServiceClient& service) : m_service(service) {}

    // Needs a reply with code 200 and a list; otherwise fails with "获取包装方式失败".
    QCoro::Task<Outcome<QList<DeliveryPackaging>>> load();

private:
    ServiceClient& m_service;
};

} // namespace hc
