#include "prescription/region_codes.h"

#include "core/request_layer.h"
#include "settings/region_data.h"

namespace hc {

void RegionCodes::writeTo(QJsonObject& body) const {
    body.insert(QStringLiteral("province"), province);
    body.insert(QStringLiteral("city"), city);
    body.insert(QStringLiteral("district"), district);
    body.insert(QStringLiteral("province_code"), provinceCode);
    body.insert(QStringLiteral("city_code"), cityCode);
    if (districtCode)
        body.insert(QStringLiteral("district_code"), *districtCode);
}

QCoro::Task<Outcome<RegionCodes>> resolveRegionCodes(RequestLayer& requests, RegionData& regions,
                                                     QString province, QString city,
                                                     QString district) {
    const std::optional<QString> token = requests.currentToken();
    co_await regions.ready();
    if (requests.currentToken() != token)
        co_return Outcome<RegionCodes>::fail(
            Failure::userFacing(QStringLiteral("登录状态已变更，请重试")));

    const auto notFound = Outcome<RegionCodes>::fail(
        Failure::userFacing(QStringLiteral("无法匹配收货地区，请重新选择省市区后再试")));
    const auto foundProvince = regions.findProvince(province);
    const auto foundCity = regions.findCity(province, city);
    if (!foundProvince || !foundCity)
        co_return notFound;
    RegionCodes codes{province, city, district, foundProvince->code, foundCity->code, {}};
    if (!district.isEmpty()) {
        const auto foundDistrict = regions.findDistrict(province, city, district);
        if (!foundDistrict)
            co_return notFound;
        codes.districtCode = foundDistrict->code;
    }
    co_return Outcome<RegionCodes>::ok(codes);
}

} // namespace hc
