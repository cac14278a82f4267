#include "core/auth/auth_store.h"

#include "core/auth/auth_service.h"
#include "core/clock.h"
#include "core/preference_store.h"
#include "core/secret_store.h"
#include "core/service_client.h"
#include "core/storage_keys.h"
#include "core/token.h"

namespace hc {

namespace {

constexpr int kSmsCountdownSeconds = 60;

} // namespace

AuthStore::AuthStore(AuthService& service, ServiceClient& client, const Clock& clock,
                     QObject* parent)
    : QObject(parent), m_service(service), m_client(client), m_clock(clock),
      m_refreshInFlight(std::make_unique<SharedTask<bool>>()) {
    m_countdownTimer.setInterval(1000);
    connect(&m_countdownTimer, &QTimer::timeout, this, &AuthStore::countdownTick);
    RequestLayer& requests = m_client.requests();
    requests.setRefreshHandler([this] { return refreshForRequest(); });
    requests.setUnauthorizedHandler([this] { handleUnauthorized(); });
}

AuthStore::~AuthStore() {
    RequestLayer& requests = m_client.requests();
    requests.setRefreshHandler({});
    requests.setUnauthorizedHandler({});
}

void AuthStore::forgetRefresh() {
    // Whoever waits for the old refresh still gets its result; the next caller starts anew.
    m_refreshInFlight = std::make_unique<SharedTask<bool>>();
}

void AuthStore::resetSms() {
    m_countdownTimer.stop();
    m_sms = SmsState{};
}

QCoro::Task<> AuthStore::initializeAuth() {
    const int attempt = m_loginAttempt;
    PreferenceStore& preferences = m_client.requests().preferences();
    // The credential store is read after the first screen is drawn; the tokens wait for it.
    co_await preferences.secrets().loaded();
    if (attempt != m_loginAttempt)
        co_return;
    m_token = preferences.get(storageKeys::token).value_or(QString());
    m_refreshToken = preferences.get(storageKeys::refreshToken).value_or(QString());

    if (m_token.isEmpty()) {
        m_loginStatus = LoginStatus::Initial;
    } else if (isTokenExpired(m_token, m_clock)) {
        bool refreshed = false;
        if (!m_refreshToken.isEmpty())
            refreshed = co_await manualRefreshToken();
        if (attempt != m_loginAttempt)
            co_return;
        if (refreshed) {
            m_currentUser = m_service.getCurrentUser();
            m_loginStatus = LoginStatus::Success;
        } else {
            clearSession();
            co_await m_service.logout();
            co_return;
        }
    } else {
        m_currentUser = m_service.getCurrentUser();
        m_loginStatus = LoginStatus::Success;
        if (tokenExpiresWithin(m_token, m_clock))
            manualRefreshToken(); // in the background; the sign-in is usable now
    }
    if (m_currentUser)
        m_lastUserId = m_currentUser->id;
    Q_EMIT changed();
}

QCoro::Task<bool> AuthStore::loginWithPassword(QString phone, QString password) {
    return signIn(SignInKind::Password, std::move(phone), std::move(password));
}

QCoro::Task<bool> AuthStore::loginWithSms(QString phone, QString code) {
    return signIn(SignInKind::Sms, std::move(phone), std::move(code));
}

QCoro::Task<SignInResult> AuthStore::serviceSignIn(SignInKind kind, const QString& phone,
                                                   const QString& secret) {
    return kind == SignInKind::Password ? m_service.loginWithPassword(phone, secret)
                                        : m_service.loginWithSms(phone, secret);
}

QCoro::Task<bool> AuthStore::signIn(SignInKind kind, QString phone, QString secret) {
    const int attempt = ++m_loginAttempt;
    forgetRefresh();
    m_loginStatus = LoginStatus::Loading;
    Q_EMIT changed();

    const SignInResult result = co_await serviceSignIn(kind, phone, secret);
    if (attempt != m_loginAttempt)
        co_return false;
    if (!result.success || !result.userInfo) {
        // A refusal without words still needs a line under the form.
        m_errorMessage =
            result.message.isEmpty() ? QStringLiteral("登录失败，请重试") : result.message;
        m_loginStatus = LoginStatus::Failure;
        Q_EMIT changed();
        co_return false;
    }
    const qint64 userId = result.userInfo->id;
    if (m_lastUserId && *m_lastUserId != userId)
        runAccountChange();
    m_lastUserId = userId;
    m_currentUser = result.userInfo;
    m_token = result.token;
    m_refreshToken = result.refreshToken;
    m_errorMessage.reset();
    m_loginStatus = LoginStatus::Success;
    if (kind == SignInKind::Sms)
        resetSms();
    Q_EMIT changed();
    co_return true;
}

QCoro::Task<bool> AuthStore::sendSmsCode(QString phone) {
    if (!m_sms.canSend || m_sms.isSending)
        co_return false;
    m_sms.isSending = true;
    m_sms.error.reset();
    Q_EMIT changed();

    const MessageResult result = co_await m_service.sendSmsCode(phone);
    m_sms.isSending = false;
    if (result.success) {
        m_sms.countdown = kSmsCountdownSeconds;
        m_sms.canSend = false;
        m_countdownTimer.start(); // replaces a running countdown
    } else {
        m_sms.error =
            result.message.isEmpty() ? QStringLiteral("发送失败，请重试") : result.message;
    }
    Q_EMIT changed();
    co_return result.success;
}

void AuthStore::countdownTick() {
    if (m_sms.countdown > 0) {
        --m_sms.countdown;
    } else {
        // The tick that finds the countdown at 0 allows sending again.
        m_countdownTimer.stop();
        m_sms.canSend = true;
    }
    Q_EMIT changed();
}

QCoro::Task<> AuthStore::logout() {
    clearSession();
    m_errorMessage.reset();
    runAccountChange();
    m_lastUserId.reset();
    resetSms();
    Q_EMIT changed();
    co_await m_service.logout();
}

void AuthStore::clearSession() {
    ++m_loginAttempt;
    ++m_paymentCheckAttempt;
    forgetRefresh();
    m_currentUser.reset();
    m_token.clear();
    m_refreshToken.clear();
    m_errorMessage.reset(); // a message of the ended session must not greet the next sign-in
    m_loginStatus = LoginStatus::Initial;
    Q_EMIT changed();
}

void AuthStore::handleUnauthorized() {
    clearSession();
    Q_EMIT sessionRejected();
}

QCoro::Task<bool> AuthStore::manualRefreshToken() {
    const auto start = [this] {
        return startRefresh();
    };
    if (m_refreshInFlight->inFlight())
        co_return co_await m_refreshInFlight->join(start);
    if (m_token.isEmpty() || m_refreshToken.isEmpty())
        co_return false;
    if (!tokenExpiresWithin(m_token, m_clock))
        co_return true;
    co_return co_await m_refreshInFlight->join(start);
}

QCoro::Task<> AuthStore::refreshForRequest() {
    co_await manualRefreshToken();
}

QCoro::Task<bool> AuthStore::startRefresh() {
    const int attempt = m_loginAttempt;
    const QString token = m_token;
    const QString refreshToken = m_refreshToken;
    const SignInResult result = co_await m_service.refreshAccessToken(refreshToken);
    if (attempt != m_loginAttempt || token != m_token || refreshToken != m_refreshToken)
        co_return false;
    if (result.success && !result.token.isEmpty()) {
        m_token = result.token;
        if (!result.refreshToken.isEmpty())
            m_refreshToken = result.refreshToken;
        if (result.userInfo)
            m_currentUser = result.userInfo;
        Q_EMIT changed();
        co_return true;
    }
    if (result.code == 401 || result.message.contains(QStringLiteral("过期")) ||
        result.message.contains(QStringLiteral("无效"))) {
        co_await logout();
        // Signed out: the screens of the session must not stay up without a doctor.
        Q_EMIT sessionRejected();
    }
    co_return false;
}

QCoro::Task<> AuthStore::refreshUserInfo() {
    const int attempt = m_loginAttempt;
    const auto user = co_await m_service.refreshUserInfo();
    if (user && attempt == m_loginAttempt) {
        m_currentUser = user;
        Q_EMIT changed();
    }
}

QCoro::Task<std::optional<bool>> AuthStore::refreshPaymentAuthorization() {
    if (!isLoggedIn())
        co_return false;
    // A second check started beside a running one would void it: its caller (a screen's
    // re-check, a submission) would be left undecided. Both wait for the one check instead.
    if (!m_paymentCheck || !m_paymentCheck->inFlight() || m_paymentCheckLogin != m_loginAttempt) {
        m_paymentCheck = std::make_unique<SharedTask<std::optional<bool>>>();
        m_paymentCheckLogin = m_loginAttempt;
    }
    co_return co_await m_paymentCheck->join([this] { return checkPaymentAuthorization(); });
}

QCoro::Task<std::optional<bool>> AuthStore::checkPaymentAuthorization() {
    if (!isLoggedIn())
        co_return false;
    const int attempt = m_loginAttempt;
    const qint64 userId = m_currentUser->id;
    const int check = ++m_paymentCheckAttempt;
    const auto sameDoctor = [&] {
        return attempt == m_loginAttempt && isLoggedIn() && m_currentUser->id == userId;
    };

    co_await manualRefreshToken();
    if (!sameDoctor())
        co_return false;
    const QString token = m_token;
    const ServiceResult result = co_await m_client.get(QStringLiteral("/payment/capabilities"));
    if (check != m_paymentCheckAttempt || !sameDoctor() || token != m_token)
        co_return std::nullopt;
    const QJsonValue flag = result.data[u"is_patient_payment_doctor"];
    if (!result.success || result.code != 200 || !flag.isBool())
        co_return std::nullopt;
    m_currentUser->is_patient_payment_doctor = flag.toBool();
    Q_EMIT changed();
    co_return flag.toBool();
}

void AuthStore::clearError() {
    m_errorMessage.reset();
    Q_EMIT changed();
}

QCoro::Task<bool> AuthStore::hasPassword() {
    return m_service.hasPassword();
}

QCoro::Task<bool> AuthStore::setPassword(QString newPassword) {
    m_errorMessage = QString();
    Q_EMIT changed();
    const MessageResult result = co_await m_service.setPassword(newPassword);
    if (!result.success) {
        m_errorMessage = result.message.isEmpty() ? QStringLiteral("设置密码失败") : result.message;
        Q_EMIT changed();
    }
    co_return result.success;
}

QCoro::Task<bool> AuthStore::changePassword(QString oldPassword, QString newPassword) {
    m_errorMessage = QString();
    Q_EMIT changed();
    const MessageResult result = co_await m_service.changePassword(oldPassword, newPassword);
    if (!result.success) {
        m_errorMessage = result.message.isEmpty() ? QStringLiteral("修改密码失败") : result.message;
        Q_EMIT changed();
    }
    co_return result.success;
}

} // namespace hc
