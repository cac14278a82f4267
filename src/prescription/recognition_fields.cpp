#include "prescription/recognition_fields.h"

#include "core/coerce.h"
#include "prescription/recognition_review.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hc {

namespace {

QString countText(double value) {
    return std::isfinite(value) && value > 0 ? QString::number(value, 'g', 12) : QString();
}

} // namespace

QStringList RecognitionFields::patientValues() const {
    return {name, gender, age, phone, symptoms, syndrome};
}

QStringList RecognitionFields::otherValues() const {
    return {doses, advice};
}

QString genderChoice(const QString& text) {
    const bool male = text.contains(u'男');
    const bool female = text.contains(u'女');
    if (male == female)
        return {};
    return male ? QStringLiteral("男") : QStringLiteral("女");
}

int wholeNumberOrZero(const QString& text) {
    const std::optional<qint64> number = parseInteger(text);
    if (!number || *number < 0 || *number > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(*number);
}

int filledCount(const QStringList& values) {
    return static_cast<int>(std::count_if(values.begin(), values.end(), [](const QString& value) {
        return !value.trimmed().isEmpty();
    }));
}

QString filledBadge(const QStringList& values) {
    return QStringLiteral("已识别 %1/%2").arg(filledCount(values)).arg(values.size());
}

RecognitionFields recognitionFields(const RecognitionResult& result) {
    const RecognizedPatient& patient = result.patientInfo;
    RecognitionFields fields;
    fields.name = patient.name;
    fields.gender = genderChoice(patient.gender);
    fields.age = countText(patient.age);
    fields.phone = patient.phone;
    fields.symptoms = patient.symptoms;
    fields.syndrome = patient.syndrome;
    fields.doses = countText(result.doses);
    fields.advice = result.medicalAdvice;
    return fields;
}

RecognitionResult confirmedRecognition(const RecognitionResult& original,
                                       const RecognitionFields& fields,
                                       const QList<RecognizedMedicine>& rows) {
    RecognitionResult confirmed;
    confirmed.patientInfo.name = fields.name.trimmed();
    confirmed.patientInfo.phone = fields.phone.trimmed();
    confirmed.patientInfo.age = wholeNumberOrZero(fields.age);
    confirmed.patientInfo.gender = fields.gender;
    confirmed.patientInfo.symptoms = fields.symptoms.trimmed();
    confirmed.patientInfo.syndrome = fields.syndrome.trimmed();
    confirmed.medicines = withoutBlankRows(rows);
    confirmed.doses = wholeNumberOrZero(fields.doses);
    confirmed.medicalAdvice = fields.advice.trimmed();
    confirmed.rawText = original.rawText;
    confirmed.confidence = original.confidence;
    return confirmed;
}

} // namespace hc
