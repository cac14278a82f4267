#pragma once

#include "core/result.h"
#include "settings/address_record.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace hc {

class RequestLayer;

// The doctor's saved delivery addresses at the service. Every failure text is the operation's
// own prefix, ": " and the reason.
class AddressService {
public:
    explicit AddressService(RequestLayer& requests) : m_requests(requests) {}

    QCoro::Task<Result<QList<Address>>> getUserAddresses();
    QCoro::Task<Result<Address>> createAddress(Address address);
    QCoro::Task<Status> updateAddress(qint64 id, Address address);
    QCoro::Task<Status> deleteAddress(qint64 id);
    QCoro::Task<Status> setDefaultAddress(qint64 id);
    // Never fails: nothing when the service has no default or cannot be asked.
    QCoro::Task<std::optional<Address>> getDefaultAddress();

private:
    RequestLayer& m_requests;
};

} // namespace hc
