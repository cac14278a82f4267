#pragma once

#include "prescription/outcome.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hc {

class RegionData;
class RequestLayer;

// Region names with the codes of the region table.
struct RegionCodes {
    QString province;
    QString city;
    QString district;
    QString provinceCode;
    QString cityCode;
    std::optional<QString> districtCode; // only when a district was found

    // Writes province, city, district and their codes under the service's names.
    void writeTo(QJsonObject& body) const;
};

// Looks the names up in the region table once it has loaded. Fails with a text for the doctor when
// the sign-in changed meanwhile or a name is not in the table (an empty district needs no code).
QCoro::Task<Outcome<RegionCodes>> resolveRegionCodes(RequestLayer& requests, RegionData& regions,
                                                     QString province, QString city,
                                                     QString district);

} // namespace hc
