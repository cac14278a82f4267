#include "settings/doctor_profile.h"

#include "core/clock.h"
#include "core/coerce.h"
#include "core/formats.h"

namespace hc {

DoctorProfile DoctorProfile::fromJson(const QJsonValue& value, const Clock& clock) {
    const QJsonObject o = asRecord(value);
    const auto text = [&o](QStringView key) {
        return toText(o.value(key));
    };
    const auto firstPresent = [&o](std::initializer_list<QStringView> keys) {
        for (QStringView key : keys) {
            if (isPresent(o.value(key)))
                return toText(o.value(key));
        }
        return QString();
    };
    const QDateTime now = clock.now();

    DoctorProfile p;
    p.id = toInt(o.value(u"id"));
    p.username = text(u"username");
    p.doctorName = text(u"doctor_name");
    p.realName = firstPresent({u"real_name", u"name", u"doctor_name"});
    p.gender = toInt(o.value(u"gender"));
    p.genderText = text(u"gender_text");
    p.phone = text(u"phone");
    p.avatar = toTextOrNull(o.value(u"avatar"));
    p.title = text(u"title");
    p.hospital = text(u"hospital");
    p.department = text(u"department");
    p.userType = toInt(o.value(u"user_type"));
    p.status = toInt(o.value(u"status"));
    p.statusText = text(u"status_text");
    p.isVerified =
        toIntOrNull(o.value(u"status")) == 1 || o.value(u"is_verified") == QJsonValue(true);
    p.patientCount = toInt(o.value(u"patient_count"));
    p.birthday = text(u"birthday");
    p.idCard = text(u"id_card");
    p.email = text(u"email");
    p.address = text(u"address");
    p.bio = text(u"bio");
    p.priceCoefficient = toNumber(o.value(u"price_coefficient"));
    p.lastLoginAt = parseDateTime(o.value(u"last_login_at"));
    p.createdAt = parseDateTime(o.value(u"created_at")).value_or(now);
    p.updatedAt = parseDateTime(o.value(u"updated_at")).value_or(now);
    return p;
}

} // namespace hc
