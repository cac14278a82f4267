#include "prescription/draft_snapshot.h"

#include "core/coerce.h"

#include <QJsonArray>

namespace hc {

namespace {

constexpr int format = 2;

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

QJsonValue optionalNumber(const std::optional<qint64>& value) {
    return value ? QJsonValue(double(*value)) : QJsonValue();
}

std::optional<qint64> readOptionalNumber(const QJsonValue& value) {
    // The file is sealed, but a value that does not fit is refused rather than cut undefined.
    return value.isDouble() ? wholePart(value.toDouble()) : std::nullopt;
}

QJsonValue optionalCount(const std::optional<int>& value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

std::optional<int> readCount(const QJsonValue& value) {
    return value.isDouble() ? std::optional<int>(value.toInt()) : std::nullopt;
}

QJsonObject patentJson(const MiddlePatent& patent) {
    return {{QStringLiteral("id"), double(patent.id)},
            {QStringLiteral("name"), patent.name},
            {QStringLiteral("step_days"), patent.stepDays},
            {QStringLiteral("max_days"), patent.maxDays}};
}

MiddlePatent readPatent(const QJsonObject& record) {
    MiddlePatent patent;
    patent.id = toInt(record.value(u"id"));
    patent.name = toText(record.value(u"name"));
    patent.stepDays = int(toInt(record.value(u"step_days")));
    patent.maxDays = int(toInt(record.value(u"max_days")));
    return patent;
}

QJsonObject decoctionJson(const DecoctionParams& decoction) {
    return {{QStringLiteral("soak_water"), optionalCount(decoction.soakWater)},
            {QStringLiteral("soak_time"), optionalCount(decoction.soakTime)},
            {QStringLiteral("first_decoc_time"), optionalCount(decoction.firstDecocTime)},
            {QStringLiteral("second_decoc_time"), optionalCount(decoction.secondDecocTime)}};
}

DecoctionParams readDecoction(const QJsonObject& record) {
    return {readCount(record.value(u"soak_water")), readCount(record.value(u"soak_time")),
            readCount(record.value(u"first_decoc_time")),
            readCount(record.value(u"second_decoc_time"))};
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
    snapshot.pharmacyNeedsSelection = state.pharmacyNeedsSelection;
    snapshot.patent = state.middlePatent;
    snapshot.lines = state.selectedMedicines;
    snapshot.pending = state.pendingOcrMedicines;
    snapshot.dosageForm = state.dosageForm.served;
    snapshot.processingOption = state.selectedProcessingOption;
    snapshot.dosageFormKey = state.dosageForm.key;
    snapshot.processingParams = state.processingParams;
    snapshot.serviceMode = state.serviceMode;
    snapshot.doses = state.doses;
    snapshot.address = state.selectedAddress;
    snapshot.packaging = state.deliveryPackaging;
    snapshot.packagingNeedsSelection = state.packagingNeedsSelection;
    snapshot.medicalAdvice = state.medicalAdvice;
    snapshot.prescriptionNote = state.prescriptionNote;
    snapshot.signaturePoints = state.signaturePoints;
    snapshot.signatureId = state.selectedSignatureId;
    snapshot.signatureImageUrl = state.selectedSignatureImageUrl;
    snapshot.submissionStartedAtMs = state.submissionStartedAtMs;
    return snapshot;
}

QJsonObject DraftSnapshot::toJson() const {
    return {{QStringLiteral("format"), format},
            {QStringLiteral("patient"), optionalRecord(patient, patientJson)},
            {QStringLiteral("pharmacy"), optionalRecord(pharmacy, pharmacyJson)},
            {QStringLiteral("pharmacy_needs_selection"), pharmacyNeedsSelection},
            {QStringLiteral("patent"), optionalRecord(patent, patentJson)},
            {QStringLiteral("lines"), recordList(lines, lineJson)},
            {QStringLiteral("pending"), recordList(pending, pendingJson)},
            {QStringLiteral("dosage_form"), optionalRecord(dosageForm, formJson)},
            {QStringLiteral("processing_option"), optionalText(processingOption)},
            {QStringLiteral("dosage_form_key"), optionalText(dosageFormKey)},
            {QStringLiteral("processing_params"), processingParams},
            {QStringLiteral("service_mode"), serviceMode},
            {QStringLiteral("doses"), doses},
            {QStringLiteral("address"), optionalRecord(address, addressJson)},
            {QStringLiteral("address_locked"), addressLocked},
            {QStringLiteral("packaging"), packagingJson(packaging)},
            {QStringLiteral("packaging_needs_selection"), packagingNeedsSelection},
            {QStringLiteral("decoction"), decoctionJson(decoction)},
            {QStringLiteral("medical_advice"), medicalAdvice},
            {QStringLiteral("prescription_note"), prescriptionNote},
            {QStringLiteral("signature_points"), pointsJson(signaturePoints)},
            {QStringLiteral("signature_id"), optionalNumber(signatureId)},
            {QStringLiteral("signature_image_url"), optionalText(signatureImageUrl)},
            {QStringLiteral("submission_started_at"), optionalNumber(submissionStartedAtMs)}};
}

std::optional<DraftSnapshot> DraftSnapshot::fromJson(const QJsonObject& record) {
    if (record.value(u"format") != QJsonValue(format))
        return std::nullopt;
    DraftSnapshot snapshot;
    if (const QJsonValue patient = record.value(u"patient"); patient.isObject())
        snapshot.patient = readPatient(patient.toObject());
    if (const QJsonValue pharmacy = record.value(u"pharmacy"); pharmacy.isObject())
        snapshot.pharmacy = Pharmacy::fromJson(pharmacy);
    snapshot.pharmacyNeedsSelection = record.value(u"pharmacy_needs_selection").toBool();
    if (const QJsonValue patent = record.value(u"patent"); patent.isObject())
        snapshot.patent = readPatent(patent.toObject());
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
    snapshot.addressLocked = record.value(u"address_locked").toBool();
    snapshot.packaging = DeliveryPackaging::fromJson(record.value(u"packaging"));
    snapshot.packagingNeedsSelection = record.value(u"packaging_needs_selection").toBool();
    snapshot.decoction = readDecoction(asRecord(record.value(u"decoction")));
    snapshot.medicalAdvice = toText(record.value(u"medical_advice"));
    snapshot.prescriptionNote = toText(record.value(u"prescription_note"));
    snapshot.signaturePoints = readPoints(record.value(u"signature_points").toArray());
    snapshot.signatureId = readOptionalNumber(record.value(u"signature_id"));
    snapshot.signatureImageUrl = toTextOrNull(record.value(u"signature_image_url"));
    snapshot.submissionStartedAtMs = readOptionalNumber(record.value(u"submission_started_at"));
    return snapshot;
}

} // namespace hc
