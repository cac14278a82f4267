#include "clinic/reorder_builder.h"

#include <limits>

namespace hc {

namespace {

std::optional<int> narrowed(const std::optional<qint64>& value) {
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace

ReorderData buildReorderData(const OrderDetail& order) {
    ReorderData data;
    data.is_reorder = true;
    data.delivery_packaging_id = order.deliveryPackagingId;
    data.delivery_packaging_version = order.deliveryPackagingVersion;
    data.delivery_packaging_name = order.deliveryPackagingName;
    data.delivery_packaging_fee = order.deliveryPackagingFee;
    data.middle_patent_id = order.middlePatentId;
    data.middle_patent_name = order.middlePatentName;
    data.middle_patent_days = narrowed(order.middlePatentDays);
    data.patient_name = order.patientName;
    data.patient_phone = order.patientPhone;
    data.patient_gender = order.patientGender;
    data.patient_age = static_cast<double>(order.patientAge);
    data.symptoms = order.symptoms;
    data.syndrome = order.syndrome;
    data.recipient_name = order.recipientName;
    data.recipient_phone = order.recipientPhone;
    data.recipient_address = order.recipientAddress;
    data.receiver_province = order.receiverProvince.value_or(QString());
    data.receiver_city = order.receiverCity.value_or(QString());
    data.receiver_county = order.receiverCounty.value_or(QString());
    data.detailed_address = order.detailedAddress.value_or(order.recipientAddress);
    data.dosage_form = order.dosageForm;
    data.doses = static_cast<double>(order.doses);
    data.is_daijian = order.isDaijian;
    data.decoction_method = order.decoctionMethod.value_or(QString());
    data.usage_frequency = order.usageFrequency.value_or(QString());
    data.medical_advice = order.medicalAdvice.value_or(QString());
    data.prescription_notes = order.prescriptionNotes.value_or(QString());
    data.pharmacy_id = order.pharmacyId;
    data.pharmacy_name = order.pharmacyName;
    data.package_amount = order.packageAmount ? QJsonValue(*order.packageAmount) : QJsonValue();
    data.package_weight = order.packageWeight;
    data.package_count = narrowed(order.packageCount);
    data.need_carry_bag = order.needCarryBag ? QJsonValue(*order.needCarryBag) : QJsonValue();
    data.auxiliary_materials = order.auxiliaryMaterials;
    data.packaging_type = order.packagingType;
    data.soak_water = narrowed(order.soakWater);
    data.soak_time = narrowed(order.soakTime);
    data.first_decoc_time = narrowed(order.firstDecocTime);
    data.second_decoc_time = narrowed(order.secondDecocTime);
    data.processing_params = order.processingParams;
    QList<ReorderItem> items;
    for (const OrderItem& item : order.items)
        items.append(
            {item.herbId, item.medicineName, item.dosage, item.unit, item.unitPrice, std::nullopt});
    data.items = items;
    return data;
}

} // namespace hc
