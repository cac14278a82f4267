#include "prescription/draft_snapshot.h"

#include "core/coerce.h"

#include <QJsonArray>

namespace hc {

namespace {

constexpr int format = 1;

QJsonValue optionalText(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue();
}

QJsonObject patientJson(const PatientInfo& patient) {
    return {{QStringLiteral("name"), patient.name},
            {QStringLiteral("gender"), patient.gender},
            {QStringLiteral("age"), patient.age ? QJsonValue(*patient.age) : QJsonValue()},
            {QStringLiteral("phone"), patient.phone},
            {QStringLiteral("symptoms"), patient.symptoms},
            {QStringLiteral("syndrome"), patient.syndrome},
            {QStringLiteral("department"), optionalText(patient.department)},
            {QStringLiteral("health_card_no"), optionalText(patient.healthCardNo)},
            {QStringLiteral("outpatient_index"), optionalText(patient.outpatientIndex)},
            {QStringLiteral("case_number"), optionalText(patient.caseNumber)},
            {QStringLiteral("outpatient_number"), optionalText(patient.outpatientNumber)}};
}

PatientInfo readPatient(const QJsonObject& record) {
    PatientInfo patient;
    patient.name = toText(record.value(u"name"));
    patient.gender = toText(record.value(u"gender"));
    patient.age = toNumberOrNull(record.value(u"age"));
    patient.phone = toText(record.value(u"phone"));
    patient.symptoms = toText(record.value(u"symptoms"));
    patient.syndrome = toText(record.value(u"syndrome"));
    patient.department = toTextOrNull(record.value(u"department"));
    patient.healthCardNo = toTextOrNull(record.value(u"health_card_no"));
    patient.outpatientIndex = toTextOrNull(record.value(u"outpatient_index"));
    patient.caseNumber = toTextOrNull(record.value(u"case_number"));
    patient.outpatientNumber = toTextOrNull(record.value(u"outpatient_number"));
    return patient;
}

QJsonObject pharmacyJson(const Pharmacy& pharmacy) {
    return {{QStringLiteral("id"), pharmacy.id},
            {QStringLiteral("name"), pharmacy.name},
            {QStringLiteral("code"), pharmacy.code},
            {QStringLiteral("description"), pharmacy.description},
            {QStringLiteral("address"), pharmacy.address},
            {QStringLiteral("phone"), pharmacy.phone},
            {QStringLiteral("pharmacy_type_name"), pharmacy.pharmacyTypeName},
            {QStringLiteral("price_coefficient"), pharmacy.priceCoefficient},
            {QStringLiteral("is_default"), pharmacy.isDefault},
            {QStringLiteral("authorized"), pharmacy.authorized}};
}

QJsonObject lineJson(const MedicineItem& line) {
    return {{QStringLiteral("medicine_id"), line.id},
            {QStringLiteral("medicine_name"), line.name},
            {QStringLiteral("description"), line.description},
            {QStringLiteral("price"), line.price},
            {QStringLiteral("unit"), line.unit},
            {QStringLiteral("category"), line.category},
            {QStringLiteral("dosage"), line.dosage},
            {QStringLiteral("pharmacy_name"), line.pharmacyName},
            {QStringLiteral("pharmacy_id"), line.pharmacyId},
            {QStringLiteral("note"), optionalText(line.note)}};
}

QJsonObject pendingJson(const PendingMedicine& herb) {
    return {{QStringLiteral("name"), herb.name},
            {QStringLiteral("dosage"), herb.dosage},
            {QStringLiteral("unit"), herb.unit},
            {QStringLiteral("note"), optionalText(herb.note)},
            {QStringLiteral("reason"), optionalText(herb.reason)}};
}

PendingMedicine readPending(const QJsonObject& record) {
    PendingMedicine herb;
    herb.name = toText(record.value(u"name"));
    herb.dosage = toNumber(record.value(u"dosage"));
    herb.unit = toText(record.value(u"unit"), QStringLiteral("g"));
    herb.note = toTextOrNull(record.value(u"note"));
    herb.reason = toTextOrNull(record.value(u"reason"));
    return herb;
}

QJsonObject formJson(const DosageForm& form) {
    return {{QStringLiteral("name"), form.name},
            {QStringLiteral("display_name"), form.displayName},
            {QStringLiteral("description"), form.description},
            {QStringLiteral("processing_options"), form.processingOptions},
            {QStringLiteral("option_order"), QJsonArray::fromStringList(form.processingOptionKeys)},
            {QStringLiteral("base_processing_fee"), form.baseProcessingFee}};
}

DosageForm readForm(const QJsonObject& record) {
    QStringList order;
    for (const QJsonValue& key : asList(record.value(u"option_order")))
        order.append(toText(key));
    return DosageForm::fromJson(record, order);
}

QJsonObject addressJson(const DeliveryAddress& address) {
    return {{QStringLiteral("id"), address.id},
            {QStringLiteral("receiver_name"), address.receiverName},
            {QStringLiteral("phone"), address.phone},
            {QStringLiteral("province"), address.province},
            {QStringLiteral("city"), address.city},
            {QStringLiteral("district"), address.district},
            {QStringLiteral("detail_address"), address.detailAddress},
            {QStringLiteral("is_default"), address.isDefault}};
}

QJsonObject packagingJson(const DeliveryPackaging& packaging) {
    return {{QStringLiteral("id"), packaging.id},
            {QStringLiteral("name"), packaging.name},
            {QStringLiteral("fee"), packaging.fee},
            {QStringLiteral("version"), packaging.version}};
}

// A stroke break is written as null.
QJsonArray pointsJson(const SignaturePoints& points) {
    QJsonArray list;
    for (const auto& point : points)
        list.append(point ? QJsonValue(QJsonArray{point->x(), point->y()}) : QJsonValue());
    return list;
}

SignaturePoints readPoints(const QJsonArray& list) {
    SignaturePoints points;
    for (const QJsonValue& entry : list) {
        const QJsonArray pair = entry.toArray();
        if (pair.size() == 2)
            points.append(QPointF(pair.at(0).toDouble(), pair.at(1).toDouble()));
        else
            points.append(std::nullopt);
    }
    return points;
}

template <typename T, typename Write>
QJsonValue optionalRecord(const std::optional<T>& value, Write write) {
    return value ? QJsonValue(write(*value)) : QJsonValue();
}

template <typename T, typename Write> QJsonArray recordList(const QList<T>& values, Write write) {
    QJsonArray list;
    for (const T& value : values)
        list.append(write(value));
    return list;
}

} // namespace

DraftSnapshot DraftSnapshot::of(const DraftState& state) {
    DraftSnapshot snapshot;
    snapshot.patient = state.patientInfo;
    snapshot.pharmacy = state.selectedPharmacy;
    snapshot.lines = state.selectedMedicines;
    snapshot.pending = state.pendingOcrMedicines;
    snapshot.dosageForm = state.selectedDosageForm;
    snapshot.processingOption = state.selectedProcessingOption;
    snapshot.dosageFormKey = state.dosageFormKey;
    snapshot.processingParams = state.processingParams;
    snapshot.serviceMode = state.serviceMode;
    snapshot.doses = state.doses;
    snapshot.address = state.selectedAddress;
    snapshot.packaging = state.deliveryPackaging;
    snapshot.medicalAdvice = state.medicalAdvice;
    snapshot.prescriptionNote = state.prescriptionNote;
    snapshot.signaturePoints = state.signaturePoints;
    return snapshot;
}

QJsonObject DraftSnapshot::toJson() const {
    return {{QStringLiteral("format"), format},
            {QStringLiteral("patient"), optionalRecord(patient, patientJson)},
            {QStringLiteral("pharmacy"), optionalRecord(pharmacy, pharmacyJson)},
            {QStringLiteral("lines"), recordList(lines, lineJson)},
            {QStringLiteral("pending"), recordList(pending, pendingJson)},
            {QStringLiteral("dosage_form"), optionalRecord(dosageForm, formJson)},
            {QStringLiteral("processing_option"), optionalText(processingOption)},
            {QStringLiteral("dosage_form_key"), optionalText(dosageFormKey)},
            {QStringLiteral("processing_params"), processingParams},
            {QStringLiteral("service_mode"), serviceMode},
            {QStringLiteral("doses"), doses},
            {QStringLiteral("address"), optionalRecord(address, addressJson)},
            {QStringLiteral("packaging"), packagingJson(packaging)},
            {QStringLiteral("medical_advice"), medicalAdvice},
            {QStringLiteral("prescription_note"), prescriptionNote},
            {QStringLiteral("signature_points"), pointsJson(signaturePoints)}};
}

std::optional<DraftSnapshot> DraftSnapshot::fromJson(const QJsonObject& record) {
    if (record.value(u"format") != QJsonValue(format))
        return std::nullopt;
    DraftSnapshot snapshot;
    if (const QJsonValue patient = record.value(u"patient"); patient.isObject())
        snapshot.patient = readPatient(patient.toObject());
    if (const QJsonValue pharmacy = record.value(u"pharmacy"); pharmacy.isObject())
        snapshot.pharmacy = Pharmacy::fromJson(pharmacy);
    snapshot.lines = readMedicineItems(record.value(u"lines"));
    for (const QJsonValue& herb : asList(record.value(u"pending")))
        snapshot.pending.append(readPending(herb.toObject()));
    if (const QJsonValue form = record.value(u"dosage_form"); form.isObject())
        snapshot.dosageForm = readForm(form.toObject());
    snapshot.processingOption = toTextOrNull(record.value(u"processing_option"));
    snapshot.dosageFormKey = toTextOrNull(record.value(u"dosage_form_key"));
    snapshot.processingParams = asRecord(record.value(u"processing_params"));
    snapshot.serviceMode = toText(record.value(u"service_mode"), QStringLiteral("raw"));
    snapshot.doses = toNumber(record.value(u"doses"), 1);
    if (const QJsonValue address = record.value(u"address"); address.isObject())
        snapshot.address = DeliveryAddress::fromJson(address);
    snapshot.packaging = DeliveryPackaging::fromJson(record.value(u"packaging"));
    snapshot.medicalAdvice = toText(record.value(u"medical_advice"));
    snapshot.prescriptionNote = toText(record.value(u"prescription_note"));
    snapshot.signaturePoints = readPoints(record.value(u"signature_points").toArray());
    return snapshot;
}

} // namespace hc
