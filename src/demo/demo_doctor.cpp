#include "demo/demo_doctor.h"

#include "core/clock.h"
#include "demo/demo_switches.h"

#include <QJsonDocument>

namespace hc::demo {

namespace {

constexpr qint64 kTokenLifetimeSeconds = 604800;

QByteArray base64Json(const QJsonObject& object) {
    return QJsonDocument(object)
        .toJson(QJsonDocument::Compact)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QJsonObject commonFields() {
    return {
        {QStringLiteral("id"), kDemoDoctorId},
        {QStringLiteral("phone"), QString::fromLatin1(kDemoDoctorPhone)},
        {QStringLiteral("doctor_name"), demoDoctorName()},
        {QStringLiteral("avatar"), QJsonValue::Null},
        {QStringLiteral("email"), QStringLiteral("linqinghe@hechuan-clinic.cn")},
        {QStringLiteral("department"), QStringLiteral("中医内科")},
        {QStringLiteral("title"), QStringLiteral("主治医师")},
        {QStringLiteral("status"), 1},
        {QStringLiteral("created_at"), QStringLiteral("2024-03-18T09:30:00+08:00")},
        {QStringLiteral("updated_at"), QStringLiteral("2026-11-02T16:12:00+08:00")},
    };
}

} // namespace

QString demoDoctorName() {
    return QStringLiteral("林清和");
}

QJsonObject demoDoctorUser(const DemoSwitches& switches) {
    QJsonObject user = commonFields();
    user.insert(QStringLiteral("hospital_name"), QStringLiteral("禾川中医诊所"));
    user.insert(QStringLiteral("license_number"), QStringLiteral("110440100012345"));
    user.insert(QStringLiteral("is_corporate_doctor"), switches.corporateDoctor);
    user.insert(QStringLiteral("is_patient_payment_doctor"), switches.patientPaymentDoctor);
    return user;
}

QJsonObject demoDoctorProfile(const Clock& clock) {
    QJsonObject profile = commonFields();
    profile.insert(QStringLiteral("username"), QStringLiteral("linqinghe"));
    profile.insert(QStringLiteral("real_name"), demoDoctorName());
    profile.insert(QStringLiteral("gender"), 1);
    profile.insert(QStringLiteral("gender_text"), QStringLiteral("男"));
    profile.insert(QStringLiteral("hospital"), QStringLiteral("禾川中医诊所"));
    profile.insert(QStringLiteral("user_type"), 2);
    profile.insert(QStringLiteral("status_text"), QStringLiteral("已认证"));
    profile.insert(QStringLiteral("is_verified"), true);
    profile.insert(QStringLiteral("patient_count"), 12);
    profile.insert(QStringLiteral("birthday"), QStringLiteral("1986-05-12"));
    profile.insert(QStringLiteral("address"), QStringLiteral("浙江省杭州市西湖区文三路 218 号"));
    profile.insert(QStringLiteral("bio"),
                   QStringLiteral("从事中医内科临床工作十余年，擅长脾胃病、失眠及慢性咳嗽的"
                                  "辨证调理。"));
    profile.insert(QStringLiteral("price_coefficient"), 1);
    profile.insert(QStringLiteral("last_login_at"),
                   clock.now().toOffsetFromUtc(8 * 3600).toString(Qt::ISODate));
    return profile;
}

QString demoAccessToken(const Clock& clock) {
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("none")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QJsonObject payload{
        {QStringLiteral("sub"), QString::number(kDemoDoctorId)},
        {QStringLiteral("exp"), static_cast<double>(clock.nowMs() / 1000 + kTokenLifetimeSeconds)}};
    return QString::fromLatin1(base64Json(header) + '.' + base64Json(payload) + ".mock");
}

QJsonObject demoSignIn(const DemoSwitches& switches, const Clock& clock) {
    return {{QStringLiteral("token"), demoAccessToken(clock)},
            {QStringLiteral("refresh_token"), QString::fromLatin1(kDemoRefreshToken)},
            {QStringLiteral("user_info"), demoDoctorUser(switches)}};
}

} // namespace hc::demo
