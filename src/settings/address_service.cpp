#include "settings/address_service.h"

#include "core/coerce.h"
#include "core/request_layer.h"
#include "core/service_client.h"
#include "core/url.h"

namespace hc {

namespace {

const QString kNotSignedIn = QStringLiteral("用户未登录");

// What each operation says when the reply alone does not explain the refusal.
struct Reasons {
    QString fallback;
    std::optional<QString> notFound;   // fixed text for HTTP 404
    std::optional<QString> badRequest; // text for HTTP 400 without a message
};

QJsonObject bodyOf(const RawReply& reply) {
    return reply.json ? asRecord(*reply.json) : QJsonObject();
}

QString messageOr(const RawReply& reply, const QString& fallback) {
    const QString message = toText(bodyOf(reply).value(u"message")).trimmed();
    return message.isEmpty() ? fallback : message;
}

QString reasonOf(const RawOutcome& outcome, const Reasons& reasons) {
    if (!outcome.isReply())
        return outcome.failure; // "timeout" or the transport's own text
    const RawReply& reply = outcome.reply;
    if (reply.status == 401)
        return QStringLiteral("用户认证失败，请重新登录");
    if (reply.status == 404 && reasons.notFound)
        return *reasons.notFound;
    if (reply.status == 400 && reasons.badRequest)
        return messageOr(reply, *reasons.badRequest);
    return messageOr(reply, reasons.fallback);
}

QString failureText(const QString& prefix, const QString& reason) {
    return prefix + QStringLiteral(": ") + reason;
}

// The strict test of callers that read the raw reply: the expected HTTP status, code 200, data.
std::optional<QJsonValue> strictData(const RawOutcome& outcome, int expectedStatus) {
    if (!outcome.isReply() || outcome.reply.status != expectedStatus)
        return std::nullopt;
    const QJsonObject body = bodyOf(outcome.reply);
    if (toNumberOrNull(body.value(u"code")) != 200.0 || !isPresent(body.value(u"data")))
        return std::nullopt;
    return body.value(u"data");
}

// HTTP 200 whose body does not refuse the change: a refusal inside a 200 is still a refusal.
bool acceptedChange(const RawOutcome& outcome) {
    return outcome.isReply() && outcome.reply.status == 200 &&
           classifyReply(200, outcome.reply.json.value_or(QJsonValue()));
}

QString addressPath(qint64 id) {
    return QStringLiteral("/user/addresses/") + encodeSegment(QString::number(id));
}

bool signedIn(const RequestLayer& requests) {
    const auto token = requests.currentToken();
    return token && !token->isEmpty();
}

QCoro::Task<RawOutcome> send(RequestLayer& requests, QByteArray method, QString path,
                             std::optional<QJsonValue> body = std::nullopt) {
    RequestOptions options;
    options.authenticated = true;
    options.data = std::move(body);
    return requests.requestRaw(std::move(method), std::move(path), std::move(options));
}

QCoro::Task<Status> change(RequestLayer& requests, QByteArray method, QString path,
                           std::optional<QJsonValue> body, QString prefix, Reasons reasons) {
    if (!signedIn(requests))
        co_return Status::fail(failureText(prefix, kNotSignedIn));
    const RawOutcome outcome =
        co_await send(requests, std::move(method), std::move(path), std::move(body));
    if (acceptedChange(outcome))
        co_return okStatus();
    co_return Status::fail(failureText(prefix, reasonOf(outcome, reasons)));
}

} // namespace

QCoro::Task<Result<QList<Address>>> AddressService::getUserAddresses() {
    const QString prefix = QStringLiteral("获取地址列表失败");
    if (!signedIn(m_requests))
        co_return Result<QList<Address>>::fail(failureText(prefix, kNotSignedIn));
    const RawOutcome outcome = co_await send(m_requests, "GET", QStringLiteral("/user/addresses"));
    const auto data = strictData(outcome, 200);
    if (!data)
        co_return Result<QList<Address>>::fail(
            failureText(prefix, reasonOf(outcome, {prefix, std::nullopt, std::nullopt})));
    QList<Address> addresses;
    for (const QJsonValue& entry : asList(asRecord(*data).value(u"addresses")))
        addresses.append(Address::fromJson(entry));
    co_return Result<QList<Address>>::ok(std::move(addresses));
}

QCoro::Task<Result<Address>> AddressService::createAddress(Address address) {
    const QString prefix = QStringLiteral("创建地址失败");
    if (!signedIn(m_requests))
        co_return Result<Address>::fail(failureText(prefix, kNotSignedIn));
    const RawOutcome outcome =
        co_await send(m_requests, "POST", QStringLiteral("/user/addresses"), address.toJson());
    // Creation counts as done only with HTTP 201.
    if (const auto data = strictData(outcome, 201))
        co_return Result<Address>::ok(Address::fromJson(*data));
    const Reasons reasons{prefix, std::nullopt, QStringLiteral("参数错误")};
    co_return Result<Address>::fail(failureText(prefix, reasonOf(outcome, reasons)));
}

QCoro::Task<Status> AddressService::updateAddress(qint64 id, Address address) {
    const QString prefix = QStringLiteral("更新地址失败");
    return change(m_requests, "PUT", addressPath(id), address.toJson(), prefix,
                  {prefix, QStringLiteral("地址不存在"), QStringLiteral("参数错误")});
}

QCoro::Task<Status> AddressService::deleteAddress(qint64 id) {
    const QString prefix = QStringLiteral("删除地址失败");
    return change(m_requests, "DELETE", addressPath(id), std::nullopt, prefix,
                  {prefix, QStringLiteral("地址不存在"), std::nullopt});
}

QCoro::Task<Status> AddressService::setDefaultAddress(qint64 id) {
    const QString prefix = QStringLiteral("设置默认地址失败");
    return change(m_requests, "POST", addressPath(id) + QStringLiteral("/default"), std::nullopt,
                  prefix, {prefix, QStringLiteral("地址不存在"), std::nullopt});
}

QCoro::Task<std::optional<Address>> AddressService::getDefaultAddress() {
    if (!signedIn(m_requests))
        co_return std::nullopt;
    const RawOutcome outcome =
        co_await send(m_requests, "GET", QStringLiteral("/user/addresses/default"));
    const auto data = strictData(outcome, 200);
    co_return data ? std::optional<Address>(Address::fromJson(*data)) : std::nullopt;
}

} // namespace hc
