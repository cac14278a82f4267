#pragma once

#include "core/storage_keys.h"
#include "support/test_context.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

namespace hc::test {

namespace detail {
template <typename T> QCoro::Task<std::optional<T>> wrapped(QCoro::Task<T> task) {
    co_return co_await std::move(task);
}
} // namespace detail

// QCoro::waitFor for results without a default value (Result<T>).
template <typename T> T settle(QCoro::Task<T> task) {
    return *QCoro::waitFor(detail::wrapped(std::move(task)));
}

// Signs a test or demo context in with a token far from expiry.
template <typename Context> void signIn(Context& context) {
    context.preferences().set(storageKeys::token,
                              makeToken(context.clock().nowMs() / 1000 + 7 * 24 * 3600));
}

inline QJsonObject addressJson(qint64 id, const QString& name, bool isDefault = false) {
    return {{QStringLiteral("id"), static_cast<double>(id)},
            {QStringLiteral("recipient_name"), name},
            {QStringLiteral("recipient_phone"), QStringLiteral("13800138000")},
            {QStringLiteral("province"), QStringLiteral("河南省")},
            {QStringLiteral("city"), QStringLiteral("郑州市")},
            {QStringLiteral("district"), QStringLiteral("金水区")},
            {QStringLiteral("detail_address"), QStringLiteral("花园路1号")},
            {QStringLiteral("address_name"), QStringLiteral("诊所地址")},
            {QStringLiteral("address_type"), 1},
            {QStringLiteral("is_default"), isDefault}};
}

// The list reply of the service: {code 200, data {addresses}}.
inline FakeTransport::Reply addressList(const QJsonArray& addresses) {
    return FakeTransport::envelope(QJsonObject{{QStringLiteral("addresses"), addresses}});
}

} // namespace hc::test

Q_DECLARE_METATYPE(hc::test::FakeTransport::Reply)
