#pragma once

#include "core/auth/auth_store.h"
#include "core/storage_keys.h"
#include "support/test_context.h"

#include <QJsonObject>

#include <optional>

namespace hc::test {

// A session over scripted replies: tokens that expire a given number of minutes from the test
// clock's now, and the service's sign-in replies.
struct AuthFixture {
    TestContext ctx;

    AuthStore& auth() { return ctx.app().auth(); }
    FakeTransport& transport() { return ctx.transport(); }
    PreferenceStore& preferences() { return ctx.preferences(); }

    QString tokenFor(int minutesLeft, int userId = 7) {
        return makeToken(ctx.clock().nowMs() / 1000 + minutesLeft * 60,
                         {{QStringLiteral("sub"), userId}});
    }

    static QJsonObject user(int id, const QString& name = QStringLiteral("张医生")) {
        return {{QStringLiteral("id"), id}, {QStringLiteral("doctor_name"), name}};
    }

    static FakeTransport::Reply signInReply(const QString& token, const QJsonObject& userInfo,
                                            std::optional<QString> refreshToken) {
        QJsonObject data{{QStringLiteral("token"), token}, {QStringLiteral("user_info"), userInfo}};
        if (refreshToken)
            data.insert(QStringLiteral("refresh_token"), *refreshToken);
        return FakeTransport::envelope(data);
    }

    void storeSession(const QString& token, const std::optional<QString>& refreshToken,
                      const std::optional<QJsonObject>& userInfo) {
        preferences().set(storageKeys::token, token);
        if (refreshToken)
            preferences().set(storageKeys::refreshToken, *refreshToken);
        if (userInfo)
            preferences().setJson(storageKeys::userInfo, *userInfo);
    }

    bool hasAnyCredential() {
        return preferences().get(storageKeys::token) ||
               preferences().get(storageKeys::refreshToken) ||
               preferences().get(storageKeys::userInfo);
    }

    // Signs in by password as the given doctor with a token valid for `minutesLeft`.
    bool signInAs(int userId, int minutesLeft = 600,
                  std::optional<QString> refreshToken = QStringLiteral("refresh-1")) {
        // Through the fallback, so that each sign-in answers with its own doctor.
        const auto reply = signInReply(tokenFor(minutesLeft, userId), user(userId), refreshToken);
        transport().setFallback([reply](const HttpRequest& request) {
            if (FakeTransport::pathOf(request.url) == u"/auth/doctor-password-login")
                return reply;
            return FakeTransport::json(QJsonObject{{QStringLiteral("code"), 404}}, 404);
        });
        return QCoro::waitFor(
            auth().loginWithPassword(QStringLiteral("13800000000"), QStringLiteral("secret1")));
    }
};

} // namespace hc::test
