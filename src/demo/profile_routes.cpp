#include "demo/demo_backend.h"
#include "demo/demo_doctor.h"
#include "demo/demo_routes.h"

#include <QJsonObject>

namespace hc::demo {

namespace {

DemoReply profile(DemoCall& call) {
    return DemoReply::ok(demoDoctorProfile(call.clock));
}

DemoReply checkVersion(DemoCall&) {
    return DemoReply::ok(QJsonObject{{QStringLiteral("has_update"), false},
                                     {QStringLiteral("latest_version"), QStringLiteral("8.1.18")},
                                     {QStringLiteral("version_code"), 828}});
}

DemoReply paymentCapabilities(DemoCall& call) {
    return DemoReply::ok(QJsonObject{
        {QStringLiteral("is_patient_payment_doctor"), call.switches.patientPaymentDoctor}});
}

} // namespace

void registerProfileRoutes(DemoRoutes& routes) {
    routes.add("GET", QStringLiteral("/profile"), profile);
    routes.add("PUT", QStringLiteral("/profile"), acceptedWrite);
    routes.add("GET", QStringLiteral("/profile/check-version"), checkVersion);
}

void registerPaymentCapabilityRoutes(DemoRoutes& routes) {
    routes.add("GET", QStringLiteral("/payment/capabilities"), paymentCapabilities);
}

} // namespace hc::demo
