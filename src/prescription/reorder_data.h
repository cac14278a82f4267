#pragma once

#include "prescription/prescription_records.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace hc {

// One herb line of a follow-up visit, in the service's member names.
struct ReorderItem {
    std::optional<qint64> herb_id;
    QString herb_name;
    std::optional<double> quantity; // per dose
    std::optional<QString> unit;
    std::optional<double> unit_price;
    std::optional<QString> note;
};

// What a follow-up visit fills the draft from. Every member is optional and keeps the service's
// name. Members that arrive in several forms stay raw (null when absent): the carry-bag
// choices, `is_daijian` (false, 0, "0" or "false" mean not decocted), `doses` (read as a number
// cut to a whole one) and `package_amount` (text such as "200ml").
struct ReorderData {
    std::optional<bool> is_reorder;
    std::optional<bool> from_ocr;
    std::optional<QList<PendingMedicine>> pending_ocr_medicines;
    std::optional<QString> original_prescription_no;
    std::optional<qint64> delivery_packaging_id;
    std::optional<qint64> delivery_packaging_version;
    std::optional<QString> delivery_packaging_name;
    std::optional<double> delivery_packaging_fee;
    std::optional<qint64> middle_patent_id;
    std::optional<QString> middle_patent_name;
    std::optional<int> middle_patent_days;
    std::optional<QString> patient_name;
    std::optional<double> patient_age;
    std::optional<QString> patient_phone;
    std::optional<QString> patient_gender;
    std::optional<QString> symptoms;
    std::optional<QString> syndrome;
    std::optional<QList<ReorderItem>> items;
    std::optional<QString> recipient_name;
    std::optional<QString> recipient_phone;
    std::optional<QString> recipient_address;
    std::optional<QString> receiver_province;
    std::optional<QString> receiver_city;
    std::optional<QString> receiver_county;
    std::optional<QString> detailed_address;
    std::optional<qint64> pharmacy_id;
    std::optional<QString> pharmacy_name;
    std::optional<QString> dosage_form;
    QJsonValue doses;
    QJsonValue is_daijian;
    std::optional<int> soak_water;
    std::optional<int> soak_time;
    std::optional<int> first_decoc_time;
    std::optional<int> second_decoc_time;
    std::optional<QJsonObject> processing_params;
    QJsonValue package_amount;
    std::optional<double> package_weight;
    std::optional<int> package_count;
    QJsonValue need_carry_bag;
    QJsonValue carry_bag_required;
    QJsonValue needCarryBag;
    std::optional<QString> auxiliary_materials;
    std::optional<QString> packaging_type;
    std::optional<QString> decoction_method;
    std::optional<QString> usage_frequency;
    std::optional<QString> medical_advice;
    std::optional<QString> prescription_notes;
};

} // namespace hc
