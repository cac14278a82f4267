#include "prescription/delivery_packaging_service.h"

#include "core/service_client.h"

#include <QJsonArray>

namespace hc {

QCoro::Task<Outcome<QList<DeliveryPackaging>>> DeliveryPackagingService::load() {
    using Packagings = Outcome<QList<DeliveryPackaging>>;
    const ServiceResult reply = co_await m_service.get(QStringLiteral("/delivery-packaging"));
    if (!reply.success || reply.code != 200 || !reply.data.isArray())
        co_return Packagings::fail(Failure::userFacing(QStringLiteral("获取包装方式失败")));
    QList<DeliveryPackaging> packagings;
    for (const QJsonValue& entry : reply.data.toArray())
        packagings.append(DeliveryPackaging::fromJson(entry));
    co_return Packagings::ok(packagings);
}

} // namespace hc
