#pragma once

#include "core/async.h"
#include "core/auth/account_scope.h"
#include "core/auth/session_user.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace hc {

class AuthService;
struct SignInResult;
class Clock;
class ServiceClient;

// The session as the screens see it: who is signed in, the sign-in progress, the SMS code
// countdown. It also supplies the request layer's refresh and unauthorized handlers.
class AuthStore : public QObject {
    Q_OBJECT
public:
    enum class LoginStatus { Initial, Loading, Success, Failure };

    struct SmsState {
        bool isSending = false;
        bool canSend = true;
        int countdown = 0; // seconds
        std::optional<QString> error;
    };

    AuthStore(AuthService& service, ServiceClient& client, const Clock& clock,
              QObject* parent = nullptr);
    ~AuthStore() override;

    LoginStatus loginStatus() const { return m_loginStatus; }
    const std::optional<SessionUser>& currentUser() const { return m_currentUser; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const QString& token() const { return m_token; }
    const SmsState& sms() const { return m_sms; }
    bool isLoggedIn() const { return m_currentUser.has_value() && !m_token.isEmpty(); }
    bool isCorporateDoctor() const { return m_currentUser && m_currentUser->is_corporate_doctor; }
    bool isPatientPaymentDoctor() const {
        return m_currentUser && m_currentUser->is_patient_payment_doctor;
    }

    // Restores the sign-in kept from the last run (the splash screen runs it once).
    QCoro::Task<> initializeAuth();
    QCoro::Task<bool> loginWithPassword(QString phone, QString password);
    QCoro::Task<bool> loginWithSms(QString phone, QString code);
    QCoro::Task<bool> sendSmsCode(QString phone);
    // Full sign-out: forgets the session, resets every doctor's store, reports the old token.
    QCoro::Task<> logout();
    // Forgets the sign-in in memory only.
    void clearSession();
    // True when a usable token is held afterwards; every caller waits for the one refresh.
    QCoro::Task<bool> manualRefreshToken();
    QCoro::Task<> refreshUserInfo();
    // Yes, no, or nothing when it could not be decided. A caller that comes while a check of the
    // same sign-in runs waits for that check and gets its answer.
    QCoro::Task<std::optional<bool>> refreshPaymentAuthorization();
    void clearError();
    QCoro::Task<bool> hasPassword();
    QCoro::Task<bool> setPassword(QString newPassword);
    QCoro::Task<bool> changePassword(QString oldPassword, QString newPassword);
    // The request layer found the token rejected (and removed it).
    void handleUnauthorized();

    // Stores that hold one doctor's data register their reset here when they are created
    // (keyed by the store itself); the resets run whenever another doctor signs in and at sign-out.
    void onAccountChange(const void* owner, AccountScope::Callback callback) {
        m_accountScope.onAccountChange(owner, std::move(callback));
    }
    void runAccountChange() const { m_accountScope.runAccountChange(); }

    // One second of the SMS countdown (driven by its timer).
    void countdownTick();

Q_SIGNALS:
    void changed();
    // The service rejected the token or its refresh; the frame takes the doctor to sign-in.
    void sessionRejected();

private:
    enum class SignInKind { Password, Sms };

    QCoro::Task<bool> signIn(SignInKind kind, QString phone, QString secret);
    QCoro::Task<SignInResult> serviceSignIn(SignInKind kind, const QString& phone,
                                            const QString& secret);
    QCoro::Task<bool> startRefresh();
    QCoro::Task<std::optional<bool>> checkPaymentAuthorization();
    QCoro::Task<> refreshForRequest();
    void forgetRefresh();
    void resetSms();

    AuthService& m_service;
    ServiceClient& m_client;
    const Clock& m_clock;
    AccountScope m_accountScope;

    LoginStatus m_loginStatus = LoginStatus::Initial;
    std::optional<SessionUser> m_currentUser;
    std::optional<QString> m_errorMessage;
    QString m_token;
    QString m_refreshToken;
    SmsState m_sms;
    int m_loginAttempt = 0;
    int m_paymentCheckAttempt = 0;
    std::optional<qint64> m_lastUserId;
    std::unique_ptr<SharedTask<bool>> m_refreshInFlight;
    std::unique_ptr<SharedTask<std::optional<bool>>> m_paymentCheck;
    int m_paymentCheckLogin = -1; // the sign-in the running payment check belongs to
    QTimer m_countdownTimer;
};

} // namespace hc
