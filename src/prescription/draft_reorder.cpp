#include "prescription/draft_reorder.h"

#include "core/coerce.h"
#include "prescription/dosage_form_catalogue.h"
#include "prescription/draft_rules.h"
#include "prescription/usage_lines.h"

namespace hc {

namespace {

const QString defaultPackagingName = QStringLiteral("公司包装");

std::optional<int> positive(const std::optional<int>& value) {
    return value && *value > 0 ? value : std::nullopt;
}

bool isRecognition(const ReorderData& data) {
    return data.from_ocr.value_or(false);
}

PatientInfo patientOf(const ReorderData& data) {
    PatientInfo patient;
    patient.name = data.patient_name.value_or(QString());
    patient.age = data.patient_age.value_or(0);
    patient.phone = data.patient_phone.value_or(QString());
    patient.symptoms = data.symptoms.value_or(QString());
    patient.syndrome = data.syndrome.value_or(QString());
    // An unknown gender stays unknown: taking it for 男 would switch the pregnancy checks off.
    patient.gender = knownGender(data.patient_gender.value_or(QString()));
    return withPatientDefaults(patient);
}

std::optional<Pharmacy> findPharmacy(const QList<Pharmacy>& pharmacies, const ReorderData& data) {
    const qint64 id = data.pharmacy_id.value_or(0);
    for (const Pharmacy& pharmacy : pharmacies) {
        const bool found =
            id > 0 ? pharmacy.id == id : data.pharmacy_name && pharmacy.name == *data.pharmacy_name;
        if (found)
            return pharmacy;
    }
    return std::nullopt;
}

QList<MedicineItem> linesOf(const ReorderData& data, const std::optional<Pharmacy>& pharmacy) {
    QList<MedicineItem> lines;
    for (const ReorderItem& item : data.items.value_or(QList<ReorderItem>())) {
        MedicineItem line;
        line.id = item.herb_id.value_or(0);
        line.name = item.herb_name;
        line.price = item.unit_price.value_or(0);
        const QString unit = item.unit.value_or(QString());
        line.unit = unit.isEmpty() ? QStringLiteral("g") : unit;
        line.dosage = item.quantity.value_or(0);
        line.pharmacyName = pharmacy ? pharmacy->name : QString();
        line.pharmacyId = pharmacy ? pharmacy->id : 0;
        line.note = cleanNote(item.note);
        lines.append(line);
    }
    return mergeMedicineItems(lines);
}

DeliveryAddress addressOf(const ReorderData& data) {
    DeliveryAddress address;
    address.receiverName = data.recipient_name.value_or(QString());
    address.phone = data.recipient_phone.value_or(QString());
    address.province = data.receiver_province.value_or(QString());
    address.city = data.receiver_city.value_or(QString());
    address.district = data.receiver_county.value_or(QString());
    const QString detail = data.detailed_address.value_or(QString());
    address.detailAddress = detail.isEmpty() ? data.recipient_address.value_or(QString()) : detail;
    return address;
}

// A JSON number with no fractional part within the safe integer range.
bool isPositiveSafeInteger(const QJsonValue& value) {
    const auto whole = toIntOrNull(value);
    return whole && *whole > 0 && *whole <= 9007199254740991;
}

double dosesOf(const ReorderData& data, double current) {
    if (isRecognition(data))
        return isPositiveSafeInteger(data.doses) ? data.doses.toDouble() : 0;
    if (!isPresent(data.doses))
        return current;
    return static_cast<double>(std::max<qint64>(toInt(data.doses), 1));
}

// The service marks a prescription that is not decocted in several ways.
bool isNotDecocted(const QJsonValue& value) {
    if (value.isBool())
        return !value.toBool();
    if (value.isDouble())
        return value.toDouble() == 0;
    return value.isString() && (value.toString() == u"0" || value.toString() == u"false");
}

// The form the earlier prescription names, as one value; a name the service does not offer
// stays named and unresolved for the doctor to choose again, never another form in its place.
void applyDosageForm(DraftState& state, const ReorderData& data) {
    DraftDosageForm& form = state.dosageForm;
    const bool notDecocted = isNotDecocted(data.is_daijian);
    if (isPatentReorder(data)) {
        form = {}; // a patent's order names no herbal form
    } else if (data.dosage_form || notDecocted) {
        const QString key = formKeyOf(notDecocted ? QStringLiteral("不代煎") : *data.dosage_form);
        form = {key, resolveDosageForm(key, state.dosageForms)};
    } else if (isRecognition(data) || state.dosageForms.isEmpty()) {
        form = {};
    } else {
        const DosageForm& first = state.dosageForms.first();
        form = {formKeyOf(first.name), first};
    }
    state.selectedProcessingOption =
        form.served ? firstProcessingOption(*form.served) : std::nullopt;
}

QJsonValue firstCarryBagChoice(const ReorderData& data) {
    for (const QJsonValue& value :
         {data.need_carry_bag, data.carry_bag_required, data.needCarryBag})
        if (isPresent(value))
            return value;
    return QJsonValue(QJsonValue::Undefined);
}

QJsonObject processingParamsOf(const ReorderData& data, const DecoctionParams& decoction) {
    QJsonObject params;
    const QJsonObject given = data.processing_params.value_or(QJsonObject());
    for (auto it = given.constBegin(); it != given.constEnd(); ++it)
        if (isPresent(it.value()))
            params.insert(it.key(), it.value());
    if (decoction.soakTime && params.contains(u"soak_time"))
        params.insert(QStringLiteral("soak_time"), *decoction.soakTime);
    if (isPresent(data.package_amount))
        params.insert(QStringLiteral("package_volume"), toText(data.package_amount));
    if (data.package_weight)
        params.insert(QStringLiteral("package_weight"), *data.package_weight);
    if (data.package_count)
        params.insert(QStringLiteral("package_count"), *data.package_count);
    const QJsonValue carryBag = firstCarryBagChoice(data);
    if (isPresent(carryBag) && !params.contains(u"need_carry_bag"))
        params.insert(QStringLiteral("need_carry_bag"), carryBag);
    if (data.auxiliary_materials)
        params.insert(QStringLiteral("auxiliary_type"), *data.auxiliary_materials);
    if (data.packaging_type)
        params.insert(QStringLiteral("packaging"), *data.packaging_type);
    return params;
}

void applyProcessingParams(DraftState& state, const ReorderData& data,
                           const DecoctionParams& decoction) {
    state.processingParams = processingParamsOf(data, decoction);
    if (state.dosageForm.key)
        state.processingParams.insert(QStringLiteral("dosage_form"), *state.dosageForm.key);
}

} // namespace

bool isPatentReorder(const ReorderData& data) {
    return data.middle_patent_id.value_or(0) != 0 ||
           !data.middle_patent_name.value_or(QString()).isEmpty() ||
           data.dosage_form == QStringLiteral("中成药");
}

DeliveryPackaging reorderPackaging(const ReorderData& data) {
    DeliveryPackaging packaging;
    packaging.id = data.delivery_packaging_id.value_or(0);
    packaging.version = data.delivery_packaging_version.value_or(0);
    const QString name = data.delivery_packaging_name.value_or(QString());
    packaging.name = name.isEmpty() ? defaultPackagingName : name;
    packaging.fee = data.delivery_packaging_fee.value_or(0);
    return packaging;
}

bool packagingNeedsChoice(const DeliveryPackaging& packaging,
                          const QList<DeliveryPackaging>& offered) {
    if (packaging.id == 0 && packaging.fee == 0 && packaging.name == defaultPackagingName)
        return false;
    if (packaging.id <= 0)
        return true;
    return std::none_of(offered.cbegin(), offered.cend(), [&](const DeliveryPackaging& entry) {
        return entry.id == packaging.id && entry.version == packaging.version &&
               entry.name == packaging.name && entry.fee == packaging.fee;
    });
}

void applyReorderData(DraftState& state, DecoctionParams& decoction, const ReorderData& data) {
    state.pendingOcrMedicines = isRecognition(data)
                                    ? data.pending_ocr_medicines.value_or(QList<PendingMedicine>())
                                    : QList<PendingMedicine>();
    decoction = {positive(data.soak_water), positive(data.soak_time),
                 positive(data.first_decoc_time), positive(data.second_decoc_time)};
    if (data.patient_name)
        state.patientInfo = patientOf(data);
    if (data.is_reorder.value_or(false) || data.pharmacy_id) {
        state.selectedPharmacy = findPharmacy(state.pharmacies, data);
        state.pharmacyNeedsSelection = !state.selectedPharmacy;
    }
    state.selectedMedicines = linesOf(data, state.selectedPharmacy);
    if (data.recipient_name)
        state.selectedAddress = addressOf(data);
    state.doses = dosesOf(data, state.doses);
    applyDosageForm(state, data);
    applyProcessingParams(state, data, decoction);
    const QString advice = withUsageLines(data.medical_advice.value_or(QString()),
                                          data.decoction_method.value_or(QString()),
                                          data.usage_frequency.value_or(QString()));
    // The herb notes live on their lines; the earlier order's advice carried them as lines too.
    state.medicalAdvice = withoutHerbNotes(advice, state.selectedMedicines);
    if (data.prescription_notes)
        state.prescriptionNote = *data.prescription_notes;
    state.calculationError.reset();
}

} // namespace hc
