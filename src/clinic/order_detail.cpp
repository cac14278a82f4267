#include "clinic/order_detail.h"

#include "clinic/order_reading.h"
#include "core/clock.h"
#include "core/coerce.h"
#include "core/formats.h"
#include "prescription/record_reading.h"
#include "prescription/usage_vocabulary.h"

#include <QJsonArray>

#include <cmath>

namespace hc {

namespace {

std::optional<qint64> nonZero(qint64 value) {
    return value != 0 ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QString> nonEmpty(const QJsonValue& value) {
    const QString text = toText(value);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

const std::initializer_list<QStringView> carryBagKeys = {u"need_carry_bag", u"carry_bag_required",
                                                         u"needCarryBag", u"需要手提袋", u"手提袋"};

} // namespace

OrderItem OrderItem::fromJson(const QJsonValue& value) {
    const QJsonObject r = asRecord(value);
    OrderItem item;
    item.id = toInt(r.value(u"id"));
    item.herbId = toInt(r.value(u"herb_id"));
    item.medicineName = toText(firstPresent(r, {u"herb_name", u"medicine_name"}));
    item.dosage = toNumber(firstPresent(r, {u"quantity", u"dosage"}));
    item.unit = toText(r.value(u"unit"), QStringLiteral("g"));
    item.unitPrice = toNumber(firstPresent(r, {u"unit_price", u"price"}));
    item.subtotal = toNumber(firstPresent(r, {u"total_price", u"subtotal"}));
    item.sortOrder = toInt(r.value(u"sort_order"));
    if (const QString note = r.value(u"note").toString().trimmed(); !note.isEmpty())
        item.note = note;
    return item;
}

std::optional<bool> carryBagChoice(const QJsonObject& order,
                                   const std::optional<QJsonObject>& processingParams) {
    for (QStringView key : carryBagKeys) {
        const QJsonValue value = order.value(key);
        if (isPresent(value))
            return isTruthyChoice(value);
    }
    if (!processingParams)
        return std::nullopt;
    for (QStringView key : carryBagKeys) {
        if (!processingParams->contains(key))
            continue;
        const QJsonValue value = processingParams->value(key);
        return value.isNull() ? std::nullopt : std::optional<bool>(isTruthyChoice(value));
    }
    return std::nullopt;
}

OrderDetail OrderDetail::fromJson(const QJsonValue& value, const Clock& clock) {
    const QJsonObject r = asRecord(value);
    OrderDetail o;
    o.id = toInt(r.value(u"id"));
    o.orderNo = toText(r.value(u"order_no"));
    o.prescriptionId = toInt(r.value(u"prescription_id"));
    o.prescriptionNo = toText(r.value(u"prescription_no"));
    o.patientName = toName(r.value(u"patient_name"));
    o.patientAge = toInt(r.value(u"patient_age"));
    o.patientPhone = toText(r.value(u"patient_phone"));
    o.patientGender = toText(r.value(u"patient_gender"));
    o.symptoms = toText(r.value(u"symptoms"));
    o.syndrome = toText(r.value(u"syndrome"));
    o.doctorName = toName(r.value(u"doctor_name"));
    o.doctorSignatureImageUrl = toTextOrNull(r.value(u"doctor_signature_image_url"));
    o.pharmacyId = toInt(r.value(u"pharmacy_id"));
    o.pharmacyName = toText(r.value(u"pharmacy_name"));
    o.dosageForm = toText(r.value(u"dosage_form"));
    o.doses = toInt(r.value(u"doses"));
    o.isDaijian = yesByDefault(firstPresent(r, {u"is_daijian", u"isDaijian", u"daijian"}));
    o.deliveryPackagingId = toInt(r.value(u"delivery_packaging_id"));
    o.deliveryPackagingVersion = toInt(r.value(u"delivery_packaging_version"));
    o.deliveryPackagingName =
        toText(r.value(u"delivery_packaging_name"), QStringLiteral("公司包装"));
    const QJsonValue fee = r.value(u"delivery_packaging_fee");
    o.deliveryPackagingFee = fee.isDouble() ? toNumber(fee) : 0;
    o.middlePatentId = nonZero(toInt(r.value(u"middle_patent_id")));
    o.middlePatentName = nonEmpty(r.value(u"middle_patent_name"));
    o.middlePatentDays = nonZero(toInt(r.value(u"middle_patent_days")));
    o.packageAmount = toNumberOrNull(r.value(u"package_amount"));
    o.packageWeight = toNumberOrNull(r.value(u"package_weight"));
    o.packageCount = toIntOrNull(r.value(u"package_count"));
    const QJsonValue params = r.value(u"processing_params");
    if (params.isObject())
        o.processingParams = params.toObject();
    o.needCarryBag = carryBagChoice(r, o.processingParams);
    o.auxiliaryMaterials = toTextOrNull(r.value(u"auxiliary_materials"));
    if (!o.auxiliaryMaterials)
        o.auxiliaryMaterials = toTextOrNull(r.value(u"auxiliary_type"));
    o.packagingType = toTextOrNull(r.value(u"packaging_type"));
    o.soakWater = toIntOrNull(firstPresent(r, {u"soak_water", u"soakwater"}));
    o.soakTime = toIntOrNull(firstPresent(r, {u"soak_time", u"soaktime"}));
    o.firstDecocTime = toIntOrNull(firstPresent(r, {u"first_decoc_time", u"firstdecoctime"}));
    o.secondDecocTime = toIntOrNull(firstPresent(r, {u"second_decoc_time", u"seconddecoctime"}));
    o.decoctionMethod = toTextOrNull(r.value(u"decoction_method"));
    o.usageFrequency = toTextOrNull(r.value(u"usage_frequency"));
    o.medicalAdvice = toTextOrNull(r.value(u"medical_advice"));
    o.prescriptionNotes = toTextOrNull(r.value(u"prescription_notes"));
    o.remark = toTextOrNull(r.value(u"remark"));
    o.totalAmount = toNumber(r.value(u"total_amount"));
    o.medicineTotal = toNumber(r.value(u"medicine_total"));
    o.processingFee = toNumber(r.value(u"processing_fee"));
    o.shippingFee = toNumber(r.value(u"shipping_fee"));
    o.finalAmount = toNumber(r.value(u"final_amount"));
    o.priceMultiplier = toNumberOrNull(r.value(u"price_multiplier"));
    o.recipientName = toText(firstPresent(r, {u"receiver_name", u"recipient_name"}));
    o.recipientPhone = toText(firstPresent(r, {u"receiver_phone", u"recipient_phone"}));
    o.recipientAddress = toText(firstPresent(r, {u"receiver_address", u"recipient_address"}));
    o.receiverProvince = toTextOrNull(r.value(u"receiver_province"));
    o.receiverCity = toTextOrNull(r.value(u"receiver_city"));
    o.receiverCounty = toTextOrNull(r.value(u"receiver_county"));
    o.detailedAddress = toTextOrNull(r.value(u"detailed_address"));
    const QJsonValue status = r.value(u"status");
    o.status = isPresent(status) ? static_cast<int>(toInt(status)) : 1;
    o.statusText = toText(r.value(u"status_text"));
    o.currentProcessStatus = toTextOrNull(r.value(u"current_process_status"));
    o.songlingStatus = toTextOrNull(r.value(u"songling_status"));
    o.shippingStatus = toIntOrNull(r.value(u"shipping_status"));
    o.deliveredAt = parseDateTime(r.value(u"delivered_at"));
    o.completedAt = parseDateTime(r.value(u"completed_at"));
    o.refundDeadline = parseDateTime(r.value(u"refund_deadline"));
    o.isCorporateOrder = noByDefault(r.value(u"is_corporate_order"));
    o.paymentMethod = toTextOrNull(r.value(u"payment_method"));
    o.offlinePaymentStatus = toTextOrNull(r.value(u"offline_payment_status"));
    o.refundReviewStatus = lenientIntOrNull(r.value(u"refund_review_status"));
    o.refundReviewStatusText = toTextOrNull(r.value(u"refund_review_status_text"));
    o.refundReviewRemark = toTextOrNull(r.value(u"refund_review_remark"));
    for (const QJsonValue& item : asList(firstPresent(r, {u"items", u"medicines"})))
        o.items.append(OrderItem::fromJson(item));
    for (const QJsonValue& step : asList(r.value(u"process_steps")))
        o.processSteps.append(ProcessStep::fromJson(step));
    if (isPresent(r.value(u"logistics")))
        o.logistics = LogisticsInfo::fromJson(r.value(u"logistics"));
    o.createdAt = parseDateTime(r.value(u"created_at")).value_or(clock.now());
    return o;
}

bool isValidOrder(const QJsonValue& data) {
    if (!data.isObject())
        return false;
    const QJsonObject r = data.toObject();
    const auto status = toIntOrNull(r.value(u"status"));
    const QJsonValue id = r.value(u"id");
    const QJsonValue total = r.value(u"total_amount");
    const auto filled = [&](QStringView key) {
        const QJsonValue value = r.value(key);
        return value.isString() && !value.toString().trimmed().isEmpty();
    };
    return status && *status >= 1 && *status <= 9 && id.isDouble() && id.toDouble() > 0 &&
           total.isDouble() && std::isfinite(total.toDouble()) && total.toDouble() >= 0 &&
           filled(u"prescription_no") && filled(u"patient_name") && r.value(u"items").isArray();
}

OrderStatusFacts statusFactsOf(const OrderDetail& order) {
    OrderStatusFacts facts;
    facts.status = order.status;
    facts.statusText = order.statusText;
    facts.shippingStatus = order.shippingStatus;
    facts.deliveredAt = order.deliveredAt;
    facts.completedAt = order.completedAt;
    facts.currentProcessStatus = order.currentProcessStatus;
    facts.songlingStatus = order.songlingStatus;
    facts.refundDeadline = order.refundDeadline;
    facts.isCorporateOrder = order.isCorporateOrder;
    facts.paymentMethod = order.paymentMethod;
    facts.offlinePaymentStatus = order.offlinePaymentStatus;
    facts.refundReviewStatus = order.refundReviewStatus;
    facts.refundReviewStatusText = order.refundReviewStatusText;
    facts.refundReviewRemark = order.refundReviewRemark;
    facts.dosageForm = order.dosageForm;
    return facts;
}

} // namespace hc
