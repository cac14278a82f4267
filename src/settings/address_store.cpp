#include "settings/address_store.h"

#include "core/clock.h"
#include "settings/address_service.h"

namespace hc {

AddressStore::AddressStore(AddressService& service, const Clock& clock, QObject* parent)
    : QObject(parent), m_service(service), m_clock(clock) {}

std::optional<Address> AddressStore::defaultAddress() const {
    for (const Address& address : m_addresses) {
        if (address.is_default)
            return address;
    }
    return std::nullopt;
}

bool AddressStore::isFresh() const {
    return m_lastLoadMs != 0 && m_clock.nowMs() - m_lastLoadMs < freshForMs;
}

void AddressStore::touch() {
    m_lastLoadMs = m_clock.nowMs();
    Q_EMIT changed();
}

void AddressStore::fail(const QString& error) {
    m_error = error;
    Q_EMIT changed();
}

bool AddressStore::accept(int generation, bool done, const QString& error) {
    if (generation != m_generation)
        return false;
    if (!done)
        fail(error);
    return done;
}

QCoro::Task<> AddressStore::loadAddresses(bool force) {
    if (m_loading) {
        // The load under way may have been answered before the change that forces this one.
        m_reloadWanted = m_reloadWanted || force;
        co_return;
    }
    if (!force && !m_addresses.isEmpty() && isFresh())
        co_return;

    const int generation = m_generation;
    do {
        m_reloadWanted = false;
        m_loading = true;
        m_error.reset();
        Q_EMIT changed();
        auto result = co_await m_service.getUserAddresses();
        if (generation != m_generation)
            co_return;
        m_loading = false;
        if (result) {
            m_addresses = std::move(result.value());
            m_loadError.reset();
            touch();
        } else {
            m_loadError = result.error();
            fail(result.error());
        }
    } while (m_reloadWanted);
}

QCoro::Task<bool> AddressStore::addAddress(Address address) {
    const int generation = m_generation;
    const auto created = co_await m_service.createAddress(std::move(address));
    if (!accept(generation, created.isOk(), created.error()))
        co_return false;
    m_addresses.append(created.value());
    touch();
    co_return true;
}

QCoro::Task<bool> AddressStore::updateAddress(qint64 id, Address address) {
    const int generation = m_generation;
    const Status updated = co_await m_service.updateAddress(id, std::move(address));
    if (!accept(generation, updated.isOk(), updated.error()))
        co_return false;
    co_await loadAddresses(true);
    co_return true;
}

QCoro::Task<bool> AddressStore::deleteAddress(qint64 id) {
    const int generation = m_generation;
    const Status deleted = co_await m_service.deleteAddress(id);
    if (!accept(generation, deleted.isOk(), deleted.error()))
        co_return false;
    m_addresses.removeIf([id](const Address& address) { return address.id == id; });
    touch();
    co_return true;
}

QCoro::Task<bool> AddressStore::setDefaultAddress(qint64 id) {
    const int generation = m_generation;
    const Status set = co_await m_service.setDefaultAddress(id);
    if (!accept(generation, set.isOk(), set.error()))
        co_return false;
    for (Address& address : m_addresses)
        address.is_default = address.id == id;
    touch();
    co_return true;
}

QCoro::Task<std::optional<Address>> AddressStore::getDefaultAddress() {
    if (auto local = defaultAddress())
        co_return local;
    co_return co_await m_service.getDefaultAddress();
}

void AddressStore::clear() {
    ++m_generation;
    m_addresses.clear();
    m_lastLoadMs = 0;
    m_error.reset();
    m_loadError.reset();
    m_loading = false;
    m_reloadWanted = false;
    Q_EMIT changed();
}

} // namespace hc
