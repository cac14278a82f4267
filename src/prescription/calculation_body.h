#pragma once

#include "core/service_client.h"
#include "prescription/outcome.h"
#include "prescription/prescription_records.h"
#include "prescription/prescription_requests.h"
#include "prescription/region_codes.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

// The request and reply rules of a price calculation, apart from the waiting.
namespace hc {

// {herb_id, quantity} per line.
QJsonArray herbQuantities(const QList<MedicineItem>& lines);
// Province and city given, but a code missing: the codes come from the region table.
bool needsRegionLookup(const CalculationRequest& request);
// The region members: the given names, the looked-up fields, then the given codes.
QJsonObject calculationRegionFields(const CalculationRequest& request,
                                    const std::optional<RegionCodes>& resolved);
QJsonObject herbalCalculationBody(const CalculationRequest& request, const QJsonObject& region);
QJsonObject patentCalculationBody(const CalculationRequest& request, const QJsonObject& region);
Outcome<PriceCalculation> readCalculationReply(const ServiceResult& reply, bool patent);

} // namespace hc
