#include "core/service_client.h"

#include "core/coerce.h"

#include <QJsonObject>

namespace hc {

bool classifyReply(int status, const QJsonValue& body) {
    if (status < 200 || status > 299)
        return false;
    const QJsonValue code = asRecord(body).value(u"code");
    if (!isPresent(code))
        return true;
    const auto number = toNumberOrNull(code);
    return number && (*number == 200 || *number == 0);
}

ServiceResult toServiceResult(const RawOutcome& outcome) {
    if (outcome.isTimeout())
        return ServiceResult::failure(QStringLiteral("请求超时，请稍后重试"), 408);
    if (!outcome.isReply())
        return ServiceResult::failure(QStringLiteral("网络请求失败"));

    const RawReply& reply = outcome.reply;
    const QJsonObject body = reply.json ? asRecord(*reply.json) : QJsonObject();
    const QJsonValue message = body.value(u"message");
    const QJsonValue code = body.value(u"code");
    if (reply.status == 401)
        return ServiceResult::failure(toText(message, QStringLiteral("Token已过期，请重新登录")),
                                      401);
    if (!reply.json || !reply.json->isObject())
        return ServiceResult::failure(QStringLiteral("响应解析失败"), reply.status);

    const int codeOrStatus =
        isPresent(code) ? static_cast<int>(toInt(code, reply.status)) : reply.status;
    if (classifyReply(reply.status, body))
        return {true, body.value(u"data"), toText(message, QStringLiteral("Success")), codeOrStatus,
                reply.text};
    return ServiceResult::failure(toText(message, QStringLiteral("Request failed")), codeOrStatus);
}

QCoro::Task<ServiceResult> ServiceClient::call(QByteArray method, QString path,
                                               RequestOptions options) {
    options.authenticated = true;
    const RawOutcome outcome =
        co_await m_requests.requestRaw(std::move(method), std::move(path), std::move(options));
    co_return toServiceResult(outcome);
}

QCoro::Task<ServiceResult> ServiceClient::get(QString path, Query query, int timeoutMs) {
    RequestOptions options;
    options.query = std::move(query);
    options.timeoutMs = timeoutMs;
    return call("GET", std::move(path), std::move(options));
}

QCoro::Task<ServiceResult> ServiceClient::post(QString path, std::optional<QJsonValue> body,
                                               Query query, int timeoutMs) {
    RequestOptions options;
    options.data = std::move(body);
    options.query = std::move(query);
    options.timeoutMs = timeoutMs;
    return call("POST", std::move(path), std::move(options));
}

QCoro::Task<ServiceResult> ServiceClient::put(QString path, std::optional<QJsonValue> body,
                                              Query query) {
    RequestOptions options;
    options.data = std::move(body);
    options.query = std::move(query);
    return call("PUT", std::move(path), std::move(options));
}

QCoro::Task<ServiceResult> ServiceClient::del(QString path, Query query) {
    RequestOptions options;
    options.query = std::move(query);
    return call("DELETE", std::move(path), std::move(options));
}

} // namespace hc
