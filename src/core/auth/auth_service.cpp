#include "core/auth/auth_service.h"

#include "core/coerce.h"
#include "core/preference_store.h"
#include "core/request_layer.h"
#include "core/storage_keys.h"
#include "core/strict_reply.h"

namespace hc {

namespace {

const QString kLoginChanged = QStringLiteral("登录状态已变更，请重试");
const QString kSignInOffline = QStringLiteral("登录失败，请检查网络连接");
const QString kSignInFailed = QStringLiteral("登录失败");
const QString kSignInIncomplete = QStringLiteral("登录信息不完整，请重试");
const QString kSignInDone = QStringLiteral("登录成功");
const QString kRefreshOffline = QStringLiteral("刷新token失败，请检查网络连接");
const QString kRefreshFailed = QStringLiteral("Token刷新失败");
const QString kRefreshIncomplete = QStringLiteral("刷新登录信息不完整，请重试");
const QString kRefreshDone = QStringLiteral("Token刷新成功");
const QString kUserInfoPath = QStringLiteral("/auth/user-info");
const QString kProfilePath = QStringLiteral("/profile");
const QString kRefreshPath = QStringLiteral("/auth/refresh-token");

// A text with content other than white space.
std::optional<QString> nonBlankText(const QJsonValue& value) {
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    return value.toString();
}

// Requests are built outside the coroutines: literals kept in a coroutine frame trip up g++ 12.
QCoro::Task<RawOutcome> postJson(RequestLayer& requests, QString path, QJsonValue body) {
    RequestOptions options;
    options.data = std::move(body);
    return requests.requestRaw("POST", std::move(path), std::move(options));
}

QCoro::Task<RawOutcome> getAuthenticated(RequestLayer& requests, QString path) {
    RequestOptions options;
    options.authenticated = true;
    return requests.requestRaw("GET", std::move(path), std::move(options));
}

// The old token goes with the sign-out report; the request itself is not authenticated.
QCoro::Task<RawOutcome> reportLogout(RequestLayer& requests, const QString& oldToken) {
    RequestOptions options;
    options.headers = HeaderList{{"Content-Type", "application/json"},
                                 {"Authorization", QByteArray("Bearer ") + oldToken.toUtf8()}};
    return requests.requestRaw("POST", QStringLiteral("/auth/logout"), std::move(options));
}

QJsonObject refreshBody(const QString& refreshToken) {
    return {{QStringLiteral("refresh_token"), refreshToken}};
}

// 401 when the service refused the token, else the body's code, else the HTTP status.
int failureCode(const RawOutcome& outcome) {
    if (outcome.reply.status == 401)
        return 401;
    return static_cast<int>(toInt(replyBody(outcome).value(u"code"), outcome.reply.status));
}

} // namespace

AuthService::AuthService(RequestLayer& requests, PreferenceStore& preferences, const Clock& clock)
    : m_requests(requests), m_preferences(preferences), m_clock(clock) {}

void AuthService::storeCredentials(const QString& token, const QString& refreshToken,
                                   const SessionUser& user) {
    m_preferences.set(storageKeys::token, token);
    if (refreshToken.isEmpty())
        m_preferences.remove(storageKeys::refreshToken);
    else
        m_preferences.set(storageKeys::refreshToken, refreshToken);
    m_preferences.setJson(storageKeys::userInfo, user.toJson());
}

void AuthService::clearCredentials() {
    ++m_credentialEpoch;
    m_requests.bumpLoginGeneration();
    m_preferences.remove(storageKeys::token);
    m_preferences.remove(storageKeys::refreshToken);
    m_preferences.remove(storageKeys::userInfo);
}

QCoro::Task<SignInResult> AuthService::loginWithPassword(QString phone, QString password) {
    return signIn(
        QStringLiteral("/auth/doctor-password-login"),
        QJsonObject{{QStringLiteral("phone"), phone}, {QStringLiteral("password"), password}});
}

QCoro::Task<SignInResult> AuthService::loginWithSms(QString phone, QString code) {
    return signIn(QStringLiteral("/auth/login"),
                  QJsonObject{{QStringLiteral("phone"), phone}, {QStringLiteral("code"), code}});
}

QCoro::Task<SignInResult> AuthService::signIn(QString path, QJsonValue body) {
    const int epoch = ++m_credentialEpoch;
    const RawOutcome outcome = co_await postJson(m_requests, path, body);
    if (!outcome.isReply())
        co_return SignInResult::failure(kSignInOffline);
    if (m_credentialEpoch != epoch)
        co_return SignInResult::failure(kLoginChanged);
    const QJsonValue data = replyBody(outcome).value(u"data");
    if (!isStrictSuccess(outcome) || !isPresent(data))
        co_return SignInResult::failure(replyMessage(outcome).value_or(kSignInFailed));

    const QJsonObject record = asRecord(data);
    const auto token = nonBlankText(record.value(u"token"));
    const SessionUser user = normalizeSessionUser(record.value(u"user_info"), m_clock);
    if (!token || user.id <= 0)
        co_return SignInResult::failure(kSignInIncomplete);
    const QString refreshToken = nonBlankText(record.value(u"refresh_token")).value_or(QString());
    // Calls begun under the previous sign-in must not apply their replies.
    m_requests.bumpLoginGeneration();
    storeCredentials(*token, refreshToken, user);
    co_return SignInResult{true,   replyMessage(outcome).value_or(kSignInDone),
                           *token, refreshToken,
                           user,   std::nullopt};
}

QCoro::Task<MessageResult> AuthService::sendSmsCode(QString phone, QString type) {
    return messageCall(
        "POST", QStringLiteral("/auth/doctor-send-code"),
        QJsonObject{{QStringLiteral("phone"), phone}, {QStringLiteral("type"), type}}, false,
        {QStringLiteral("验证码发送成功"), QStringLiteral("发送失败"),
         QStringLiteral("发送失败，请检查网络连接")});
}

QCoro::Task<bool> AuthService::logout() {
    const QString oldToken = m_preferences.get(storageKeys::token).value_or(QString());
    clearCredentials();
    if (oldToken.isEmpty())
        co_return true;
    const RawOutcome outcome = co_await reportLogout(m_requests, oldToken);
    co_return outcome.isReply();
}

std::optional<SessionUser> AuthService::getCurrentUser() const {
    const auto stored = m_preferences.getJson(storageKeys::userInfo);
    if (!stored || !stored->isObject())
        return std::nullopt;
    return normalizeSessionUser(*stored, m_clock);
}

QCoro::Task<std::optional<SessionUser>> AuthService::refreshUserInfo() {
    if (!m_preferences.get(storageKeys::token))
        co_return std::nullopt;
    const int epoch = m_credentialEpoch;
    RawOutcome outcome = co_await getAuthenticated(m_requests, kUserInfoPath);
    bool fromProfile = false;
    if (outcome.isReply() && outcome.reply.status == 404 && m_credentialEpoch == epoch) {
        // Older services only know the profile.
        outcome = co_await getAuthenticated(m_requests, kProfilePath);
        fromProfile = true;
    }
    if (m_credentialEpoch != epoch || !isStrictSuccess(outcome))
        co_return std::nullopt;
    const QJsonValue data = replyBody(outcome).value(u"data");
    if (!data.isObject())
        co_return std::nullopt;

    SessionUser user = normalizeSessionUser(data, m_clock);
    const auto stored = getCurrentUser();
    if (user.id <= 0 || (stored && stored->id != user.id))
        co_return std::nullopt;
    if (fromProfile && stored) {
        const QJsonObject record = data.toObject();
        if (!isPresent(record.value(u"is_corporate_doctor")))
            user.is_corporate_doctor = stored->is_corporate_doctor;
        if (!isPresent(record.value(u"is_patient_payment_doctor")))
            user.is_patient_payment_doctor = stored->is_patient_payment_doctor;
    }
    m_preferences.setJson(storageKeys::userInfo, user.toJson());
    co_return user;
}

QCoro::Task<SignInResult> AuthService::refreshAccessToken(QString refreshToken) {
    const int epoch = m_credentialEpoch;
    const auto storedToken = m_preferences.get(storageKeys::token);
    const auto storedRefresh = m_preferences.get(storageKeys::refreshToken);
    if (refreshToken.isEmpty() || storedRefresh != refreshToken)
        co_return SignInResult::failure(kLoginChanged);

    const RawOutcome outcome =
        co_await postJson(m_requests, kRefreshPath, refreshBody(refreshToken));
    if (!outcome.isReply())
        co_return SignInResult::failure(kRefreshOffline);
    if (m_credentialEpoch != epoch || m_preferences.get(storageKeys::token) != storedToken ||
        m_preferences.get(storageKeys::refreshToken) != storedRefresh)
        co_return SignInResult::failure(kLoginChanged);

    const QJsonObject body = replyBody(outcome);
    const QJsonValue data = body.value(u"data");
    if (!isStrictSuccess(outcome) || !isPresent(data)) {
        const int code = failureCode(outcome);
        co_return SignInResult::failure(replyMessage(outcome).value_or(kRefreshFailed), code);
    }
    const QJsonObject record = asRecord(data);
    const auto token = nonBlankText(record.value(u"token"));
    const QString newRefresh = nonBlankText(record.value(u"refresh_token")).value_or(refreshToken);
    const SessionUser user = normalizeSessionUser(record.value(u"user_info"), m_clock);
    if (!token || user.id <= 0)
        co_return SignInResult::failure(kRefreshIncomplete);
    storeCredentials(*token, newRefresh, user);
    co_return SignInResult{
        true, replyMessage(outcome).value_or(kRefreshDone), *token, newRefresh, user, std::nullopt};
}

QCoro::Task<bool> AuthService::hasPassword() {
    const RawOutcome outcome =
        co_await getAuthenticated(m_requests, QStringLiteral("/auth/has-password"));
    if (!isStrictSuccess(outcome))
        co_return false;
    const QJsonValue flag = asRecord(replyBody(outcome).value(u"data")).value(u"has_password");
    co_return flag.isBool() && flag.toBool();
}

QCoro::Task<MessageResult> AuthService::setPassword(QString newPassword) {
    return messageCall("POST", QStringLiteral("/auth/set-password"),
                       QJsonObject{{QStringLiteral("new_password"), newPassword}}, true,
                       {QStringLiteral("密码设置成功"), QStringLiteral("设置密码失败"),
                        QStringLiteral("设置密码失败，请检查网络连接")});
}

QCoro::Task<MessageResult> AuthService::changePassword(QString oldPassword, QString newPassword) {
    return messageCall("POST", QStringLiteral("/auth/change-password"),
                       QJsonObject{{QStringLiteral("old_password"), oldPassword},
                                   {QStringLiteral("new_password"), newPassword}},
                       true,
                       {QStringLiteral("密码修改成功"), QStringLiteral("修改密码失败"),
                        QStringLiteral("修改密码失败，请检查网络连接")});
}

QCoro::Task<double> AuthService::getPriceMultiplier() {
    const RawOutcome outcome =
        co_await getAuthenticated(m_requests, QStringLiteral("/auth/price-multiplier"));
    if (!isStrictSuccess(outcome))
        co_return 1.0;
    const QJsonObject data = asRecord(replyBody(outcome).value(u"data"));
    co_return toNumberOrNull(data.value(u"price_multiplier")).value_or(1.0);
}

QCoro::Task<MessageResult> AuthService::updatePriceMultiplier(double value) {
    return messageCall("PUT", QStringLiteral("/auth/price-multiplier"),
                       QJsonObject{{QStringLiteral("price_multiplier"), value}}, true,
                       {QStringLiteral("更新成功"), QStringLiteral("更新失败"),
                        QStringLiteral("更新失败，请检查网络连接")});
}

QCoro::Task<MessageResult> AuthService::messageCall(QByteArray method, QString path,
                                                    std::optional<QJsonValue> body,
                                                    bool authenticated, MessageTexts texts) {
    RequestOptions options;
    options.data = std::move(body);
    options.authenticated = authenticated;
    const RawOutcome outcome = co_await m_requests.requestRaw(method, path, std::move(options));
    if (!outcome.isReply())
        co_return MessageResult{false, texts.offline};
    const bool ok = isStrictSuccess(outcome);
    co_return MessageResult{ok, replyMessage(outcome).value_or(ok ? texts.success : texts.failure)};
}

} // namespace hc
