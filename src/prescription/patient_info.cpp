#include "prescription/patient_info.h"

namespace hc {

namespace {

enum class Gender { Female, Male, Unknown };

Gender genderOf(const QString& text) {
    const QString value = text.trimmed().toLower();
    if (value == u"女" || value == u"female" || value == u"f" || value == u"2")
        return Gender::Female;
    if (value == u"男" || value == u"male" || value == u"m" || value == u"1")
        return Gender::Male;
    return Gender::Unknown;
}

void fillMissing(std::optional<QString>& field, const QString& fallback) {
    if (!field)
        field = fallback;
}

} // namespace

PatientInfo withPatientDefaults(PatientInfo patient) {
    fillMissing(patient.department, QStringLiteral("中医科"));
    fillMissing(patient.healthCardNo, QString());
    fillMissing(patient.outpatientIndex, QString());
    fillMissing(patient.caseNumber, QString());
    fillMissing(patient.outpatientNumber, QString());
    return patient;
}

QString genderForService(const QString& gender) {
    switch (genderOf(gender)) {
    case Gender::Female:
        return QStringLiteral("female");
    case Gender::Male:
        return QStringLiteral("male");
    case Gender::Unknown:
        break;
    }
    return QString();
}

QString knownGender(const QString& gender) {
    switch (genderOf(gender)) {
    case Gender::Female:
        return QStringLiteral("女");
    case Gender::Male:
        return QStringLiteral("男");
    case Gender::Unknown:
        break;
    }
    return QString();
}

QString genderForDisplay(const QString& gender) {
    switch (genderOf(gender)) {
    case Gender::Female:
        return QStringLiteral("女");
    case Gender::Male:
        return QStringLiteral("男");
    case Gender::Unknown:
        break;
    }
    return gender.trimmed();
}

} // namespace hc
