#include "prescription/prescription_service.h"

#include "core/coerce.h"
#include "core/json_member_order.h"
#include "core/request_layer.h"
#include "core/service_client.h"
#include "core/unanswered_call.h"
#include "core/url.h"
#include "prescription/calculation_body.h"
#include "prescription/region_codes.h"
#include "prescription/submission_body.h"
#include "settings/region_data.h"

namespace hc {

namespace {

constexpr int calculationTimeoutMs = 20000;

QString patentPath(qint64 id, const QString& tail = QString()) {
    return QStringLiteral("/prescription/middle-patents/") + encodeSegment(QString::number(id)) +
           tail;
}

template <typename T> QList<T> readList(const QJsonValue& list) {
    QList<T> records;
    for (const QJsonValue& entry : asList(list))
        records.append(T::fromJson(entry));
    return records;
}

bool isValidPatent(const QJsonObject& data, qint64 id) {
    const auto dataId = toNumberOrNull(data.value(u"id"));
    const double step = toNumber(data.value(u"step_days"));
    return dataId && *dataId == static_cast<double>(id) && !toText(data.value(u"name")).isEmpty() &&
           step > 0 && toNumber(data.value(u"max_days")) >= step;
}

} // namespace

QCoro::Task<QList<Pharmacy>> PrescriptionService::getPharmacies() {
    const ServiceResult reply = co_await m_service.get(QStringLiteral("/prescription/pharmacies"));
    co_return reply.success ? readList<Pharmacy>(reply.data) : QList<Pharmacy>();
}

QCoro::Task<Outcome<QList<MedicineItem>>>
PrescriptionService::searchMedicines(QString keyword, qint64 pharmacyId, bool exact) {
    using Hits = Outcome<QList<MedicineItem>>;
    if (keyword.trimmed().isEmpty())
        co_return Hits::ok({});
    Query query{{QStringLiteral("keyword"), keyword},
                {QStringLiteral("pharmacy_id"), QString::number(pharmacyId)}};
    if (exact) {
        query.append({QStringLiteral("exact_name"), QStringLiteral("true")});
        query.append({QStringLiteral("page_size"), QStringLiteral("2")});
    }
    const ServiceResult reply =
        co_await m_service.get(QStringLiteral("/prescription/medicines/search"), query);
    if (reply.success) {
        const QJsonValue list =
            reply.data.isArray() ? reply.data : asRecord(reply.data).value(u"list");
        co_return Hits::ok(readMedicineItems(list));
    }
    if (!exact)
        co_return Hits::ok({});
    co_return Hits::fail(Failure::general(
        reply.message.isEmpty() ? QStringLiteral("药库查询失败，请重试") : reply.message));
}

QCoro::Task<Outcome<QList<MedicineItem>>> PrescriptionService::searchExact(QString key,
                                                                           qint64 pharmacyId) {
    return searchMedicines(std::move(key), pharmacyId, true);
}

QCoro::Task<QList<DosageForm>> PrescriptionService::getDosageForms() {
    const ServiceResult reply =
        co_await m_service.get(QStringLiteral("/prescription/dosage-forms"));
    if (!reply.success)
        co_return {};
    // "The first processing option" is the first the service lists, not the first by name.
    const JsonMemberOrder order = JsonMemberOrder::read(reply.text);
    const QJsonArray list = asList(reply.data);
    QList<DosageForm> forms;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QStringList path{QStringLiteral("data"), QString::number(i),
                               QStringLiteral("processing_options")};
        forms.append(DosageForm::fromJson(list.at(i), order.at(path)));
    }
    co_return forms;
}

QCoro::Task<Outcome<MiddlePatent>> PrescriptionService::getMiddlePatent(qint64 id) {
    const ServiceResult reply = co_await m_service.get(patentPath(id));
    const QJsonObject data = asRecord(reply.data);
    if (reply.success && isValidPatent(data, id))
        co_return Outcome<MiddlePatent>::ok({id, toText(data.value(u"name")),
                                             static_cast<int>(toInt(data.value(u"step_days"))),
                                             static_cast<int>(toInt(data.value(u"max_days")))});
    // A reply that succeeded with unusable data has no message worth showing.
    const bool useMessage = !reply.success && !reply.message.isEmpty();
    co_return Outcome<MiddlePatent>::fail(Failure::general(
        useMessage ? reply.message : QStringLiteral("中成药已停用或暂不可用，请重新打开复诊")));
}

QCoro::Task<Outcome<PriceCalculation>>
PrescriptionService::calculatePrescription(CalculationRequest request) {
    std::optional<RegionCodes> resolved;
    if (needsRegionLookup(request)) {
        const auto codes = co_await regionCodes(*request.province, *request.city,
                                                request.district.value_or(QString()));
        if (!codes)
            co_return Outcome<PriceCalculation>::fail(codes.failure());
        resolved = codes.value();
    }
    const QJsonObject region = calculationRegionFields(request, resolved);
    const bool patent = request.middlePatentId.has_value();
    // Kept out of a conditional expression: g++ 12 mishandles co_await inside one.
    ServiceResult reply;
    if (patent)
        reply = co_await m_service.post(
            patentPath(*request.middlePatentId, QStringLiteral("/calculate")),
            patentCalculationBody(request, region), {}, calculationTimeoutMs);
    else
        reply = co_await m_service.post(QStringLiteral("/prescription/calculate"),
                                        herbalCalculationBody(request, region), {},
                                        calculationTimeoutMs);
    co_return readCalculationReply(reply, patent);
}

QCoro::Task<QList<DeliveryAddress>> PrescriptionService::getDeliveryAddresses() {
    const ServiceResult reply = co_await m_service.get(QStringLiteral("/user/addresses"));
    co_return reply.success ? readList<DeliveryAddress>(asRecord(reply.data).value(u"addresses"))
                            : QList<DeliveryAddress>();
}

QCoro::Task<QList<QJsonObject>> PrescriptionService::getDoctorSignatures() {
    const ServiceResult reply = co_await m_service.get(QStringLiteral("/prescription/signatures"));
    QList<QJsonObject> signatures;
    if (reply.success && reply.data.isArray())
        for (const QJsonValue& entry : reply.data.toArray())
            if (entry.isObject())
                signatures.append(entry.toObject());
    co_return signatures;
}

QCoro::Task<PrescriptionService::SignatureSave>
PrescriptionService::createDoctorSignature(QString imageData) {
    const QJsonObject body{{QStringLiteral("image_data"), imageData},
                           {QStringLiteral("source_platform"), QStringLiteral("pc")},
                           {QStringLiteral("source_port"), QStringLiteral("doctor_desktop")}};
    const ServiceResult reply =
        co_await m_service.post(QStringLiteral("/prescription/signatures"), body);
    if (reply.success && reply.data.isObject())
        co_return SignatureSave{true, reply.data.toObject(), reply.message};
    if (gotNoAnswer(reply))
        co_return SignatureSave{false, {}, QStringLiteral("保存签名失败，请重试")};
    co_return SignatureSave{
        false, {}, reply.message.isEmpty() ? QStringLiteral("保存签名失败") : reply.message};
}

QCoro::Task<SubmitResult> PrescriptionService::submitPrescription(Submission submission) {
    auto prepared = prepareSubmission(std::move(submission));
    if (!prepared)
        co_return SubmitResult::failed(prepared.failure().message);
    const DeliveryAddress& address = prepared.value().submission.deliveryAddress;
    const auto region = co_await regionCodes(address.province, address.city, address.district);
    if (!region)
        co_return SubmitResult::failed(region.failure().message);
    const ServiceResult reply = co_await m_service.post(
        submissionPath(prepared.value()), submissionBody(prepared.value(), region.value()));
    co_return readSubmitReply(reply);
}

QCoro::Task<Outcome<RegionCodes>> PrescriptionService::regionCodes(QString province, QString city,
                                                                   QString district) {
    const std::weak_ptr<bool> alive = m_alive;
    RequestLayer& requests = m_service.requests();
    RegionData& regions = m_regions;
    const std::optional<QString> token = requests.currentToken();
    co_await regions.ready();
    if (alive.expired() || requests.currentToken() != token)
        co_return Outcome<RegionCodes>::fail(
            Failure::userFacing(QStringLiteral("登录状态已变更，请重试")));
    co_return co_await resolveRegionCodes(requests, regions, std::move(province), std::move(city),
                                          std::move(district));
}

QCoro::Task<Outcome<QList<MedicineItem>>>
PrescriptionService::updateMedicinesPrices(QList<MedicineItem> lines, qint64 pharmacyId) {
    return hc::updateMedicinesPrices(*this, std::move(lines), pharmacyId);
}

} // namespace hc
