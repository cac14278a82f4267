/*
 * Answers the demo's sign-in and account requests with fixed or doctor-derived replies and
 * registers them. No state is kept here; password login, plain login and token refresh all return
 * the same sign-in result.
 */
#include "demo/demo_backend.h"
#include "demo/demo_doctor.h"
#include "demo/demo_routes.h"

#include <QJsonObject>

namespace hc::demo {

namespace {

DemoReply signIn(DemoCall& call) {
    return DemoReply::ok(demoSignIn(call.switches, call.clock), QStringLiteral("登录成功"));
}

// Replies with success and an empty object; nothing is sent from this handler.
DemoReply sendCode(DemoCall&) {
    return DemoReply::ok(QJsonObject(), QStringLiteral("验证码发送成功"));
}

DemoReply userInfo(DemoCall& call) {
    return DemoReply::ok(demoDoctorUser(call.switches));
}

DemoReply hasPassword(DemoCall&) {
    return DemoReply::ok(QJsonObject{{QStringLiteral("has_password"), true}});
}

// Always reports a multiplier of 1; the PUT route for it is registered separately.
DemoReply priceMultiplier(DemoCall&) {
    return DemoReply::ok(QJsonObject{{QStringLiteral("price_multiplier"), 1}});
}

} // namespace

void registerAuthRoutes(DemoRoutes& routes) {
    routes.add("POST", QStringLiteral("/auth/doctor-password-login"), signIn);
    routes.add("POST", QStringLiteral("/auth/login"), signIn);
    routes.add("POST", QStringLiteral("/auth/doctor-send-code"), sendCode);
    routes.add("POST", QStringLiteral("/auth/logout"), acceptedWrite);
    routes.add("GET", QStringLiteral("/auth/user-info"), userInfo);
    routes.add("POST", QStringLiteral("/auth/refresh-token"), signIn);
    routes.add("GET", QStringLiteral("/auth/has-password"), hasPassword);
    routes.add("POST", QStringLiteral("/auth/set-password"), acceptedWrite);
    routes.add("POST", QStringLiteral("/auth/change-password"), acceptedWrite);
    routes.add("GET", QStringLiteral("/auth/price-multiplier"), priceMultiplier);
    routes.add("PUT", QStringLiteral("/auth/price-multiplier"), acceptedWrite);
}

} // namespace hc::demo
