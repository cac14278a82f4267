#pragma once

#include "prescription/patient_info.h"

#include <QString>

#include <optional>

namespace hc {

// The patient dialog's fields as typed.
struct PatientFields {
    QString name;
    QString gender; // "男", "女" or empty
    QString age;
    QString phone;
    QString symptoms;
    QString syndrome;

    static PatientFields fromPatient(const std::optional<PatientInfo>& patient);
};

// The errors shown under the fields; empty where a field is fine.
struct PatientFieldErrors {
    QString name;
    QString age;
    QString phone;
    bool any() const { return !name.isEmpty() || !age.isEmpty() || !phone.isEmpty(); }
};

// What the age field keeps of an edit: digits only, at most three; above 149 the previous text.
QString filterAgeInput(const QString& previous, const QString& typed);
// Digits only, at most eleven.
QString filterPhoneInput(const QString& typed);

PatientFieldErrors checkPatientFields(const PatientFields& fields);
// The record to save: the base's other fields (none in replace mode) under the typed ones.
PatientInfo patientFromFields(const PatientFields& fields, const std::optional<PatientInfo>& base);

} // namespace hc
