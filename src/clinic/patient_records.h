#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace hc {

// One row of the patient list; also carried to the detail screen when a row is opened.
struct PatientListItem {
    qint64 id = 0;
    QString name;
    QString gender; // "男" or "女"
    qint64 age = 0;
    QString phone;
    QString syndromeName;
    QString syndromeDescription;
    qint64 prescriptionCount = 0;
    QString lastVisit; // a display date

    static PatientListItem fromJson(const QJsonValue& value);
};

struct PatientDiagnosis {
    QString syndromeName;
    QString syndromeDescription;
    QString symptoms;
    QString diagnosisResult;
};

struct PatientVisitDates {
    QString firstVisitDisplay;
    QString lastVisitDisplay;
};

struct PatientDetail {
    qint64 id = 0;
    QString name;
    QString gender;
    qint64 age = 0;
    QString phone;
    std::optional<PatientDiagnosis> currentDiagnosis;
    std::optional<PatientVisitDates> statistics;

    static PatientDetail fromJson(const QJsonValue& value);
};

struct PatientMedicine {
    QString name;
    QString dosage; // with its unit, such as 12g
};

// One prescription in a patient's history.
struct PatientHistoryEntry {
    QString id;
    QString prescriptionNo; // prescription_no when the service sends it
    QString date;
    QString diagnosis;
    double totalAmount = 0; // yuan
    QString instructions;
    QList<PatientMedicine> medicines;

    static PatientHistoryEntry fromJson(const QJsonValue& value);
    // How the doctor knows the order: its prescription number, else its id.
    QString heading() const { return prescriptionNo.isEmpty() ? id : prescriptionNo; }
};

struct PatientStatistics {
    qint64 total = 0;
    qint64 newThisMonth = 0;
    qint64 activePatients = 0;

    static PatientStatistics fromJson(const QJsonValue& value);
};

// What the detail screen shows about the visit, from the carried row and the loaded detail.
struct PatientOverview {
    QString firstVisit;
    QString lastVisit;
    QString diagnosisName;
    QString diagnosisText; // empty when nothing describes it
    qint64 prescriptionCount = 0;
};

PatientOverview patientOverview(const PatientListItem& header,
                                const std::optional<PatientDetail>& detail);

// The detail's name, gender, age and phone written into a header that was not carried.
void fillHeader(PatientListItem& header, const PatientDetail& detail);

// The first character of a name for its round badge: a whole code point, so that a name that
// begins outside the basic plane is not cut in half. Empty for an empty name.
QString badgeText(const QString& name);

} // namespace hc
