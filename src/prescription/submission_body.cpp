#include "prescription/submission_body.h"

#include "core/coerce.h"
#include "core/url.h"
#include "prescription/calculation_body.h"
#include "prescription/record_reading.h"
#include "prescription/usage_lines.h"

#include <cmath>

namespace hc {

namespace {

const QString uncheckedOutcome = QStringLiteral("提交结果尚未确认，请到订单记录查看");

bool hasUsableDosage(const MedicineItem& line) {
    return line.id > 0 && std::isfinite(line.dosage) && line.dosage > 0;
}

QString chosenOr(const QString& given, const std::optional<QString>& parsed) {
    const QString trimmed = given.trimmed();
    return !trimmed.isEmpty() ? trimmed : parsed.value_or(QString());
}

QJsonValue optionalNumber(const std::optional<double>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonObject commonFields(const PreparedSubmission& prepared, const RegionCodes& region) {
    const Submission& s = prepared.submission;
    const PatientInfo& patient = s.patientInfo;
    const DeliveryAddress& address = s.deliveryAddress;
    QJsonObject body;
    s.deliveryPackaging.value_or(DeliveryPackaging::defaultPackaging()).writeTo(body);
    region.writeTo(body);
    body.insert(QStringLiteral("source_platform"), QStringLiteral("pc"));
    body.insert(QStringLiteral("source_port"), QStringLiteral("doctor_desktop"));
    body.insert(QStringLiteral("pharmacy_id"), static_cast<double>(s.pharmacyId));
    body.insert(QStringLiteral("doctor_signature_id"),
                s.doctorSignatureId ? QJsonValue(static_cast<double>(*s.doctorSignatureId))
                                    : QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("patient_name"), patient.name);
    body.insert(QStringLiteral("patient_gender"), genderForService(patient.gender));
    body.insert(QStringLiteral("patient_age"), optionalNumber(patient.age));
    body.insert(QStringLiteral("patient_phone"), patient.phone);
    body.insert(QStringLiteral("symptoms"), patient.symptoms);
    body.insert(QStringLiteral("syndrome"), patient.syndrome);
    body.insert(QStringLiteral("department"),
                s.department.value_or(patient.department.value_or(QString())));
    body.insert(QStringLiteral("diagnosis"), patient.syndrome);
    body.insert(QStringLiteral("receiver_name"), address.receiverName);
    body.insert(QStringLiteral("receiver_phone"), address.phone);
    body.insert(QStringLiteral("receiver_address"), address.detailAddress);
    body.insert(QStringLiteral("prescription_notes"), s.remark);
    body.insert(QStringLiteral("medical_advice"), prepared.advice);
    return body;
}

void addPatentFields(QJsonObject& body, const Submission& s) {
    body.insert(QStringLiteral("selected_days"), s.doses);
    body.insert(QStringLiteral("payment_method"),
                s.paymentMethod.isEmpty() ? QStringLiteral("wechat") : s.paymentMethod);
    body.insert(QStringLiteral("is_daijian"), false);
}

void addHerbalFields(QJsonObject& body, const PreparedSubmission& prepared) {
    const Submission& s = prepared.submission;
    const PatientInfo& patient = s.patientInfo;
    const DeliveryAddress& address = s.deliveryAddress;
    body.insert(QStringLiteral("dosage_form"), s.dosageForm);
    body.insert(QStringLiteral("doses"), s.doses);
    body.insert(QStringLiteral("items"), herbQuantities(s.medicines));
    body.insert(QStringLiteral("processing_params"), s.processingParams);
    body.insert(QStringLiteral("detailed_address"), address.detailAddress);
    body.insert(QStringLiteral("receiver_province"), address.province);
    body.insert(QStringLiteral("receiver_city"), address.city);
    body.insert(QStringLiteral("receiver_county"), address.district);
    body.insert(QStringLiteral("decoction_method"), prepared.decoctionMethod);
    body.insert(QStringLiteral("usage_frequency"), prepared.usageFrequency);
    body.insert(QStringLiteral("soakwater"), s.soakWater.value_or(2000));
    body.insert(QStringLiteral("soak_time"), s.soakTime.value_or(30));
    body.insert(QStringLiteral("firstdecoctime"), s.firstDecocTime.value_or(30));
    body.insert(QStringLiteral("seconddecoctime"), s.secondDecocTime.value_or(20));
    body.insert(QStringLiteral("healthcardno"), patient.healthCardNo.value_or(QString()));
    body.insert(QStringLiteral("outpatientindex"), patient.outpatientIndex.value_or(QString()));
    body.insert(QStringLiteral("casenumber"), patient.caseNumber.value_or(QString()));
    body.insert(QStringLiteral("outpatientnumber"), patient.outpatientNumber.value_or(QString()));
    body.insert(QStringLiteral("is_daijian"),
                toText(s.processingParams.value(u"dosage_form")) != u"raw");
}

std::optional<bool> flag(const QJsonValue& value) {
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

// Codes that leave open whether the service created the order: no reply at all, a time-out, a
// server fault, a 2xx whose body could not be read, or a reply dropped because the sign-in changed
// while it was under way.
bool outcomeIsUnknown(const std::optional<int>& code) {
    if (!code)
        return true;
    const int c = *code;
    return c == 408 || c == 409 || (c >= 200 && c <= 299) || (c >= 500 && c <= 599) ||
           (c >= 50000 && c <= 59999);
}

SubmitResult readAcceptedReply(const QJsonValue& replyData) {
    const QJsonObject data = asRecord(replyData);
    const qint64 id = toInt(firstPresent(data, {u"prescription_id", u"order_id"}));
    if (replyData.isArray() || id <= 0)
        return SubmitResult::unknown(
            QStringLiteral("处方提交结果不完整，请先到订单记录核对，请勿重复提交"));

    const QJsonValue calculation = data.value(u"calculation");
    const QJsonObject calc = asRecord(calculation);
    const auto amount = [&data, &calc](QStringView key) {
        const auto own = toNumberOrNull(data.value(key));
        return own ? own : toNumberOrNull(calc.value(key));
    };
    SubmitResult result;
    result.success = true;
    result.message = QStringLiteral("处方提交成功");
    result.orderId = id;
    if (isPresent(data.value(u"prescription_id")))
        result.prescriptionId = id;
    result.totalAmount = amount(u"total_amount");
    result.finalAmount = amount(u"final_amount");
    if (!result.finalAmount)
        result.finalAmount = toNumberOrNull(data.value(u"total_amount"));
    result.priceMultiplier = amount(u"price_multiplier");
    result.calculation = calculation;
    result.paymentRequired = flag(data.value(u"payment_required")).value_or(true);
    result.isCorporateOrder = flag(data.value(u"is_corporate_order")).value_or(false);
    return result;
}

} // namespace

Outcome<PreparedSubmission> prepareSubmission(Submission submission) {
    submission.medicines = mergeMedicineItems(submission.medicines);
    for (const MedicineItem& line : submission.medicines)
        if (!hasUsableDosage(line))
            return Outcome<PreparedSubmission>::fail(
                Failure::userFacing(QStringLiteral("请核对所有药材的药库匹配和用量")));

    const QString advice = appendHerbNotes(submission.medicalAdvice, submission.medicines);
    const UsageLines parsed = parseUsageLines(advice);
    PreparedSubmission prepared{std::move(submission), advice, {}, {}};
    prepared.decoctionMethod =
        chosenOr(prepared.submission.decoctionMethod, parsed.decoctionMethod);
    prepared.usageFrequency = chosenOr(prepared.submission.usageFrequency, parsed.usageFrequency);
    if (!prepared.isPatent() &&
        (prepared.decoctionMethod.isEmpty() || prepared.usageFrequency.isEmpty()))
        return Outcome<PreparedSubmission>::fail(
            Failure::userFacing(QStringLiteral("请选择服用方式和服用次数")));
    return Outcome<PreparedSubmission>::ok(std::move(prepared));
}

QString submissionPath(const PreparedSubmission& prepared) {
    if (!prepared.isPatent())
        return QStringLiteral("/prescription/create");
    return QStringLiteral("/prescription/middle-patents/") +
           encodeSegment(QString::number(*prepared.submission.middlePatentId)) +
           QStringLiteral("/create");
}

QJsonObject submissionBody(const PreparedSubmission& prepared, const RegionCodes& region) {
    QJsonObject body = commonFields(prepared, region);
    if (prepared.isPatent())
        addPatentFields(body, prepared.submission);
    else
        addHerbalFields(body, prepared);
    return body;
}

SubmitResult readSubmitReply(const ServiceResult& reply) {
    // Any reply that passes the envelope test was accepted, body code 0 included.
    if (reply.success)
        return readAcceptedReply(reply.data);
    if (outcomeIsUnknown(reply.code))
        return SubmitResult::unknown(uncheckedOutcome);
    return SubmitResult::failed(reply.message.isEmpty() ? QStringLiteral("提交失败")
                                                        : reply.message);
}

} // namespace hc
