#include "clinic/patient_records.h"

#include "core/coerce.h"

#include <QJsonObject>

#include <initializer_list>

namespace hc {

namespace {

// The first listed member that is a text and not blank, trimmed.
QString firstText(const QJsonObject& record, std::initializer_list<QStringView> keys) {
    for (QStringView key : keys) {
        const QJsonValue value = record.value(key);
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString().trimmed();
    }
    return {};
}

QString firstFilled(std::initializer_list<QString> texts) {
    for (const QString& text : texts) {
        if (!text.trimmed().isEmpty())
            return text.trimmed();
    }
    return {};
}

} // namespace

PatientListItem PatientListItem::fromJson(const QJsonValue& value) {
    const QJsonObject r = asRecord(value);
    PatientListItem item;
    item.id = toInt(r.value(u"id"));
    item.name = toName(r.value(u"name"));
    item.gender = toText(r.value(u"gender"));
    item.age = toInt(r.value(u"age"));
    item.phone = toText(r.value(u"phone"));
    item.syndromeName = firstText(r, {u"syndrome_name", u"syndrome"});
    item.syndromeDescription =
        firstText(r, {u"syndrome_description", u"diagnosis_result", u"symptoms"});
    item.prescriptionCount = toInt(r.value(u"prescription_count"));
    item.lastVisit = toText(r.value(u"last_visit"));
    return item;
}

PatientDetail PatientDetail::fromJson(const QJsonValue& value) {
    const QJsonObject r = asRecord(value);
    PatientDetail detail;
    detail.id = toInt(r.value(u"id"));
    detail.name = toName(r.value(u"name"));
    detail.gender = toText(r.value(u"gender"));
    detail.age = toInt(r.value(u"age"));
    detail.phone = toText(r.value(u"phone"));
    if (isPresent(r.value(u"current_diagnosis"))) {
        const QJsonObject d = asRecord(r.value(u"current_diagnosis"));
        detail.currentDiagnosis = PatientDiagnosis{
            toText(d.value(u"syndrome_name")), toText(d.value(u"syndrome_description")),
            toText(d.value(u"symptoms")), toText(d.value(u"diagnosis_result"))};
    }
    if (isPresent(r.value(u"statistics"))) {
        const QJsonObject s = asRecord(r.value(u"statistics"));
        detail.statistics = PatientVisitDates{toText(s.value(u"first_visit_display")),
                                              toText(s.value(u"last_visit_display"))};
    }
    return detail;
}

PatientHistoryEntry PatientHistoryEntry::fromJson(const QJsonValue& value) {
    const QJsonObject r = asRecord(value);
    PatientHistoryEntry entry;
    entry.id = toText(r.value(u"id"));
    entry.prescriptionNo = toText(r.value(u"prescription_no")).trimmed();
    entry.date = toText(r.value(u"date"));
    entry.diagnosis = toText(r.value(u"diagnosis"));
    entry.totalAmount = toNumber(r.value(u"total_amount"));
    entry.instructions = toText(r.value(u"instructions"));
    for (const QJsonValue& medicine : asList(r.value(u"medicines"))) {
        const QJsonObject m = asRecord(medicine);
        entry.medicines.append({toText(m.value(u"name")), toText(m.value(u"dosage"))});
    }
    return entry;
}

PatientStatistics PatientStatistics::fromJson(const QJsonValue& value) {
    const QJsonObject r = asRecord(value);
    return {toInt(r.value(u"total")), toInt(r.value(u"new_this_month")),
            toInt(r.value(u"active_patients"))};
}

PatientOverview patientOverview(const PatientListItem& header,
                                const std::optional<PatientDetail>& detail) {
    PatientOverview overview;
    const auto dates = detail ? detail->statistics : std::nullopt;
    // A date the service left empty counts as absent.
    const QString first = dates ? dates->firstVisitDisplay.trimmed() : QString();
    const QString last = dates ? dates->lastVisitDisplay.trimmed() : QString();
    overview.firstVisit = first.isEmpty() ? QStringLiteral("未知") : first;
    overview.lastVisit = last.isEmpty() ? header.lastVisit : last;
    const auto diagnosis = detail ? detail->currentDiagnosis : std::nullopt;
    overview.diagnosisName = diagnosis && !diagnosis->syndromeName.trimmed().isEmpty()
                                 ? diagnosis->syndromeName
                                 : header.syndromeName;
    overview.diagnosisText =
        diagnosis ? firstFilled({diagnosis->syndromeDescription, diagnosis->diagnosisResult,
                                 diagnosis->symptoms, header.syndromeDescription})
                  : firstFilled({header.syndromeDescription});
    overview.prescriptionCount = header.prescriptionCount;
    return overview;
}

void fillHeader(PatientListItem& header, const PatientDetail& detail) {
    header.name = detail.name;
    header.gender = detail.gender;
    header.age = detail.age;
    header.phone = detail.phone;
}

QString badgeText(const QString& name) {
    if (name.isEmpty())
        return {};
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length);
}

} // namespace hc
