#include "clinic/record_list_item.h"

#include "clinic/order_reading.h"
#include "core/clock.h"
#include "core/coerce.h"
#include "core/formats.h"
#include "prescription/record_reading.h"

#include <QJsonObject>

namespace hc {

namespace {

// Present members only; an absent one stays null.
QJsonValue asSent(const QJsonObject& record, QStringView key) {
    const QJsonValue value = record.value(key);
    return isPresent(value) ? value : QJsonValue();
}

} // namespace

RecordListItem RecordListItem::fromJson(const QJsonValue& value, const Clock& clock) {
    const QJsonObject r = asRecord(value);
    RecordListItem item;
    item.id = toInt(r.value(u"id"));
    item.prescriptionNo = toText(r.value(u"prescription_no"));
    item.patientName = toName(r.value(u"patient_name"));
    item.patientGender = asSent(r, u"patient_gender");
    item.patientAge = asSent(r, u"patient_age");
    item.syndrome = toTextOrNull(firstPresent(r, {u"syndrome", u"diagnosis"}));
    item.status = static_cast<int>(toInt(r.value(u"status")));
    const QJsonValue amount = firstPresent(r, {u"amount", u"total_amount"});
    item.totalAmount = amount.isDouble() ? toNumber(amount) : 0;
    item.createdAt =
        parseDateTime(firstPresent(r, {u"create_time", u"created_at"})).value_or(clock.now());
    item.songlingStatus = toTextOrNull(r.value(u"songling_status"));
    item.currentProcessStatus = toTextOrNull(r.value(u"current_process_status"));
    item.shippingStatus = lenientIntOrNull(r.value(u"shipping_status"));
    item.deliveredAt = parseDateTime(r.value(u"delivered_at"));
    item.completedAt = parseDateTime(r.value(u"completed_at"));
    return item;
}

OrderStatusFacts statusFactsOf(const RecordListItem& record) {
    OrderStatusFacts facts;
    facts.status = record.status;
    facts.shippingStatus = record.shippingStatus;
    facts.deliveredAt = record.deliveredAt;
    facts.completedAt = record.completedAt;
    facts.currentProcessStatus = record.currentProcessStatus;
    facts.songlingStatus = record.songlingStatus;
    return facts;
}

RecordsStatistics RecordsStatistics::fromJson(const QJsonValue& value) {
    const QJsonObject r = asRecord(value);
    RecordsStatistics s;
    s.total = toInt(r.value(u"total"));
    s.pending = toInt(r.value(u"pending"));
    s.paid = toInt(r.value(u"paid"));
    s.processing = toInt(r.value(u"processing"));
    s.shipped = toInt(r.value(u"shipped"));
    s.completed = toInt(r.value(u"completed"));
    s.cancelled = toInt(r.value(u"cancelled"));
    s.totalAmount = toNumber(r.value(u"total_amount"));
    s.monthlyAmount = toNumber(r.value(u"monthly_amount"));
    return s;
}

} // namespace hc
