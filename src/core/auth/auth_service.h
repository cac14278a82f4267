#pragma once

#include "core/auth/session_user.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace hc {

class Clock;
class PreferenceStore;
class RequestLayer;

// The outcome of a sign-in or a token refresh; on success the three stored credentials.
struct SignInResult {
    bool success = false;
    QString message;
    QString token;
    QString refreshToken; // empty when the reply carried none
    std::optional<SessionUser> userInfo;
    std::optional<int> code; // refresh failures only

    static SignInResult failure(QString message, std::optional<int> code = std::nullopt) {
        return {false, std::move(message), {}, {}, std::nullopt, code};
    }
};

struct MessageResult {
    bool success = false;
    QString message;
};

// The service calls of the session. Each counts as successful only on HTTP 200 with code 200,
// and none fails: each yields a result. Replies that arrive after the stored credentials changed
// (credentialEpoch moved) are not used.
class AuthService {
public:
    AuthService(RequestLayer& requests, PreferenceStore& preferences, const Clock& clock);

    int credentialEpoch() const { return m_credentialEpoch; }

    QCoro::Task<SignInResult> loginWithPassword(QString phone, QString password);
    QCoro::Task<SignInResult> loginWithSms(QString phone, QString code);
    QCoro::Task<MessageResult> sendSmsCode(QString phone, QString type = QStringLiteral("login"));
    // Clears the stored credentials at once, then reports the old token to the service.
    QCoro::Task<bool> logout();
    std::optional<SessionUser> getCurrentUser() const;
    QCoro::Task<std::optional<SessionUser>> refreshUserInfo();
    QCoro::Task<SignInResult> refreshAccessToken(QString refreshToken);
    QCoro::Task<bool> hasPassword();
    QCoro::Task<MessageResult> setPassword(QString newPassword);
    QCoro::Task<MessageResult> changePassword(QString oldPassword, QString newPassword);
    QCoro::Task<double> getPriceMultiplier();
    QCoro::Task<MessageResult> updatePriceMultiplier(double value);

private:
    struct MessageTexts {
        QString success;
        QString failure;
        QString offline;
    };

    QCoro::Task<SignInResult> signIn(QString path, QJsonValue body);
    QCoro::Task<MessageResult> messageCall(QByteArray method, QString path,
                                           std::optional<QJsonValue> body, bool authenticated,
                                           MessageTexts texts);
    void storeCredentials(const QString& token, const QString& refreshToken,
                          const SessionUser& user);
    void clearCredentials();

    RequestLayer& m_requests;
    PreferenceStore& m_preferences;
    const Clock& m_clock;
    int m_credentialEpoch = 0;
};

} // namespace hc
