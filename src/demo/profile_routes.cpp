#include "demo/demo_backend.h"
#include "demo/demo_doctor.h"
#include "demo/demo_routes.h"

#include <QJsonObject>

namespace hc::demo {

namespace {

DemoReply profile(DemoCall& call) {
    return DemoReply::ok(demoDoctorProfile(call.clock));
}

// With mock_update "1" a newer version is on offer, so the update prompt can be tried.
DemoReply checkVersion(DemoCall& call) {
    if (call.switches.offerUpdate)
        return DemoReply::ok(QJsonObject{
            {QStringLiteral("has_update"), true},
            {QStringLiteral("is_force_update"), false},
            {QStringLiteral("latest_version"), QStringLiteral("8.2.0")},
            {QStringLiteral("version_code"), 840},
            {QStringLiteral("download_url"),
             QStringLiteral(
                 "https://download.hechuan-clinic.cn/desktop/hechuan_doctor_setup_8.2.0.exe")},
            {QStringLiteral("update_content"),
             QStringLiteral("1. 处方打印支持 A5 纸张\n2. 优化药材搜索速度\n3. 修复已知问题")}});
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
