#include "prescription/calculation_body.h"

#include "core/coerce.h"

namespace hc {

namespace {

void insertGiven(QJsonObject& body, const QString& key, const std::optional<QString>& value) {
    if (value)
        body.insert(key, *value);
}

bool isFilled(const std::optional<QString>& value) {
    return value && !value->isEmpty();
}

QJsonObject withPackaging(const CalculationRequest& request) {
    QJsonObject body;
    request.deliveryPackaging.value_or(DeliveryPackaging::defaultPackaging()).writeTo(body);
    return body;
}

void merge(QJsonObject& body, const QJsonObject& extra) {
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
}

} // namespace

QJsonArray herbQuantities(const QList<MedicineItem>& lines) {
    QJsonArray items;
    for (const MedicineItem& line : lines)
        items.append(QJsonObject{{QStringLiteral("herb_id"), static_cast<double>(line.id)},
                                 {QStringLiteral("quantity"), line.dosage}});
    return items;
}

bool needsRegionLookup(const CalculationRequest& request) {
    return isFilled(request.province) && isFilled(request.city) &&
           (!isFilled(request.provinceCode) || !isFilled(request.cityCode));
}

QJsonObject calculationRegionFields(const CalculationRequest& request,
                                    const std::optional<RegionCodes>& resolved) {
    QJsonObject region;
    insertGiven(region, QStringLiteral("province"), request.province);
    insertGiven(region, QStringLiteral("city"), request.city);
    insertGiven(region, QStringLiteral("district"), request.district);
    if (resolved)
        resolved->writeTo(region);
    insertGiven(region, QStringLiteral("province_code"), request.provinceCode);
    insertGiven(region, QStringLiteral("city_code"), request.cityCode);
    insertGiven(region, QStringLiteral("district_code"), request.districtCode);
    return region;
}

QJsonObject herbalCalculationBody(const CalculationRequest& request, const QJsonObject& region) {
    QJsonObject body = withPackaging(request);
    body.insert(QStringLiteral("pharmacy_id"), static_cast<double>(request.pharmacyId));
    body.insert(QStringLiteral("dosage_form"), request.dosageForm);
    body.insert(QStringLiteral("doses"), request.doses);
    body.insert(QStringLiteral("items"), herbQuantities(mergeMedicineItems(request.items)));
    body.insert(QStringLiteral("receiver_address"), request.receiverAddress);
    body.insert(QStringLiteral("service_mode"), request.serviceMode);
    body.insert(QStringLiteral("processing_params"),
                request.processingParams.value_or(QJsonObject()));
    merge(body, region);
    return body;
}

QJsonObject patentCalculationBody(const CalculationRequest& request, const QJsonObject& region) {
    QJsonObject body = withPackaging(request);
    body.insert(QStringLiteral("selected_days"), request.doses);
    merge(body, region);
    return body;
}

Outcome<PriceCalculation> readCalculationReply(const ServiceResult& reply, bool patent) {
    if (reply.code == 408)
        return Outcome<PriceCalculation>::fail(Failure::timeout());
    if (reply.success && reply.data.isObject()) {
        QJsonObject data = reply.data.toObject();
        const auto total = toNumberOrNull(data.value(u"total_amount"));
        if (!total || *total < 0)
            return Outcome<PriceCalculation>::fail(
                Failure::userFacing(QStringLiteral("费用计算结果不完整，请重新计算")));
        if (patent) {
            data.insert(QStringLiteral("medicine_total"), data.value(u"product_total"));
            data.insert(QStringLiteral("processing_fee"), data.value(u"delivery_packaging_fee"));
        }
        return Outcome<PriceCalculation>::ok(PriceCalculation::fromJson(data));
    }
    // A reply that succeeded with unusable data has no message worth showing.
    const bool useMessage = !reply.success && !reply.message.isEmpty();
    return Outcome<PriceCalculation>::fail(
        Failure::userFacing(useMessage ? reply.message : QStringLiteral("远程计算失败")));
}

} // namespace hc
