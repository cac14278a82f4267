#include "prescription/prescription_records.h"

#include "core/coerce.h"
#include "prescription/record_reading.h"

namespace hc {

Pharmacy Pharmacy::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    Pharmacy pharmacy;
    pharmacy.id = toInt(record.value(u"id"));
    pharmacy.name = toText(record.value(u"name"));
    pharmacy.code = toText(record.value(u"code"));
    pharmacy.description = toText(record.value(u"description"));
    pharmacy.address = toText(firstPresent(record, {u"address", u"description"}));
    pharmacy.phone = toText(record.value(u"phone"));
    pharmacy.pharmacyTypeName = toText(record.value(u"pharmacy_type_name"));
    pharmacy.priceCoefficient = toNumber(record.value(u"price_coefficient"), 1);
    pharmacy.isDefault = record.value(u"is_default") == QJsonValue(true);
    const QJsonValue authorized = record.value(u"authorized");
    pharmacy.authorized = authorized.isBool()     ? authorized.toBool()
                          : authorized.isDouble() ? authorized.toDouble() != 0
                                                  : true;
    return pharmacy;
}

DosageForm DosageForm::fromJson(const QJsonValue& value, const QStringList& optionOrder) {
    const QJsonObject record = asRecord(value);
    DosageForm form;
    form.name = toText(record.value(u"name"));
    form.displayName = toText(record.value(u"display_name"));
    form.description = toText(record.value(u"description"));
    form.processingOptions = asRecord(record.value(u"processing_options"));
    for (const QString& key : optionOrder) {
        if (form.processingOptions.contains(key) && !form.processingOptionKeys.contains(key))
            form.processingOptionKeys.append(key);
    }
    for (const QString& key : form.processingOptions.keys()) {
        if (!form.processingOptionKeys.contains(key))
            form.processingOptionKeys.append(key);
    }
    form.baseProcessingFee = toNumber(record.value(u"base_processing_fee"));
    return form;
}

DeliveryAddress DeliveryAddress::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    DeliveryAddress address;
    address.id = toInt(record.value(u"id"));
    address.receiverName = toText(firstPresent(record, {u"recipient_name", u"receiver_name"}));
    address.phone = toText(firstPresent(record, {u"recipient_phone", u"phone"}));
    address.province = toText(record.value(u"province"));
    address.city = toText(record.value(u"city"));
    address.district = toText(record.value(u"district"));
    address.detailAddress = toText(record.value(u"detail_address"));
    address.isDefault = record.value(u"is_default") == QJsonValue(true);
    return address;
}

QString DeliveryAddress::fullAddressText() const {
    return province + city + district + detailAddress;
}

ClinicInfo ClinicInfo::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    ClinicInfo clinic;
    clinic.id = toInt(record.value(u"id"));
    clinic.userId = toInt(record.value(u"user_id"));
    clinic.clinicName = toText(record.value(u"clinic_name"));
    clinic.province = toText(record.value(u"province"));
    clinic.city = toText(record.value(u"city"));
    clinic.district = toText(record.value(u"district"));
    clinic.detailAddress = toText(record.value(u"detail_address"));
    clinic.fullAddress = toText(record.value(u"full_address"));
    clinic.phone = toText(record.value(u"phone"));
    return clinic;
}

PriceCalculation PriceCalculation::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    PriceCalculation calc;
    const QJsonValue packagingFee = record.value(u"delivery_packaging_fee");
    calc.deliveryPackagingFee = packagingFee.isDouble() ? toNumber(packagingFee) : 0;
    calc.medicineTotal = toNumber(record.value(u"medicine_total"));
    calc.processingFee = toNumber(record.value(u"processing_fee"));
    calc.packagingFee = toNumber(record.value(u"packaging_fee"));
    calc.shippingFee = toNumber(record.value(u"shipping_fee"));
    calc.totalAmount = toNumber(record.value(u"total_amount"));
    calc.finalAmount = toNumberOrNull(record.value(u"final_amount"));
    calc.priceMultiplier = toNumberOrNull(record.value(u"price_multiplier"));
    calc.items = readMedicineItems(record.value(u"items"));
    calc.notes = toTextOrNull(record.value(u"notes"));
    for (const QJsonValue& entry : asList(record.value(u"processing_details"))) {
        const QJsonObject detail = asRecord(entry);
        calc.processingDetails.append({toText(firstPresent(detail, {u"label", u"Label"})),
                                       toText(firstPresent(detail, {u"value", u"Value"}))});
    }
    return calc;
}

} // namespace hc
