#include "prescription/patient_form.h"

#include "core/coerce.h"
#include "core/formats.h"

#include <QRegularExpression>

#include <cmath>

namespace hc {

namespace {

QString digitsOnly(const QString& text, qsizetype limit) {
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits.left(limit);
}

} // namespace

PatientFields PatientFields::fromPatient(const std::optional<PatientInfo>& patient) {
    if (!patient)
        return {};
    PatientFields fields;
    fields.name = patient->name;
    fields.gender = genderForDisplay(patient->gender);
    if (fields.gender != u"男" && fields.gender != u"女")
        fields.gender.clear();
    if (const auto age = patient->age ? wholePart(*patient->age) : std::nullopt; age && *age > 0)
        fields.age = QString::number(*age);
    fields.phone = patient->phone;
    fields.symptoms = patient->symptoms;
    fields.syndrome = patient->syndrome;
    return fields;
}

QString filterAgeInput(const QString& previous, const QString& typed) {
    const QString digits = digitsOnly(typed, 3);
    if (!digits.isEmpty() && digits.toInt() > 149)
        return previous;
    return digits;
}

QString filterPhoneInput(const QString& typed) {
    return digitsOnly(typed, 11);
}

PatientFieldErrors checkPatientFields(const PatientFields& fields) {
    PatientFieldErrors errors;
    if (fields.name.trimmed().isEmpty())
        errors.name = QStringLiteral("请填写姓名");
    bool isNumber = false;
    const int age = fields.age.trimmed().toInt(&isNumber);
    if (!isNumber || age <= 0)
        errors.age = QStringLiteral("请输入正确年龄");
    else if (age > 149)
        errors.age = QStringLiteral("年龄不能超过149岁");
    const QString phone = fields.phone.trimmed();
    if (phone.isEmpty())
        errors.phone = QStringLiteral("请填写手机号码");
    else if (!mobilePattern().match(phone).hasMatch())
        errors.phone = QStringLiteral("请输入正确的手机号码");
    return errors;
}

PatientInfo patientFromFields(const PatientFields& fields, const std::optional<PatientInfo>& base) {
    PatientInfo patient = base.value_or(PatientInfo{});
    patient.name = fields.name.trimmed();
    patient.phone = fields.phone.trimmed();
    patient.symptoms = fields.symptoms.trimmed();
    patient.syndrome = fields.syndrome.trimmed();
    patient.age = fields.age.trimmed().toInt();
    patient.gender = fields.gender;
    return withPatientDefaults(patient);
}

} // namespace hc
