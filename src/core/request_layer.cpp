#include "core/request_layer.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/coerce.h"
#include "core/diagnostic_trail.h"
#include "core/preference_store.h"
#include "core/storage_keys.h"
#include "core/token.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace hc {

namespace {

RawReply jsonReply(int status, const QJsonObject& body) {
    return {status, body, QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))};
}

RawOutcome replied(RawReply reply) {
    return {RawOutcome::Kind::Replied, std::move(reply), {}};
}
RawOutcome timedOut() {
    return {RawOutcome::Kind::TimedOut, {}, QStringLiteral("timeout")};
}

RawOutcome loginChanged() {
    return replied(
        jsonReply(409, {{QStringLiteral("code"), 409},
                        {QStringLiteral("message"), QStringLiteral("登录状态已变更，请重试")}}));
}

} // namespace

std::optional<QJsonValue> parseJsonOrNull(const QString& text) {
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + ']', &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

RequestLayer::RequestLayer(Transport& transport, PreferenceStore& preferences, const Clock& clock,
                           QString apiBase, bool demoMode)
    : m_transport(transport), m_preferences(preferences), m_clock(clock),
      m_apiBase(std::move(apiBase)), m_demoMode(demoMode) {}

void RequestLayer::setUnauthorizedHandler(UnauthorizedHandler handler) {
    m_unauthorizedHandler = std::move(handler);
}

void RequestLayer::setRefreshHandler(RefreshHandler handler) {
    m_refreshHandler = std::move(handler);
}

std::optional<QString> RequestLayer::currentToken() const {
    return m_preferences.get(storageKeys::token);
}

HeaderList RequestLayer::authHeaders() const {
    HeaderList headers{{"Content-Type", "application/json"}};
    if (const auto token = currentToken())
        headers.append({"Authorization", "Bearer " + token->toUtf8()});
    return headers;
}

std::optional<QString> RequestLayer::storedUserId() const {
    const auto user = m_preferences.getJson(storageKeys::userInfo);
    if (!user)
        return std::nullopt;
    return toTextOrNull(asRecord(*user).value(u"id"));
}

void RequestLayer::discardSignIn() {
    bumpLoginGeneration();
    m_preferences.remove(storageKeys::token);
    m_preferences.remove(storageKeys::refreshToken);
    m_preferences.remove(storageKeys::userInfo);
    if (m_unauthorizedHandler)
        m_unauthorizedHandler();
}

QCoro::Task<> RequestLayer::ensureFreshToken() {
    const auto token = currentToken();
    if (!token || !tokenExpiresWithin(*token, m_clock) || !m_refreshHandler)
        co_return;
    const RefreshHandler handler = m_refreshHandler;
    co_await handler();
}

QCoro::Task<RawOutcome> RequestLayer::requestRaw(QByteArray method, QString path,
                                                 RequestOptions options) {
    const int timeLimit = options.timeoutMs > 0 ? options.timeoutMs : 30000;
    const qint64 deadline = m_clock.nowMs() + timeLimit;
    const int startGeneration = m_loginGeneration;

    if (options.authenticated) {
        // Awaited on its own line: g++ 12 mishandles a co_await inside a negated condition.
        const bool refreshSettled = co_await withTimeout(ensureFreshToken(), timeLimit);
        if (!refreshSettled)
            co_return timedOut();
        if (m_loginGeneration != startGeneration)
            co_return loginChanged();
    }

    const qint64 remaining = deadline - m_clock.nowMs();
    if (remaining <= 0)
        co_return timedOut();

    std::optional<QString> sentToken;
    std::optional<QString> sentUserId;
    HttpRequest request;
    request.method = method;
    request.url = buildUrl(m_apiBase, path, options.query);
    request.timeoutMs = static_cast<int>(remaining);
    if (options.authenticated) {
        sentToken = currentToken();
        sentUserId = storedUserId();
        HeaderList headers = options.headers.value_or(HeaderList{});
        for (const auto& [name, value] : authHeaders()) {
            headers.removeIf(
                [&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
            headers.append({name, value});
        }
        request.headers = headers;
    } else {
        request.headers =
            options.headers.value_or(HeaderList{{"Content-Type", "application/json"}});
    }
    if (options.data)
        request.body = toJsonText(*options.data);

    const TransportOutcome outcome = co_await trail::send(m_transport, std::move(request), path);
    if (outcome.kind == TransportOutcome::Kind::TimedOut)
        co_return timedOut();
    if (outcome.kind == TransportOutcome::Kind::Failed)
        co_return RawOutcome{RawOutcome::Kind::Failed, {}, outcome.failure};

    RawReply reply;
    reply.status = outcome.reply.status;
    reply.text = QString::fromUtf8(outcome.reply.body);
    reply.json = parseJsonOrNull(reply.text);

    if (options.authenticated) {
        if (m_loginGeneration != startGeneration)
            co_return loginChanged();
        const QJsonObject body = reply.json ? asRecord(*reply.json) : QJsonObject();
        const bool rejected = reply.status == 401 || (body.contains(u"code") &&
                                                      toNumberOrNull(body.value(u"code")) == 401.0);
        if (rejected) {
            if (sentToken == currentToken())
                discardSignIn();
            const QString message =
                toText(body.value(u"message"), QStringLiteral("Token已过期，请重新登录"));
            co_return replied(jsonReply(401, {{QStringLiteral("success"), false},
                                              {QStringLiteral("code"), 401},
                                              {QStringLiteral("message"), message}}));
        }
        if (currentToken() != sentToken && (!sentUserId || storedUserId() != sentUserId))
            co_return loginChanged();
    }
    co_return replied(std::move(reply));
}

QCoro::Task<std::optional<ImageData>> RequestLayer::fetchImage(QString address, int timeoutMs) {
    if (m_demoMode)
        co_return std::nullopt;
    HttpRequest request;
    request.method = "GET";
    request.url = address;
    request.timeoutMs = timeoutMs > 0 ? timeoutMs : 5000;
    const TransportOutcome outcome = co_await m_transport.send(std::move(request));
    if (!outcome.isReply() || outcome.reply.status < 200 || outcome.reply.status > 299)
        co_return std::nullopt;
    co_return ImageData{outcome.reply.body, QString::fromLatin1(outcome.reply.contentType)};
}

} // namespace hc
