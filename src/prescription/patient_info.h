#pragma once

#include <QString>

#include <optional>

namespace hc {

struct PatientInfo {
    QString name;
    QString gender; // "男", "女" or empty
    std::optional<double> age;
    QString phone;
    QString symptoms; // 症候描述
    QString syndrome; // diagnosis or pattern
    std::optional<QString> department;
    std::optional<QString> healthCardNo;
    std::optional<QString> outpatientIndex;
    std::optional<QString> caseNumber;
    std::optional<QString> outpatientNumber;

    friend bool operator==(const PatientInfo&, const PatientInfo&) = default;
};

// Fills the department with "中医科" and the card and case numbers with empty texts where missing.
PatientInfo withPatientDefaults(PatientInfo patient);

// "female", "male" or an empty text.
QString genderForService(const QString& gender);
// "女", "男", or the trimmed text as given.
QString genderForDisplay(const QString& gender);
// "男" or "女" for any spelling the service uses, empty when the text names neither.
QString knownGender(const QString& gender);

} // namespace hc
