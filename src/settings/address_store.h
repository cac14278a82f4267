#pragma once

#include "settings/address_record.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

namespace hc {

class AddressService;
class Clock;

// The `address` store: the doctor's saved addresses for the run, reloaded only when stale or
// after an edit, and emptied at a confirmed sign-out.
class AddressStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 freshForMs = 300000;

    AddressStore(AddressService& service, const Clock& clock, QObject* parent = nullptr);

    const QList<Address>& addresses() const { return m_addresses; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    // Why the last load failed ("获取地址列表失败: {reason}"); nothing once a load succeeded.
    const std::optional<QString>& loadError() const { return m_loadError; }
    // The first record marked as default, if any.
    std::optional<Address> defaultAddress() const;

    // Skipped while a load runs (a forced one is repeated after it) and, unless forced, while the
    // list is non-empty and fresh.
    QCoro::Task<> loadAddresses(bool force = false);
    QCoro::Task<bool> addAddress(Address address);
    // Reloads the list afterwards so the default flags are those the service reports.
    QCoro::Task<bool> updateAddress(qint64 id, Address address);
    QCoro::Task<bool> deleteAddress(qint64 id);
    QCoro::Task<bool> setDefaultAddress(qint64 id);
    QCoro::Task<std::optional<Address>> getDefaultAddress();
    void clear();

Q_SIGNALS:
    void changed();

private:
    bool isFresh() const;
    void touch();
    void fail(const QString& error);
    // False when the list was cleared meanwhile or the service refused (then `error` is set).
    bool accept(int generation, bool done, const QString& error);

    AddressService& m_service;
    const Clock& m_clock;
    QList<Address> m_addresses;
    std::optional<QString> m_error;
    std::optional<QString> m_loadError;
    bool m_loading = false;
    bool m_reloadWanted = false;
    qint64 m_lastLoadMs = 0;
    int m_generation = 0; // bumped by clear(): replies for the earlier list are dropped
};

} // namespace hc
