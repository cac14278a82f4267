#pragma once

#include "prescription/prescription_records.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace hc {

class ServiceClient;

// The doctor's clinic, used as a delivery address.
class ClinicService {
public:
    explicit ClinicService(ServiceClient& service) : m_service(service) {}

    // None on any failure.
    QCoro::Task<std::optional<ClinicInfo>> getClinicInfo();
    // The one clinic, or an empty list.
    QCoro::Task<QList<ClinicInfo>> getClinicList();

private:
    ServiceClient& m_service;
};

} // namespace hc
