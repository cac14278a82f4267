#include "core/auth/session_user.h"

#include "core/clock.h"
#include "core/coerce.h"

namespace hc {

namespace {

std::optional<QString> optionalText(const QJsonObject& object, QStringView key) {
    return toTextOrNull(object.value(key));
}

QJsonValue nullable(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

SessionUser normalizeSessionUser(const QJsonValue& value, const Clock& clock) {
    const QJsonObject object = asRecord(value);
    const QString now = clock.now().toUTC().toString(Qt::ISODateWithMs);
    SessionUser user;
    user.id = toInt(object.value(u"id"));
    user.phone = toText(object.value(u"phone"));
    user.name = toName(isPresent(object.value(u"doctor_name")) ? object.value(u"doctor_name")
                                                               : object.value(u"name"));
    if (object.contains(u"avatar"))
        user.avatar = object.value(u"avatar");
    user.email = optionalText(object, u"email");
    user.hospital_name = optionalText(object, u"hospital_name");
    if (!user.hospital_name)
        user.hospital_name = optionalText(object, u"hospital");
    user.department = optionalText(object, u"department");
    user.title = optionalText(object, u"title");
    user.license_number = optionalText(object, u"license_number");
    if (object.contains(u"status"))
        user.status = object.value(u"status");
    user.is_corporate_doctor = object.value(u"is_corporate_doctor") == QJsonValue(true);
    user.is_patient_payment_doctor = object.value(u"is_patient_payment_doctor") == QJsonValue(true);
    user.created_at = toText(object.value(u"created_at"), now);
    user.updated_at = toText(object.value(u"updated_at"), now);
    return user;
}

QJsonObject SessionUser::toJson() const {
    return {
        {QStringLiteral("id"), static_cast<double>(id)},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("name"), name},
        {QStringLiteral("avatar"), avatar},
        {QStringLiteral("email"), nullable(email)},
        {QStringLiteral("hospital_name"), nullable(hospital_name)},
        {QStringLiteral("department"), nullable(department)},
        {QStringLiteral("title"), nullable(title)},
        {QStringLiteral("license_number"), nullable(license_number)},
        {QStringLiteral("status"), status},
        {QStringLiteral("is_corporate_doctor"), is_corporate_doctor},
        {QStringLiteral("is_patient_payment_doctor"), is_patient_payment_doctor},
        {QStringLiteral("created_at"), created_at},
        {QStringLiteral("updated_at"), updated_at},
    };
}

} // namespace hc
