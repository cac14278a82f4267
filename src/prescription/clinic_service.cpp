#include "prescription/clinic_service.h"

#include "core/service_client.h"

namespace hc {

QCoro::Task<std::optional<ClinicInfo>> ClinicService::getClinicInfo() {
    const ServiceResult reply = co_await m_service.get(QStringLiteral("/prescription/clinic-info"));
    if (!reply.success || !reply.data.isObject())
        co_return std::nullopt;
    co_return ClinicInfo::fromJson(reply.data);
}

QCoro::Task<QList<ClinicInfo>> ClinicService::getClinicList() {
    const auto clinic = co_await getClinicInfo();
    co_return clinic ? QList<ClinicInfo>{*clinic} : QList<ClinicInfo>();
}

} // namespace hc
